#!/usr/bin/env bash
# Folders are layers and includes point one way, downward:
#   host <- replace <- text <- settings <- compiler <- app, and text <- display (display
#   files, for the companions) <- web (what the board publishes: its page and its feed, over
#   display, text and settings); watch/ on web and settings, view/ on web and display.
#   replace/ is the list's safety: written aside and put in place, the kept copy, what a
#   stopped run left; it decides, and host/ only does.
# A file may include its own folder and the folders listed for it below, which are those
# its code uses. Tests (*_test.cc) may also include the shared test helpers in tests/;
# tests/, bench/ and fuzz/ stand outside.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A below=([host]="" [replace]="host" [text]="host replace" [settings]="host text"
  [compiler]="host text settings"
  [app]="host text settings compiler" [display]="host text"
  [web]="host text settings display"
  [watch]="host text settings display web" [view]="host text display web")
status=0
while IFS= read -r line; do
  file=${line%%:*}
  included=$(sed -E 's/^[^:]*:[^"]*"([^"]*)".*/\1/' <<<"$line")
  from=${file%%/*}
  to=${included%%/*}
  [ -n "${below[$from]+set}" ] || continue
  [ "$from" = "$to" ] && continue
  if [ "$to" = tests ] && [[ "$file" == *_test.cc ]]; then continue; fi
  if [[ " ${below[$from]} " != *" $to "* ]]; then
    echo "$file includes $included: $from/ may include only ${below[$from]:-nothing of ours}"
    status=1
  fi
done < <(git grep -n -E '^#include "' -- '*.cc' '*.h')
[ "$status" -eq 0 ] && echo "includes point downward: host <- replace <- text <- settings <- compiler <- app; text <- display <- web; watch on web, settings; view on web, display"
exit "$status"
