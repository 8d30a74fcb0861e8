#!/usr/bin/env bash
# The Windows watcher as doc/setup-windows.md sets it up, under Wine: start-watch.bat from
# the unzipped package, its names set to the example board with a page and a feed beside it;
# both must appear, whole, and follow an append to the log.
# Usage: start_watch_test.sh KVZ-XFER-WINDOWS.ZIP
set -euo pipefail
zip=$(realpath "$1")
work=$(mktemp -d)
trap 'WINEDEBUG=-all wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
cd "$work"/kvz-xfer-*-windows-x86_64
package=$(pwd)
mkdir site
# The names, set as a sysop sets them; line 46 names the log with its whole path.
board=$(WINEDEBUG=-all winepath -w "$package/example/board")
site=$(WINEDEBUG=-all winepath -w "$package/site")
export board
awk 'NR == 46 { printf "%s\\DOWNLOAD.TXT\r\n", ENVIRON["board"]; next } { print }' \
  example/board/PCBOARD.DAT >PCBOARD.NEW && mv PCBOARD.NEW example/board/PCBOARD.DAT
escaped() { printf '%s' "${1//\\/\\\\}"; }  # backslashes doubled, for sed
sed -i -e "s|^set PCBDAT=.*|set PCBDAT=$(escaped "$board")\\\\PCBOARD.DAT\r|" \
  -e "s|^set BASEDIR=.*|set BASEDIR=$(escaped "$board")\\\\\r|" \
  -e "s|^set PAGE=.*|set PAGE=$(escaped "$site")\\\\transfers.html\r|" \
  -e "s|^set BOARDNAME=.*|set BOARDNAME=Night Owl BBS\r|" \
  -e "s|^set FEED=.*|set FEED=$(escaped "$site")\\\\transfers.xml\r|" \
  -e "s|^set FEED_URL=.*|set FEED_URL=https://bbs.example.net/transfers.xml\r|" start-watch.bat
grep '^set ' start-watch.bat | tr -d '\r' | sed 's/^/  /'
WINEDEBUG=-all wine cmd /c '.\start-watch.bat' >watch.log 2>&1 &
page=site/transfers.html
waited() {  # waited SECONDS COMMAND...: true once the command is, within the time
  local limit=$(($1 * 20))
  shift
  for _ in $(seq "$limit"); do "$@" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}
status=0
waited 30 grep -q '</html>' "$page" || { echo "FAIL no page"; status=1; }
grep -q '>Night Owl BBS<' "$page" || { echo "FAIL the board's name is not on the page"; status=1; }
feed=site/transfers.xml
waited 10 grep -q '</feed>' "$feed" || { echo "FAIL no feed"; status=1; }
grep -q 'href="https://bbs.example.net/transfers.xml"' "$page" || { echo "FAIL the page does not name the feed"; status=1; }
printf '(U),WINE USER,12-24-26,08:00,WINE.ZIP,Z,0,900\r\n' >>example/board/DOWNLOAD.TXT
waited 10 grep -q 'WINE USER' "$page" || { echo "FAIL the page did not follow the append"; status=1; }
waited 10 grep -q '<title>WINE.ZIP, uploaded by WINE USER</title>' "$feed" ||
  { echo "FAIL the feed did not follow the append"; status=1; }
[ "$(ls -A site | tr '\n' ' ')" = "transfers.html transfers.xml " ] ||
  { echo "FAIL more than the page and the feed in their folder: $(ls -A site)"; status=1; }
tr -d '\r' <watch.log | grep -v 'wine32\|multiarch\|dpkg --add\|apt-get install' | head -n 3 | sed 's/^/  /'
[ $status -eq 0 ] && echo "start-watch.bat: the page and the feed appear and follow the log"
exit $status
