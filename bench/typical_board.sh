# The typical board the benchmarks use, in the folder "$work": a log of a thousand lines,
# ten entries, a twelve-line template. Sourced by the benchmark scripts; sets PCBDAT.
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
