#!/usr/bin/env bash
# Checks the unit with systemd's own tools: `systemd-analyze verify` on an instance whose
# ExecStart is the built watcher, and its exposure figure from `systemd-analyze security`.
# Usage: verify.sh BUILT-KVZ-XFER-WATCH [HIGHEST-EXPOSURE]
set -euo pipefail
watcher=$(realpath "$1")
highest=${2:-2.0}
# The units as shipped, in watch/systemd/.
here=$(realpath "$(dirname "$(realpath "$0")")/../../watch/systemd")
unit=$here/kvz-xfer-watch@.service
work=$(mktemp -d "${TMPDIR:-/tmp}/kvz-unit-XXXXXX")
trap 'rm -rf "$work"' EXIT
instance="$work/kvz-xfer-watch@main.service"
sed "s|^ExecStart=/usr/bin/kvz-xfer-watch |ExecStart=$watcher |" "$unit" >"$instance"
systemd-analyze verify --man=no "$instance"
mkdir -p "$work/user"
sed "s|^ExecStart=/usr/bin/kvz-xfer-watch |ExecStart=$watcher |" "$here/user/kvz-xfer-watch@.service" \
  >"$work/user/kvz-xfer-watch@main.service"
mkdir -p "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" systemd-analyze verify --user --man=no "$work/user/kvz-xfer-watch@main.service"
# The exposure of the unit as shipped, with the drop-in doc/setup-systemd.md shows.
mkdir -p "$work/security"
cp "$unit" "$work/security/kvz-xfer-watch@main.service"
printf '[Service]\nUser=bbs\nGroup=bbs\nReadWritePaths=/srv/bbs/c/PPE/KVZ\n' >>"$work/security/kvz-xfer-watch@main.service"
exposure=$(cd "$work/security" && systemd-analyze security --offline=true --no-pager \
  "kvz-xfer-watch@main.service" | awk '/Overall exposure level/ { print $(NF - 2) }')
echo "exposure of kvz-xfer-watch@.service with the drop-in: $exposure (at most $highest)"
awk -v got="$exposure" -v highest="$highest" 'BEGIN { exit !(got + 0 <= highest + 0) }'
