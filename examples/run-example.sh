#!/usr/bin/env bash
# Runs kvz-xfer on a copy of the bundled example board in a temporary folder and shows the
# list it compiled, through kvz-xfer-view when it is given (in colour on a terminal).
# Usage: run-example.sh PATH-TO-KVZ-XFER [PATH-TO-KVZ-XFER-VIEW]
set -euo pipefail
binary=$(realpath "$1")
viewer=${2:+$(realpath "$2")}
source_board=$(dirname "$(realpath "$0")")/board
work=$(mktemp -d "${TMPDIR:-/tmp}/kvz-example-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$source_board"/* "$work"/
# Line 46 of PCBOARD.DAT names the transfer log: point it at the copy.
awk -v path="$work/DOWNLOAD.TXT" 'NR == 46 { printf "%s\r\n", path; next } { print }' \
  "$source_board/PCBOARD.DAT" >"$work/PCBOARD.DAT"
status=0
PCBDAT="$work/PCBOARD.DAT" "$binary" "$work/" || status=$?
echo "exit code: $status"
if [ -f "$work/xfers.pcb" ] && [ -n "$viewer" ]; then
  echo "---- xfers.pcb as callers see it (kvz-xfer-view) ----"
  "$viewer" "$work/xfers.pcb"
elif [ -f "$work/xfers.pcb" ]; then
  echo "---- xfers.pcb (shown with its CR LF line ends and code page 437 made readable) ----"
  tr -d '\r' <"$work/xfers.pcb" | { iconv -f CP437 -t UTF-8 2>/dev/null || cat; }
fi
exit "$status"
