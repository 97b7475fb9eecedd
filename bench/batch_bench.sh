#!/usr/bin/env bash
# quelmar --batch, run by hand (not in CI): its memory over a long batch and
# its speed against separate runs.
#
#   bash bench/batch_bench.sh BUILD_DIR [DATA_DIR] [LINES] [PRODUCTS]
#
# BUILD_DIR holds quelmar and src/samplegen/quelmar-samplegen; the inputs are
# made once into DATA_DIR (default bench-data/batch) and kept, the outputs go
# to a scratch folder removed at the end.
#
# Memory: a batch of LINES (default 10000) tiny products (ten seconds at
# 1 Hz, with a -diffs file on every tenth line), one line in five a failure
# (a missing product, a file that is no product, a product without its
# longitude, a missing orbit, a -diffs file that cannot be created). The
# list goes in through a pipe held open, so that the peak resident memory
# (VmHWM), resident memory (VmRSS) and open file descriptors of the batch and
# of the worker process that runs its lines are read after 990 lines and
# after all but the last ten, while it still runs: a batch that keeps
# anything of its runs shows it as growth between the two.
#
# Speed: PRODUCTS (default 96) one-hour 1 Hz products against their day's
# orbit, -threads 1, as one batch and as separate runs (one process each,
# with the same redirections), and the start-up of a process alone (quelmar
# --version, which loads the same libraries). Prints products per second of
# both and the batch's time per product against the separate runs' less
# their start-up.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: batch_bench.sh BUILD_DIR [DATA_DIR] [LINES] [PRODUCTS]" >&2; exit 2; }
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
data=${2:-$root/bench-data/batch}
lines=${3:-10000}
products=${4:-96}
quelmar=$build/quelmar
generator=$build/src/samplegen/quelmar-samplegen
hours_per_day=24
days=$(((products + hours_per_day - 1) / hours_per_day))

mkdir -p "$data"
# Tiny products: ten variants of ten seconds each along one orbit of ten minutes.
if [ ! -f "$data/tiny-complete" ]; then
  echo "generating the tiny products in $data ..." >&2
  for k in 0 1 2 3 4 5 6 7 8 9; do
    "$generator" --orbit "$data/tiny.pos" --product "$data/tiny$k.nc" --orbit-duration 600 \
      --product-start $((k * 30)) --product-duration 10 --seed $((k + 1)) > /dev/null
  done
  echo "not a product" > "$data/text.nc"
  ncdump "$data/tiny0.nc" | sed 's/longitude/lon/g' | ncgen -4 -o "$data/no_longitude.nc"
  touch "$data/tiny-complete"
fi
# One-hour products, 24 a day against each day's orbit, as bench/archive_bench.sh makes them.
if [ ! -f "$data/hours-complete-$days" ]; then
  echo "generating $((days * hours_per_day)) one-hour products in $data ..." >&2
  for ((d = 0; d < days; d++)); do
    day=$(date -u -d "2024-03-01 + $d days" +%F)
    "$generator" --date "$day" --orbit "$data/$day.pos" --product "$data/scratch.nc" --product-duration 10 > /dev/null
    for ((h = 0; h < hours_per_day; h++)); do
      "$generator" --date "$day" --orbit /dev/null --product "$data/ALT_${day}_$h.nc" \
        --product-start $((h * 3600)) --product-duration 3600 > /dev/null
    done
  done
  rm -f "$data/scratch.nc"
  touch "$data/hours-complete-$days"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/out" "$work/hours"

# ---- memory over a long batch
for ((i = 0; i < lines; i++)); do
  base="$work/out/p$i"$'\t-threads\t1'
  case $((i % 10)) in
    3) printf '%s\t-posvek\t%s\t-netcdf\t%s\n' "$base" "$data/tiny.pos" "$data/missing.nc" ;;
    5) printf '%s\t-posvek\t%s\t-netcdf\t%s\n' "$base" "$data/tiny.pos" "$data/text.nc" ;;
    7) if ((i % 20 == 7)); then
         printf '%s\t-posvek\t%s\t-netcdf\t%s\n' "$base" "$data/tiny.pos" "$data/no_longitude.nc"
       else
         printf '%s\t-posvek\t%s\t-netcdf\t%s\n' "$base" "$data/missing.pos" "$data/tiny0.nc"
       fi ;;
    9) printf '%s\t-posvek\t%s\t-netcdf\t%s\t-diffs\t%s\n' "$base" "$data/tiny.pos" "$data/tiny$((i / 10 % 10)).nc" \
         "$work/out/p$i.diffs.nc" ;;
    *) if ((i % 100 == 1)); then
         printf '%s\t-posvek\t%s\t-netcdf\t%s\t-diffs\t%s\n' "$base" "$data/tiny.pos" "$data/tiny1.nc" "$work/no/d.nc"
       else
         printf '%s\t-posvek\t%s\t-netcdf\t%s\n' "$base" "$data/tiny.pos" "$data/tiny$((i % 10)).nc"
       fi ;;
  esac
done > "$work/list"

mkfifo "$work/in"
start=$(date +%s.%N)
"$quelmar" --batch - < "$work/in" > "$work/progress" &
pid=$!
exec 3> "$work/in"

sample() {  # LINES: waits for LINES status lines, then prints the memory and descriptors of the batch and its worker
  while [ "$(wc -l < "$work/progress")" -lt "$1" ]; do sleep 0.05; done
  local worker hwm rss fds whwm wrss
  worker=$(pgrep -P "$pid" | head -n 1)
  hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
  fds=$(ls "/proc/$pid/fd" | wc -l)
  whwm=$(awk '/^VmHWM/ {print $2}' "/proc/$worker/status")
  wrss=$(awk '/^VmRSS/ {print $2}' "/proc/$worker/status")
  printf 'after %6d lines: batch peak RSS %6d kB, RSS %6d kB, open descriptors %d; ' "$1" "$hwm" "$rss" "$fds"
  printf 'its worker peak RSS %6d kB, RSS %6d kB; %.1f s\n' "$whwm" "$wrss" "$(echo "$(date +%s.%N) - $start" | bc)"
}
# A worker process runs 1000 lines, then the next starts: the samples are
# taken 10 lines before a worker's end, after 990 lines and after all but
# the last 10, when the worker has run as many lines.
first=$((lines < 1000 ? lines : 990))
head -n "$first" "$work/list" >&3
sample "$first"
if [ "$lines" -gt 1000 ]; then
  head -n $((lines - 10)) "$work/list" | tail -n +$((first + 1)) >&3
  sample $((lines - 10))
  tail -n 10 "$work/list" >&3
fi
exec 3>&-
wait "$pid"
echo "statuses: $(cut -f1 "$work/progress" | sort | uniq -c | awk '{printf "%s x%s  ", $2, $1}')"
leftovers=$(find "$work" -name '*.diffs.nc.*' | wc -l)
echo "-diffs temporaries left behind: $leftovers"

# ---- speed against separate runs
: > "$work/hours.list"
for f in "$data"/ALT_*.nc; do
  name=$(basename "$f" .nc)
  day=${name#ALT_}
  day=${day%_*}
  printf '%s\t-threads\t1\t-posvek\t%s\t-netcdf\t%s\n' "$work/hours/$name" "$data/$day.pos" "$f"
done | head -n "$products" > "$work/hours.list"
n=$(wc -l < "$work/hours.list")
elapsed() {  # COMMAND...: its wall time in seconds
  local s
  s=$(date +%s.%N)
  "$@"
  echo "$(date +%s.%N) - $s" | bc
}
separate_runs() {
  local prefix rest
  while IFS=$'\t' read -r prefix rest; do
    IFS=$'\t' read -r -a words <<< "$rest"
    "$quelmar" "${words[@]}" -summary "$prefix.summary.json" > "$prefix.report.txt" 2> "$prefix.errors.txt" || true
  done < "$work/hours.list"
}
startups() {
  for ((i = 0; i < n; i++)); do "$quelmar" --version > /dev/null; done
}
batch_run() { "$quelmar" --batch "$work/hours.list" > /dev/null; }
# Warm the page cache first, then interleave.
batch_run
t_batch=$(elapsed batch_run)
t_separate=$(elapsed separate_runs)
t_startup=$(elapsed startups)
t_batch2=$(elapsed batch_run)
t_batch=$(echo "if ($t_batch2 < $t_batch) $t_batch2 else $t_batch" | bc)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v n="$n" -v b="$t_batch" -v s="$t_separate" -v u="$t_startup" 'BEGIN {
  printf "%d one-hour products, -threads 1\n", n
  printf "  batch:          %6.2f s  %6.1f products/s  %5.1f ms/product\n", b, n / b, 1000 * b / n
  printf "  separate runs:  %6.2f s  %6.1f products/s  %5.1f ms/product\n", s, n / s, 1000 * s / n
  printf "  start-up alone: %6.2f s  %5.1f ms/process\n", u, 1000 * u / n
  printf "  separate runs less start-up: %5.1f ms/product; batch / that: %.2f\n", 1000 * (s - u) / n, b / (s - u)
}'
