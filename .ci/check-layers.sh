#!/usr/bin/env bash
# Folders are layers and includes point one way, downward:
#   host <- text <- settings <- compiler <- app <- display, with watch/ and view/ on top,
#   side by side.
# A file may include its own folder and the folders below it. Tests (*_test.cc) may also
# include the shared test helpers in tests/; tests/, bench/ and fuzz/ stand outside.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A rank=([host]=1 [text]=2 [settings]=3 [compiler]=4 [app]=5 [display]=6 [watch]=7 [view]=7)
status=0
while IFS= read -r line; do
  file=${line%%:*}
  included=$(sed -E 's/^[^:]*:[^"]*"([^"]*)".*/\1/' <<<"$line")
  from=${file%%/*}
  to=${included%%/*}
  [ -n "${rank[$from]:-}" ] || continue
  [ "$from" = "$to" ] && continue
  if [ "$to" = tests ] && [[ "$file" == *_test.cc ]]; then continue; fi
  if [ -z "${rank[$to]:-}" ] || [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
    echo "$file includes $included: $from/ may include only folders below it"
    status=1
  fi
done < <(git grep -n -E '^#include "' -- '*.cc' '*.h')
[ "$status" -eq 0 ] && echo "includes point downward: host <- text <- settings <- compiler <- app <- display <- watch, view"
exit "$status"
