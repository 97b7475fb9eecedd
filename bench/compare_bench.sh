#!/usr/bin/env bash
# Whole-run benchmarks of quelmar --compare against the floors it is held to:
#   bash bench/compare_bench.sh BUILD_DIR [RUNS]
# (BUILD_DIR built with -DQUELMAR_BENCH=ON, for the reading floor of a
# product; the sample generator comes from it, or from build/ beside it.)
#  1. Two ten-day orbits at 60 s (14 401 records each, pos_vek) compared,
#     against reading them (quelmar --describe of both, which reads each
#     file whole with the same reader), beside a check that reads one of
#     them for 10 s of product.
#  2. A 20 Hz day's product (1 728 000 epochs) against a second baseline of
#     it, against the read-and-print floor (quelmar-reference on each
#     product: reads the five arrays, prints a row per epoch), beside the
#     product check's own ratio to its floor (one product).
# Generates the data into bench-data/ when missing; prints medians of RUNS
# (default 5) interleaved runs, standard output to /dev/null, and ratios.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: bash bench/compare_bench.sh BUILD_DIR [RUNS]" >&2; exit 2; }
build=$(cd "$1" && pwd)
runs=${2:-5}
cd "$(dirname "$0")/.."

quelmar=$build/quelmar
reference=$build/bench/quelmar-reference
generator=$build/src/samplegen/quelmar-samplegen
[ -x "$generator" ] || generator=$PWD/build/src/samplegen/quelmar-samplegen
data=bench-data
mkdir -p "$data"

# A ten-day orbit at 60 s: every sixth record of orbits at 10 s of 3, 3, 3
# and 1 days (a pos_vek file holds at most 30000 records), one after the
# other, each day's first record once. Each piece is a trajectory of its
# own, so the positions jump at the joins: no matter for the timing.
if [ ! -f "$data/tendays60.pos" ]; then
  echo "generating the ten-day orbit ..." >&2
  : > "$data/tendays60.pos.part"
  for piece in 2024-03-01:259200 2024-03-04:259200 2024-03-07:259200 2024-03-10:86400; do
    "$generator" --date "${piece%%:*}" --orbit-duration "${piece##*:}" --orbit "$data/piece.pos" \
      --product "$data/piece.nc" --product-start 7200 --product-duration 10 >/dev/null
    awk -v skip="$([ -s "$data/tendays60.pos.part" ] && echo 1 || echo 0)" \
      'NR % 6 == 1 && !(skip && NR == 1)' "$data/piece.pos" >> "$data/tendays60.pos.part"
  done
  mv "$data/piece.nc" "$data/tendays.nc"  # 10 s of product in the last day: a check's reading of the orbit
  rm -f "$data/piece.pos"
  mv "$data/tendays60.pos.part" "$data/tendays60.pos"
fi
# The second orbit: the same records, another file (the comparison's work
# does not depend on the differences' size).
[ -f "$data/tendays60b.pos" ] || cp "$data/tendays60.pos" "$data/tendays60b.pos"
# Two baselines of a 20 Hz day: the same trajectory, one 5 mm lower.
for name in day20hz:0 day20hz_low:5; do
  file=${name%%:*}
  bias=${name##*:}
  if [ ! -f "$data/$file.nc" ]; then
    echo "generating $file ..." >&2
    "$generator" --orbit "$data/$file.pos.part" --product "$data/$file.nc.part" --rate 20 \
      --radial-bias-mm "$bias" >/dev/null
    mv "$data/$file.pos.part" "$data/$file.pos"
    mv "$data/$file.nc.part" "$data/$file.nc"
  fi
done

# The timing of each run: time_once, median, ratio.
source bench/timing.sh

for ((r = 0; r < runs; ++r)); do
  # Some 20 ms each: timed in batches (time_batch).
  time_batch read_orbits "$quelmar" --describe "$data/tendays60.pos" "$data/tendays60b.pos"
  time_batch check_read_orbit "$quelmar" -posvek "$data/tendays60.pos" -netcdf "$data/tendays.nc"
  time_batch compare_orbits "$quelmar" --compare "$data/tendays60.pos" "$data/tendays60b.pos"
  time_batch compare_orbits1 "$quelmar" -threads 1 --compare "$data/tendays60.pos" "$data/tendays60b.pos"
  time_batch compare_orbits_summary "$quelmar" --compare "$data/tendays60.pos" "$data/tendays60b.pos" \
    -summary "$data/tendays.json"
  time_once ref_day "$reference" "$data/day20hz.nc"
  time_once ref_day_low "$reference" "$data/day20hz_low.nc"
  time_once check_day "$quelmar" -posvek "$data/day20hz.pos" -netcdf "$data/day20hz.nc"
  time_once check_day1 "$quelmar" -threads 1 -posvek "$data/day20hz.pos" -netcdf "$data/day20hz.nc"
  time_once compare_day "$quelmar" --compare "$data/day20hz.nc" "$data/day20hz_low.nc"
  time_once compare_day1 "$quelmar" -threads 1 --compare "$data/day20hz.nc" "$data/day20hz_low.nc"
  time_once compare_day_summary "$quelmar" --compare "$data/day20hz.nc" "$data/day20hz_low.nc" \
    -summary "$data/day20hz.compare.json"
  rm -f "$data/day20hz.compare.diffs.nc"
  time_once compare_day_diffs "$quelmar" --compare "$data/day20hz.nc" "$data/day20hz_low.nc" \
    -diffs "$data/day20hz.compare.diffs.nc"
  rm -f "$data/day20hz.compare.diffs.nc"
done
rm -f "$data/time.txt"

# The sum of two keys' medians.
sum() { awk -v a="$(median "$1")" -v b="$(median "$2")" 'BEGIN {printf "%.4f", a + b}'; }
floor_wall=$(sum "${wall[ref_day]}" "${wall[ref_day_low]}")
floor_cpu=$(sum "${cpu[ref_day]}" "${cpu[ref_day_low]}")
row() {  # label, key, reference wall, reference cpu
  local w c
  w=$(median "${wall[$2]}")
  c=$(median "${cpu[$2]}")
  printf '  %-50s %8s %8s %8s %8s %10s\n' "$1" "$w" "$c" "$(ratio "$w" "$3")" "$(ratio "$c" "$4")" "${peak[$2]:-}"
}
echo
echo "Whole runs, medians of $runs, standard output to /dev/null (seconds; ratios wall, cpu; peak KiB):"
printf '  %-50s %8s %8s %8s %8s %10s\n' "" wall cpu ratio ratio peak
rw=$(median "${wall[read_orbits]}")
rc=$(median "${cpu[read_orbits]}")
row "reading two ten-day orbits (--describe)" read_orbits "$rw" "$rc"
row "a check reading one of them, 10 s of product" check_read_orbit "$rw" "$rc"
row "--compare of the two, default threads" compare_orbits "$rw" "$rc"
row "--compare of the two, -threads 1" compare_orbits1 "$rw" "$rc"
row "--compare of the two, -summary" compare_orbits_summary "$rw" "$rc"
row "floor: reading and printing the two 20 Hz days" ref_day "$floor_wall" "$floor_cpu"
row "check of one 20 Hz day (vs its own floor)" check_day "$(median "${wall[ref_day]}")" "$(median "${cpu[ref_day]}")"
row "check, -threads 1 (vs its own floor)" check_day1 "$(median "${wall[ref_day]}")" "$(median "${cpu[ref_day]}")"
row "--compare of the two 20 Hz days (vs both floors)" compare_day "$floor_wall" "$floor_cpu"
row "--compare, -threads 1 (vs both floors)" compare_day1 "$floor_wall" "$floor_cpu"
row "--compare, -summary (vs both floors)" compare_day_summary "$floor_wall" "$floor_cpu"
row "--compare, -diffs (vs both floors)" compare_day_diffs "$floor_wall" "$floor_cpu"
echo "  (the floor row: one product's reading and printing, against the sum of both)"
echo "  load average at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"
