#!/usr/bin/env bash
# Counts the instructions of one typical run (a log of a thousand lines, ten entries, a
# twelve-line template) with callgrind, and lists the file calls it makes.
# Usage: typical_run.sh KVZ-XFER [KVZ-XFER-FAULTY]
set -euo pipefail
binary=$(realpath "$1")
faulty=${2:+$(realpath "$2")}
work=$(mktemp -d "${TMPDIR:-/tmp}/kvz-typical-XXXXXX")
trap 'rm -rf "$work"' EXIT
{
  for n in $(seq 1 45); do printf 'LINE %d\r\n' "$n"; done
  printf '%s\r\n' "$work/DOWNLOAD.TXT"
} >"$work/PCBOARD.DAT"
printf '10\r\ndownload\r\nupload\r\n' >"$work/KVZ-XFER.CFG"
for n in $(seq 1 1000); do
  printf '(D),USER %d,08-14-96,21:05,FILE%d.ZIP,Z,0,1150\r\n' "$n" "$n"
done >"$work/DOWNLOAD.TXT"
{
  printf '@X1F  The last ten transfers\r\n'
  for row in $(seq 1 10); do printf '%%DIR%% %%USER%% %%DATE%% %%TIME%% %%FILE%%\r\n'; done
  printf '@X07\r\n'
} >"$work/kvz-xfer.pcb"
export PCBDAT="$work/PCBOARD.DAT"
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
