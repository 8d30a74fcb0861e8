#!/usr/bin/env bash
# Times two builds of kvz-xfer on the same typical board (a log of a thousand lines, ten
# entries, a twelve-line template), run in turn so that both see the same machine: the
# median of each and the median of the paired differences, in microseconds.
# Usage: paired_runs.sh KVZ-XFER-A KVZ-XFER-B [RUNS] [FOLDER]
set -euo pipefail
a=$(realpath "$1")
b=$(realpath "$2")
runs=${3:-201}
work=$(mktemp -d "${4:-${TMPDIR:-/tmp}}/kvz-paired-XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$(dirname "$(realpath "$0")")/typical_board.sh"
time_us() {
  local start end
  start=$(date +%s%N)
  "$1" "$work/" 2>/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
for _ in $(seq 1 "$runs"); do
  ta=$(time_us "$a")
  tb=$(time_us "$b")
  echo "$ta $tb $((tb - ta))"
done >"$work/times"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "runs: $runs each, in $(df --output=fstype "$work" | tail -n 1) at $work"
echo "median A: $(awk '{ print $1 }' "$work/times" | median) us"
echo "median B: $(awk '{ print $2 }' "$work/times" | median) us"
echo "median of B - A: $(awk '{ print $3 }' "$work/times" | median) us"
