#!/usr/bin/env bash
# Runs inside the booted container (container_test.sh): the worked example of doc/setup-systemd.md for the
# board "main", followed to the letter with the installed example files, as a system unit
# and as a user unit, and what a sysop must be able to rely on.
set -uo pipefail
failures=0
check() {  # check NAME COMMAND...: runs the command, says PASS or FAIL
  local name=$1
  shift
  if "$@"; then echo "PASS $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}
# Waits up to $1 seconds, 50 ms at a time, for the command after it.
within() {
  local limit=$1
  shift
  local tries=$(awk -v s="$limit" 'BEGIN { print int(s * 20) }')
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done
  "$@"
}

examples=/usr/share/doc/kvz-xfer/examples
board=/srv/bbs/c
list=$board/PPE/KVZ/xfers.pcb
entry() { printf '(U),%s,12-23-26,21:05,%s.ZIP,Z,0,900\r\n' "$1" "$1"; }
# True when the file $2 is there and owned by the user $1. Its own command, so that within
# looks again each time rather than at what one look found before the wait.
owned_by() { test "$(stat -c %U "$2" 2>/dev/null)" = "$1"; }
# True when the journal lines that journalctl's arguments after TEXT select hold TEXT.
journal_holds() {
  local text=$1
  shift
  journalctl -q -o cat "$@" | grep -qF -- "$text"
}

dpkg -i /kvz-xfer.deb >/dev/null
useradd --system --home-dir /srv/bbs bbs
mkdir -p $board/PCB/MAIN $board/PPE/KVZ /srv/bbs/other
{ for n in $(seq 1 45); do printf 'LINE %d\r\n' "$n"; done; printf 'C:\\PCB\\MAIN\\DOWNLOAD.TXT\r\n'; } \
  >$board/PCB/MAIN/PCBOARD.DAT
for n in 1 2 3; do entry "USER$n"; done >$board/PCB/MAIN/DOWNLOAD.TXT
printf '2\r\nDOWN\r\nUP\r\n' >$board/PPE/KVZ/KVZ-XFER.CFG
printf '%%DIR%% %%USER%%\r\n%%DIR%% %%USER%%\r\n' >$board/PPE/KVZ/kvz-xfer.pcb
cp $board/PPE/KVZ/KVZ-XFER.CFG $board/PPE/KVZ/kvz-xfer.pcb /srv/bbs/other/
chown -R bbs:bbs /srv/bbs

echo "== the system unit, as doc/setup-systemd.md says"
start=$(date '+%Y-%m-%d %H:%M:%S')
mkdir -p /etc/kvz-xfer
cp $examples/main.conf /etc/kvz-xfer/main.conf
install -D -m 644 $examples/board.conf /etc/systemd/system/kvz-xfer-watch@main.service.d/board.conf
systemctl daemon-reload
systemctl enable --now kvz-xfer-watch@main 2>/dev/null
unit=kvz-xfer-watch@main
# What the watcher itself wrote, without systemd's lines about the unit.
journal() { journalctl -q -o cat _SYSTEMD_UNIT=$unit.service SYSLOG_IDENTIFIER=kvz-xfer-watch --since "$start"; }
check "the list exists at the start, owned by bbs" within 3 owned_by bbs $list
sleep 1.5
journal | head -n 1 | sed 's/^/  first line: /'
first_line_names_the_board() {
  journal | head -n 1 | grep -qF -- "board: PCBDAT C:\\PCB\\MAIN\\PCBOARD.DAT ($board/PCB/MAIN/PCBOARD.DAT), BaseDir C:\\PPE\\KVZ\\ ($board/PPE/KVZ/), log C:\\PCB\\MAIN\\DOWNLOAD.TXT ($board/PCB/MAIN/DOWNLOAD.TXT)"
}
check "the first journal line names the board and its host folders" first_line_names_the_board
check "one build at the start" test "$(journal | grep -c 'list rebuilt')" = 1
entry APPENDED | runuser -u bbs -- tee -a $board/PCB/MAIN/DOWNLOAD.TXT >/dev/null
check "an append is in the list within 1.5 s" within 1.5 grep -q APPENDED $list
check "with a journal line for it" within 1 journal_holds 'DOWNLOAD.TXT changed: list rebuilt' -u $unit --since "$start"
exposure=$(systemd-analyze security --no-pager $unit | awk '/Overall exposure level/ { print $(NF - 2) }')
echo "  exposure of the system unit: $exposure"
check "systemd-analyze security of the loaded unit is at most 1.0" awk -v e="$exposure" 'BEGIN { exit !(e + 0 <= 1.0) }'
systemctl kill -s KILL $unit
restarted_once() { systemctl is-active -q $unit && test "$(systemctl show -p NRestarts --value $unit)" = 1; }
check "after a SIGKILL the service runs again" within 8 restarted_once
sleep 0.5
entry AFTERKILL | runuser -u bbs -- tee -a $board/PCB/MAIN/DOWNLOAD.TXT >/dev/null
check "and follows the log" within 1.5 grep -q AFTERKILL $list
systemctl stop $unit
check "a stop ends it with result success" test "$(systemctl show -p Result --value $unit)" = success
check "nothing is left beside the list" test "$(ls $board/PPE/KVZ | tr '\n' ' ')" = "KVZ-XFER.CFG kvz-xfer.pcb xfers.pcb "

echo "== the list on the web site, as doc/setup-systemd.md says"
page=/var/www/bbs/transfers.html
install -d -o bbs -g bbs -m 755 /var/www/bbs
printf 'PAGE=/var/www/bbs/transfers.html\nBOARDNAME=Night Owl BBS\n' >>/etc/kvz-xfer/main.conf
printf 'FEED=/var/www/bbs/transfers.xml\nFEED_URL=https://bbs.example.net/transfers.xml\nPAGE_URL=https://bbs.example.net/transfers.html\n' >>/etc/kvz-xfer/main.conf
feed=/var/www/bbs/transfers.xml
install -D -m 644 $examples/page.conf /etc/systemd/system/kvz-xfer-watch@main.service.d/page.conf
start=$(date '+%Y-%m-%d %H:%M:%S')
systemctl daemon-reload
systemctl restart kvz-xfer-watch@main
check "the page is there at the start, whole, readable by all" within 3 grep -q '</html>' $page
check "mode 644, owned by bbs" test "$(stat -c '%a %U' $page)" = "644 bbs"
check "the first journal line names the page" within 1 journal_holds ", page /var/www/bbs/transfers.html" -u $unit --since "$start"
check "the board's name is on the page" grep -q '>Night Owl BBS<' $page
check "the feed is there at the start, whole, readable by all" within 3 grep -q '</feed>' $feed
check "the first journal line names the feed" within 1 journal_holds ", feed /var/www/bbs/transfers.xml" -u $unit --since "$start"
check "the page names the feed in its head" grep -qF '<link rel="alternate" type="application/atom+xml" title="Night Owl BBS" href="https://bbs.example.net/transfers.xml">' $page
before=$(md5sum <$page)
entry ONTHEPAGE | runuser -u bbs -- tee -a $board/PCB/MAIN/DOWNLOAD.TXT >/dev/null
check "an append is on the page within 1.5 s" within 1.5 grep -q ONTHEPAGE $page
check "the page changed" test "$(md5sum <$page)" != "$before"
check "the upload is the feed's newest entry within 1.5 s" within 1.5 grep -q '<title>ONTHEPAGE.ZIP, uploaded by ONTHEPAGE</title>' $feed
check "nothing is left beside the page and the feed" test "$(ls -A /var/www/bbs | tr '\n' ' ')" = "transfers.html transfers.xml "
printed=$(mktemp)
runuser -u bbs -- kvz-xfer-watch --settings /etc/kvz-xfer/main.conf --print-feed >"$printed"
check "--print-feed with the same settings prints the same feed" cmp -s "$printed" $feed
# nginx, with the example block in a server of its own.
rm -f /etc/nginx/sites-enabled/default
printf 'server {\n    listen 127.0.0.1:8086;\n    include %s/nginx-location.conf;\n}\n' $examples >/etc/nginx/sites-enabled/bbs
systemctl restart nginx
served=$(mktemp)
curl -s -D "$served.headers" -o "$served" http://127.0.0.1:8086/transfers.html
check "nginx serves the page byte for byte" cmp -s "$served" $page
check "as text/html in UTF-8" grep -qi '^Content-Type: text/html; charset=utf-8' "$served.headers"
check "with no-cache" grep -qi '^Cache-Control: no-cache' "$served.headers"
curl -s -D "$served.headers" -o "$served" http://127.0.0.1:8086/transfers.xml
check "nginx serves the feed byte for byte" cmp -s "$served" $feed
check "as Atom in UTF-8" grep -qi '^Content-Type: application/atom+xml; charset=utf-8' "$served.headers"
check "the feed with no-cache" grep -qi '^Cache-Control: no-cache' "$served.headers"
systemctl stop $unit

echo "== the sandbox: a BaseDir outside ReadWritePaths"
sed 's|^KVZ_BASEDIR=.*|KVZ_BASEDIR=/srv/bbs/other/|' /etc/kvz-xfer/main.conf >/etc/kvz-xfer/other.conf
install -D -m 644 $examples/board.conf /etc/systemd/system/kvz-xfer-watch@other.service.d/board.conf
systemctl daemon-reload
systemctl start kvz-xfer-watch@other
check "it gives report 005 in the journal" within 3 journal_holds 'Runtime error 005 at 0004:0018' -u kvz-xfer-watch@other
check "and writes nothing there" test "$(ls -A /srv/bbs/other | tr '\n' ' ')" = "KVZ-XFER.CFG kvz-xfer.pcb "
systemctl stop kvz-xfer-watch@other

echo "== a settings mistake is said at once"
printf 'PCBDAT=D:\\PCB\\PCBOARD.DAT\nKVZ_BASEDIR=C:\\PPE\\KVZ\\\nKVZ_DRIVE_C=/srv/bbs/c\n' >/etc/kvz-xfer/wrong.conf
install -D -m 644 $examples/board.conf /etc/systemd/system/kvz-xfer-watch@wrong.service.d/board.conf
systemctl daemon-reload
systemctl start kvz-xfer-watch@wrong
check "a drive without KVZ_DRIVE_X is said in words" within 3 journal_holds 'PCBDAT is on drive D:, but no KVZ_DRIVE_D' -u kvz-xfer-watch@wrong
systemctl stop kvz-xfer-watch@wrong

echo "== the user unit of a lingering user, as doc/setup-systemd.md says"
useradd --create-home --shell /bin/bash sysop
chown -R sysop:sysop /srv/bbs
uid=$(id -u sysop)
loginctl enable-linger sysop
as_sysop() { runuser -u sysop -- env XDG_RUNTIME_DIR=/run/user/$uid "$@"; }
within 10 test -S /run/user/$uid/bus
as_sysop mkdir -p /home/sysop/.config/kvz-xfer /home/sysop/.config/systemd/user/kvz-xfer-watch@main.service.d
as_sysop cp $examples/main.conf /home/sysop/.config/kvz-xfer/main.conf
printf '[Service]\nReadWritePaths=/srv/bbs/c/PPE/KVZ\n' |
  as_sysop tee /home/sysop/.config/systemd/user/kvz-xfer-watch@main.service.d/board.conf >/dev/null
rm -f $list
start=$(date '+%Y-%m-%d %H:%M:%S')
as_sysop systemctl --user daemon-reload
as_sysop systemctl --user enable --now kvz-xfer-watch@main 2>/dev/null
check "the user unit starts, and the list exists, owned by sysop" within 5 owned_by sysop $list
entry USERUNIT | as_sysop tee -a $board/PCB/MAIN/DOWNLOAD.TXT >/dev/null
check "an append is in the list within 1.5 s" within 1.5 grep -q USERUNIT $list
exposure=$(as_sysop systemd-analyze --user security --no-pager $unit | awk '/Overall exposure level/ { print $(NF - 2) }')
echo "  exposure of the user unit: $exposure"
as_sysop systemctl --user stop $unit
check "a stop ends it with result success" test "$(as_sysop systemctl --user show -p Result --value $unit)" = success
as_sysop cp /etc/kvz-xfer/other.conf /home/sysop/.config/kvz-xfer/other.conf
as_sysop mkdir -p /home/sysop/.config/systemd/user/kvz-xfer-watch@other.service.d
printf '[Service]\nReadWritePaths=/srv/bbs/c/PPE/KVZ\n' |
  as_sysop tee /home/sysop/.config/systemd/user/kvz-xfer-watch@other.service.d/board.conf >/dev/null
as_sysop systemctl --user daemon-reload
as_sysop systemctl --user start kvz-xfer-watch@other
check "the user unit's sandbox holds too: report 005 outside ReadWritePaths" within 3 journal_holds 'Runtime error 005 at 0004:0018' _SYSTEMD_USER_UNIT=kvz-xfer-watch@other.service
check "and nothing written there" test "$(ls -A /srv/bbs/other | tr '\n' ' ')" = "KVZ-XFER.CFG kvz-xfer.pcb "
as_sysop systemctl --user stop kvz-xfer-watch@other
if [ $failures -ne 0 ]; then
  journalctl -q -o short-monotonic --no-pager | grep -i kvz | tail -n 40
  echo "$failures checks failed"
else
  echo "all checks passed"
fi
