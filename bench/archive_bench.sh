#!/usr/bin/env bash
# The archive check at scale, run by hand (not in CI): an archive of one-hour
# 1 Hz products, 24 a day against each day's orbit (21 days: 504 products by
# default), checked by scripts/quelmar-check-archive with one job and with
# two, and the gathering step (the table, the trend plots and the page) timed
# alone.
#
#   bash bench/archive_bench.sh BUILD_DIR [DAYS] [DATA_DIR]
#
# BUILD_DIR holds quelmar (with --describe and --batch) and
# src/samplegen/quelmar-samplegen; QUELMAR, when set, is used instead of
# BUILD_DIR/quelmar. The products and orbits go to DATA_DIR (default
# bench-data/archive), made once and kept; the check's outputs go to a
# scratch folder that is removed at the end.
# Prints, for each number of jobs, the wall time of the whole check and its
# throughput in products per second (the aim: 15 or more with two jobs), when
# the first product's row was written (the aim: within 2 s), and the split
# the program's closing note gives: describe, plan, batch and gather; then
# the processor time and the parts of the gathering step. The load average
# is printed too: other work on the machine lowers the throughput.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: archive_bench.sh BUILD_DIR [DAYS] [DATA_DIR]" >&2; exit 2; }
build=$(cd "$1" && pwd)
days=${2:-21}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
data=${3:-$root/bench-data/archive}
program=$root/scripts/quelmar-check-archive
export QUELMAR=${QUELMAR:-$build/quelmar}
generator=$build/src/samplegen/quelmar-samplegen
hours_per_day=24
products=$((days * hours_per_day))

# The archive: each day's orbit once, then its hours as products (the orbit
# those runs write again goes nowhere). Made on both cores, and only once.
if [ ! -f "$data/complete-$days" ]; then
  rm -rf "$data"
  mkdir -p "$data/products" "$data/orbits"
  echo "generating $products one-hour products of $days days in $data ..." >&2
  for ((d = 0; d < days; d++)); do
    date -u -d "2024-03-01 + $d days" +%F
  done | parallel --jobs 2 "$generator" --date {} --orbit "$data/orbits/{}.pos" \
      --product "$data/products/scratch_{}.nc" --product-duration 10 '>' /dev/null
  rm -f "$data/products"/scratch_*.nc
  for ((d = 0; d < days; d++)); do
    day=$(date -u -d "2024-03-01 + $d days" +%F)
    for ((h = 0; h < hours_per_day; h++)); do
      printf '%s %02d\n' "$day" "$h"
    done
  done | parallel --jobs 2 --colsep ' ' "$generator" --date {1} --orbit /dev/null \
      --product "$data/products/ALT_{1}_{2}.nc" --product-start '$((10#{2} * 3600))' --product-duration 3600 \
      '>' /dev/null
  touch "$data/complete-$days"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() {  # COMMAND...: runs it, prints its wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

echo "load average before: $(cut -d ' ' -f 1-3 /proc/loadavg)"
declare -A wall cpu
for jobs in 1 2; do
  out=$work/out-$jobs
  start=$(date +%s.%N)
  /usr/bin/time -f '%U %S' -o "$work/time.txt" "$program" "$data/products" "$data/orbits" "$out" --jobs "$jobs" \
    > "$work/note-$jobs.txt"
  wall[$jobs]=$(echo "$(date +%s.%N) - $start" | bc -l)
  cpu[$jobs]=$(awk '{ print $1 + $2 }' "$work/time.txt")
  checked=$(awk -F '\t' 'NR > 1 && $4 == "ok"' "$out/summary.tsv" | wc -l)
  [ "$checked" -eq "$products" ] || { echo "$checked of $products products checked with --jobs $jobs" >&2; exit 1; }
  printf '%d job(s): %d products in %.1f s: %.1f products/s; processor time %.1f s\n' \
    "$jobs" "$products" "${wall[$jobs]}" "$(echo "$products / ${wall[$jobs]}" | bc -l)" "${cpu[$jobs]}"
  sed -n 's/^\(time\|first row\)/  \1/p' "$work/note-$jobs.txt"
done
printf 'two jobs against one: %.2f times the throughput\n' "$(echo "${wall[1]} / ${wall[2]}" | bc -l)"

out=$work/out-2
tools=$root/tools
# The gathering alone, each part timed three times and its fastest run kept,
# so that the noise of single runs does not swamp the difference.
fastest() {  # COMMAND...: the least wall time of three runs, s
  local best='' t
  for _ in 1 2 3; do
    t=$(seconds "$@")
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
gather=$(fastest "$program" --gather "$out")
trends=$(fastest "$tools/quelmar-plot" --archive "$out" -o "$out")
page=$(fastest "$tools/quelmar-archive-page" "$out")
table=$(echo "$gather - $trends - $page" | bc -l)
if [ "$(echo "$table < 0" | bc -l)" = 1 ]; then table=0; fi  # below the timing noise
printf 'gathering %d products (fastest of 3): --gather %.2f s, of which trend plots %.2f s, page %.2f s, table %.2f s\n' \
  "$products" "$gather" "$trends" "$page" "$table"
printf 'page: %d bytes\n' "$(stat -c %s "$out/index.html")"
echo "load average after: $(cut -d ' ' -f 1-3 /proc/loadavg)"
