#!/usr/bin/env bash
# Makes doc/example-list.png: the bundled example's list, rendered by kvz-xfer-view --html,
# as headless Chromium shows it; and doc/ansilove-art.png beside doc/ansilove-page.png: one of
# ansilove's own examples as ansilove draws it and as the page draws it.
# Usage: doc/make-screenshot.sh BUILD-FOLDER
set -euo pipefail
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d "${TMPDIR:-/tmp}/kvz-shot-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$here/../examples/board/"* "$work/"
awk -v path="$work/DOWNLOAD.TXT" 'NR == 46 { printf "%s\r\n", path; next } { print }' \
  "$here/../examples/board/PCBOARD.DAT" >"$work/PCBOARD.DAT"
PCBDAT="$work/PCBOARD.DAT" "$build/kvz-xfer" "$work/" 2>/dev/null
"$build/kvz-xfer-view" --html "$work/xfers.pcb" >"$work/list.html"
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)  # Chromium will not start as root without it
chromium --headless "${sandbox[@]}" --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync --hide-scrollbars \
  --user-data-dir="$work/profile" --window-size=800,300 --screenshot="$here/example-list.png" \
  "file://$work/list.html" 2>/dev/null
echo "wrote $here/example-list.png"

art=/usr/share/doc/ansilove/examples/burps/bs-ansilove.ans
ansilove -q -o "$here/ansilove-art.png" "$art" >/dev/null
"$build/kvz-xfer-view" --html "$art" >"$work/art.html"
chromium --headless "${sandbox[@]}" --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync --hide-scrollbars \
  --user-data-dir="$work/profile" --window-size=786,476 --screenshot="$here/ansilove-page.png" \
  "file://$work/art.html" 2>/dev/null
echo "wrote $here/ansilove-art.png and $here/ansilove-page.png"
