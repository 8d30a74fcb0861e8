#!/usr/bin/env bash
# The watcher as a service under a real systemd: boots a minimal Debian (debootstrap, kept in
# KVZ_CONTAINER_CACHE between runs) with systemd-nspawn, installs the .deb, follows the
# worked example of doc/setup-systemd.md with the installed example files as a system unit and as a user
# unit of a lingering user, with the list's web page served by nginx, and runs the checks of container_checks.sh inside. A oneshot
# unit runs them and powers the container off.
# Usage: container_test.sh KVZ-XFER.DEB
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
cache=${KVZ_CONTAINER_CACHE:-/var/tmp/kvz-xfer-container}
started=$(date +%s)

if [ ! -x "$cache/bookworm/bin/systemctl" ] || [ ! -x "$cache/bookworm/usr/sbin/nginx" ]; then
  mkdir -p "$cache"
  rm -rf "$cache/bookworm.new"
  rm -rf "$cache/bookworm"
  debootstrap --variant=minbase --include=systemd,systemd-sysv,dbus,dbus-user-session,nginx-light,curl \
    bookworm "$cache/bookworm.new" http://deb.debian.org/debian >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log"; exit 1; }
  mv "$cache/bookworm.new" "$cache/bookworm"
fi

root=$(mktemp -d /var/tmp/kvz-xfer-root-XXXXXX)
trap 'rm -rf "$root"' EXIT
cp -a "$cache/bookworm/." "$root/"
cp "$deb" "$root/kvz-xfer.deb"
cp "$here/container_checks.sh" "$root/container_checks.sh"
cat >"$root/etc/systemd/system/kvz-checks.service" <<'UNIT'
[Unit]
Description=kvz-xfer service checks
After=multi-user.target
[Service]
Type=oneshot
ExecStart=/bin/bash /container_checks.sh
ExecStopPost=/bin/systemctl --no-block poweroff
StandardOutput=file:/checks.log
StandardError=inherit
UNIT
ln -s /etc/systemd/system/kvz-checks.service \
  "$root/etc/systemd/system/multi-user.target.wants/kvz-checks.service"

timeout -s KILL 600 systemd-nspawn --register=no --keep-unit -q -D "$root" -b \
  >"$root.console" 2>&1 || true
cat "$root/checks.log" 2>/dev/null || { echo "the checks did not run"; tail -n 40 "$root.console"; }
rm -f "$root.console"
echo "container test: $(($(date +%s) - started)) s"
grep -q '^all checks passed$' "$root/checks.log"
