#!/usr/bin/env bash
# A full run of the DOS build on a 1 MB and a 10 MB log inside DOSBox (cycles=max), paired in
# one session with FLOOR, which only reads the log in 32 KiB blocks and looks for a Ctrl-Z.
# Times come from the BIOS clock (55 ms ticks) around each batch of runs. On the 1 MB log the
# test build also runs with and without "no-write-out" planted: the difference is what the
# cuts that have the host write the list out before its renames cost a run, on the file
# system that holds this machine's temporary folder.
# Usage: bench/dos_runs.sh DOS_BUILD_DIR [ROUNDS]
set -euo pipefail
programs=$(cd "$1" && pwd)
rounds=${2:-3}
machines=$(cd "$(dirname "$0")/../tests/machines" && pwd)
work=$(mktemp -d)
# The batch's lines, for the tests' one DOSBox (tests/machines/dosbox.py) to run on C:.
batch=$(mktemp)
trap 'rm -rf "$work" "$batch"' EXIT
cp "$programs"/KVZ-XFER.EXE "$programs"/KVZFAULT.EXE "$programs"/FLOOR.EXE \
  "$programs"/TICKS.EXE "$work"/
# The programs each board's runs are timed with, and how many runs a batch has: the
# truncations' pair has more, since what they cost is a few ms at most.
programs_for() { if [ "$1" = 1 ]; then echo FLOOR KVZ CUTS NOCUTS; else echo FLOOR KVZ; fi; }
runs_of() { case $1$2 in 1CUTS | 1NOCUTS) echo 100 ;; 1*) echo 20 ;; *) echo 4 ;; esac; }
add() { printf '%s\n' "$1" >>"$batch"; }
for megabytes in 1 10; do
  python3 - "$work/B$megabytes" "$megabytes" <<'BOARD'
import os, sys
folder, megabytes = sys.argv[1], int(sys.argv[2])
os.makedirs(folder)
name = "C:\\B%d\\DOWNLOAD.TXT" % megabytes
lines = "".join("LINE %d\r\n" % n for n in range(1, 46)) + name + "\r\n"
open(folder + "/PCBOARD.DAT", "w", newline="").write(lines)
open(folder + "/KVZ-XFER.CFG", "w", newline="").write("10\r\ndownload\r\nupload\r\n")
with open(folder + "/DOWNLOAD.TXT", "w", newline="") as log:
    n, size = 0, 0
    while size < megabytes << 20:
        n += 1
        line = "(D),USER %d,08-14-96,21:05,FILE%d.ZIP,Z,0,1150\r\n" % (n, n)
        log.write(line)
        size += len(line)
rows = "".join("%DIR% %USER% %DATE% %TIME% %FILE%\r\n" for _ in range(10))
open(folder + "/kvz-xfer.pcb", "w", newline="").write("@X1F  The last ten transfers\r\n" + rows)
BOARD
  for round in $(seq "$rounds"); do
    for program in $(programs_for "$megabytes"); do
      add "C:\\TICKS.EXE >> C:\\T$megabytes$program.TXT"
      add "set KVZ_FAULT_PLANT=$([ $program = NOCUTS ] && echo no-write-out)"
      for run in $(seq "$(runs_of "$megabytes" "$program")"); do
        case $program in
          FLOOR) add "C:\\FLOOR.EXE C:\\B$megabytes\\DOWNLOAD.TXT" ;;
          KVZ) add "set PCBDAT=C:\\B$megabytes\\PCBOARD.DAT"
            add "C:\\KVZ-XFER.EXE C:\\B$megabytes\\ > NUL" ;;
          *) add "set PCBDAT=C:\\B$megabytes\\PCBOARD.DAT"
            add "C:\\KVZFAULT.EXE C:\\B$megabytes\\ > NUL" ;;
        esac
      done
      add "C:\\TICKS.EXE >> C:\\T$megabytes$program.TXT"
    done
  done
done
python3 "$machines/dosbox.py" run "$work" "$batch" 600 >/dev/null
for megabytes in 1 10; do
  for program in $(programs_for "$megabytes"); do
    # Pairs of tick counts: the time of a batch's runs, in ms per run.
    tr -d '\r' <"$work/T$megabytes$program.TXT" | paste - - |
      awk -v runs="$(runs_of "$megabytes" "$program")" '{ t += ($2 - $1) * 54.925 / runs; n++ } END { printf "%.1f\n", t / n }' \
        >"$work/M$megabytes$program"
  done
  floor=$(cat "$work/M${megabytes}FLOOR")
  full=$(cat "$work/M${megabytes}KVZ")
  awk -v mb="$megabytes" -v f="$floor" -v k="$full" \
    'BEGIN { printf "%2d MB log: floor %7.1f ms, kvz-xfer %7.1f ms, ratio %.2f\n", mb, f, k, k / f }'
done
cuts=$(cat "$work/M1CUTS")
without=$(cat "$work/M1NOCUTS")
awk -v c="$cuts" -v n="$without" \
  'BEGIN { printf " 1 MB log: test build %.1f ms, without the truncations %.1f ms: %.1f ms a run\n", c, n, c - n }'
