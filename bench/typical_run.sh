#!/usr/bin/env bash
# Counts the instructions of one typical run (a log of a thousand lines, ten entries, a
# twelve-line template) with callgrind, and lists the file calls it makes.
# Usage: typical_run.sh KVZ-XFER [KVZ-XFER-FAULTY]
set -euo pipefail
binary=$(realpath "$1")
faulty=${2:+$(realpath "$2")}
work=$(mktemp -d "${TMPDIR:-/tmp}/kvz-typical-XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$(dirname "$(realpath "$0")")/typical_board.sh"
valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$binary" "$work/" 2>"$work/valgrind.log"
total=$(callgrind_annotate "$work/callgrind.out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
main=$(callgrind_annotate --inclusive=yes "$work/callgrind.out" 2>/dev/null |
  awk '/RunProgram/ && !done { gsub(",", "", $1); print $1; done = 1 }')
echo "instructions, whole process: $total"
echo "instructions, the program's own run (RunProgram and below): $main"
if [ -n "$faulty" ]; then
  echo "file calls:"
  KVZ_FAULT_LOG=1 "$faulty" "$work/" 2>&1 >/dev/null | grep '^fault-call' | awk '{ print "  " $3 }' |
    uniq -c
fi
