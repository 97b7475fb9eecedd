#!/usr/bin/env bash
# Whole-run benchmarks of quelmar against the reference program, which only
# reads the product and prints rows of the same shape with std::to_chars
# (and, on the one-hour product, against the same program linked with every
# library quelmar links, and quelmar on the orbit cut to the hour: the parts
# of its start-up that are loading libraries and reading the orbit).
#   bash bench/run.sh BUILD_DIR [RUNS]
# Generates the benchmark data into bench-data/ when missing (a one-day
# 10 s orbit, a one-day 20 Hz product, the same orbit with a two-hour hole,
# a one-hour 1 Hz product, a three-day 20 Hz product, and a one-day 20 Hz
# product of the Sentinel-3 layout), times each
# command RUNS times (default 5, interleaved), and prints medians, their
# ratios (the default threads, -threads 1 and -threads 2) and peak memory,
# then the Google Benchmark figures of interporb.
# QUELMAR_BASELINE=PROGRAM adds, interleaved, the -diffs and one-hour runs of
# another build of quelmar (an earlier commit's), and the ratios of this
# build's to them.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: bash bench/run.sh BUILD_DIR [RUNS]" >&2; exit 2; }
build=$(cd "$1" && pwd)
runs=${2:-5}
cd "$(dirname "$0")/.."

generator=$build/src/samplegen/quelmar-samplegen
quelmar=$build/quelmar
reference=$build/bench/quelmar-reference
data=bench-data
mkdir -p "$data"

generate() {  # name, generator options...
  local name=$1
  shift
  if [ ! -f "$data/$name.nc" ] || [ ! -f "$data/$name.pos" ]; then
    echo "generating $name ..." >&2
    "$generator" --orbit "$data/$name.pos.part" --product "$data/$name.nc.part" "$@" >/dev/null
    mv "$data/$name.pos.part" "$data/$name.pos"
    mv "$data/$name.nc.part" "$data/$name.nc"
  fi
}
generate day20hz --rate 20
generate gap20hz --rate 20 --gap-start 36000 --gap-duration 7200
generate hour1hz --rate 1 --product-start 21600 --product-duration 3600
generate days20hz --rate 20 --orbit-duration 259200
generate s3day20hz --rate 20 --layout sentinel3
# The one-hour product's orbit cut to the hour and 200 s on either side,
# more than the interpolation's window: the same rows, with the reading of
# an orbit of some 400 records instead of the day's 8641.
if [ ! -f "$data/hour1hz.cut.pos" ]; then
  awk 'NR == 1 {first = $3} $3 - first >= 21400 && $3 - first <= 25400' "$data/hour1hz.pos" \
    > "$data/hour1hz.cut.pos.part"
  mv "$data/hour1hz.cut.pos.part" "$data/hour1hz.cut.pos"
fi

# The timing of each run: time_once, time_batch, median, ratio.
source bench/timing.sh

# A run that replaces an existing -diffs file pays the file system's work of
# removing the one before (on this machine's ext4, mounted with discard, some
# 25 to 65 ms for the day's 69 MB, within the final rename): the previous
# run's files are removed before each timed run, outside its time, so that
# the runs are compared on their own work.
for ((r = 0; r < runs; ++r)); do
  time_once ref_day "$reference" "$data/day20hz.nc"
  time_once tool_day "$quelmar" -posvek "$data/day20hz.pos" -netcdf "$data/day20hz.nc"
  time_once tool_day1 "$quelmar" -threads 1 -posvek "$data/day20hz.pos" -netcdf "$data/day20hz.nc"
  time_once tool_day2 "$quelmar" -threads 2 -posvek "$data/day20hz.pos" -netcdf "$data/day20hz.nc"
  time_once tool_day_summary "$quelmar" -posvek "$data/day20hz.pos" -netcdf "$data/day20hz.nc" \
    -summary "$data/day20hz.json"
  rm -f "$data/day20hz.diffs.nc"
  time_once tool_day_diffs "$quelmar" -posvek "$data/day20hz.pos" -netcdf "$data/day20hz.nc" \
    -diffs "$data/day20hz.diffs.nc"
  rm -f "$data/day20hz.diffs.nc"
  time_once tool_day1_diffs "$quelmar" -threads 1 -posvek "$data/day20hz.pos" -netcdf "$data/day20hz.nc" \
    -diffs "$data/day20hz.diffs.nc"
  if [ -n "${QUELMAR_BASELINE:-}" ]; then
    rm -f "$data/day20hz.base.diffs.nc"
    time_once base_day_diffs "$QUELMAR_BASELINE" -posvek "$data/day20hz.pos" -netcdf "$data/day20hz.nc" \
      -diffs "$data/day20hz.base.diffs.nc"
    rm -f "$data/day20hz.base.diffs.nc"
    time_once base_day1_diffs "$QUELMAR_BASELINE" -threads 1 -posvek "$data/day20hz.pos" \
      -netcdf "$data/day20hz.nc" -diffs "$data/day20hz.base.diffs.nc"
  fi
  time_once tool_gap "$quelmar" -posvek "$data/gap20hz.pos" -netcdf "$data/gap20hz.nc"
  time_once ref_s3day "$reference" "$data/s3day20hz.nc" sentinel3
  time_once tool_s3day "$quelmar" -rate 20 -posvek "$data/s3day20hz.pos" -netcdf "$data/s3day20hz.nc"
  time_batch ref_hour "$reference" "$data/hour1hz.nc"
  time_batch tool_hour "$quelmar" -posvek "$data/hour1hz.pos" -netcdf "$data/hour1hz.nc"
  time_batch ref_linked_hour "$build/bench/quelmar-reference-linked" "$data/hour1hz.nc"
  time_batch tool_hour_cut "$quelmar" -posvek "$data/hour1hz.cut.pos" -netcdf "$data/hour1hz.nc"
  if [ -n "${QUELMAR_BASELINE:-}" ]; then
    time_batch base_hour "$QUELMAR_BASELINE" -posvek "$data/hour1hz.pos" -netcdf "$data/hour1hz.nc"
  fi
done
# The three-day product, once: its peak memory.
time_once tool_days "$quelmar" -posvek "$data/days20hz.pos" -netcdf "$data/days20hz.nc"
rm -f "$data/time.txt"

epochs() { ncdump -h "$1" | awk '/time = / {print $3; exit}'; }
epochs_day=$(epochs "$data/day20hz.nc")
epochs_gap=$(epochs "$data/gap20hz.nc")
echo
echo "Whole runs, medians of $runs, standard output to /dev/null (seconds):"
printf '  %-40s %8s %8s %18s\n' "" wall cpu "ratio (wall, cpu)"
row() {  # label, key, reference key
  local w c
  w=$(median "${wall[$2]}")
  c=$(median "${cpu[$2]}")
  if [ -n "${3:-}" ]; then
    printf '  %-40s %8s %8s %8s %8s\n' "$1" "$w" "$c" "$(ratio "$w" "$(median "${wall[$3]}")")" \
      "$(ratio "$c" "$(median "${cpu[$3]}")")"
  else
    printf '  %-40s %8s %8s\n' "$1" "$w" "$c"
  fi
}
row "reference, 20 Hz day ($epochs_day epochs)" ref_day
row "quelmar, 20 Hz day, default threads" tool_day ref_day
row "quelmar -threads 1, 20 Hz day" tool_day1 ref_day
row "quelmar -threads 2, 20 Hz day" tool_day2 ref_day
row "quelmar -summary, 20 Hz day (vs without)" tool_day_summary tool_day
row "quelmar -diffs, 20 Hz day (vs without)" tool_day_diffs tool_day
row "reference, Sentinel-3 layout 20 Hz day" ref_s3day
row "quelmar -rate 20, Sentinel-3 layout 20 Hz day" tool_s3day ref_s3day
row "quelmar -threads 1 -diffs (vs without)" tool_day1_diffs tool_day1
if [ -n "${QUELMAR_BASELINE:-}" ]; then
  row "baseline -diffs (vs this build's without)" base_day_diffs tool_day
  row "baseline -threads 1 -diffs (vs without)" base_day1_diffs tool_day1
  row "quelmar -diffs (vs baseline -diffs)" tool_day_diffs base_day_diffs
  row "quelmar -threads 1 -diffs (vs baseline)" tool_day1_diffs base_day1_diffs
fi
row "reference, 1 Hz hour" ref_hour
row "quelmar, 1 Hz hour" tool_hour ref_hour
row "reference linked as quelmar (vs reference)" ref_linked_hour ref_hour
row "quelmar, 1 Hz hour (vs reference linked)" tool_hour ref_linked_hour
row "quelmar, hour, orbit cut (vs ref. linked)" tool_hour_cut ref_linked_hour
if [ -n "${QUELMAR_BASELINE:-}" ]; then
  row "quelmar, 1 Hz hour (vs baseline)" tool_hour base_hour
fi
row "quelmar, 20 Hz day, 2 h orbit hole" tool_gap
echo "  cost per epoch with the hole against without (wall, cpu):" \
  "$(awk -v g="$(median "${wall[tool_gap]}")" -v d="$(median "${wall[tool_day]}")" -v ng="$epochs_gap" -v nd="$epochs_day" \
     'BEGIN {printf "%.3f", (g / ng) / (d / nd)}')" \
  "$(awk -v g="$(median "${cpu[tool_gap]}")" -v d="$(median "${cpu[tool_day]}")" -v ng="$epochs_gap" -v nd="$epochs_day" \
     'BEGIN {printf "%.3f", (g / ng) / (d / nd)}')"
echo
echo "Peak resident memory, 20 Hz day: reference ${peak[ref_day]} KiB, quelmar ${peak[tool_day]} KiB" \
  "(-threads 1: ${peak[tool_day1]} KiB, -threads 2: ${peak[tool_day2]} KiB);"
echo "  20 Hz, three days ($(epochs "$data/days20hz.nc") epochs): quelmar ${peak[tool_days]} KiB;"
echo "  quelmar -diffs ${peak[tool_day_diffs]} KiB (-threads 1: ${peak[tool_day1_diffs]} KiB)," \
  "its file $(stat -c %s "$data/day20hz.diffs.nc") bytes;"
if [ -n "${QUELMAR_BASELINE:-}" ]; then
  echo "  baseline -diffs ${peak[base_day_diffs]} KiB (-threads 1: ${peak[base_day1_diffs]} KiB)," \
    "its file $(stat -c %s "$data/day20hz.base.diffs.nc") bytes;"
fi
echo "  load average at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "  the product arrays alone take $(( epochs_day * 24 / 1024 )) KiB, quelmar -h $(/usr/bin/time -f %M "$quelmar" -h 2>&1 >/dev/null | tail -1) KiB"
echo
"$build/bench/bench_interporb" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true
echo
# Runs the Google benchmark program BENCH, prints its output and then lines of
# the ratios of medians to the median of BASE, from column COLUMN of its
# lines (4: processor time, 2: wall time). Each word without "=" begins an
# output line "LABEL:"; each NAME=WHAT after it adds " R (WHAT)" (" R" for
# an empty WHAT), R the median of NAME over BASE's. Nothing when BASE has none.
#   median_ratios BENCH COLUMN BASE LABEL NAME=WHAT... [LABEL NAME=WHAT...]
median_ratios() {
  local bench=$1 column=$2 base=$3
  shift 3
  "$build/bench/$bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
    --benchmark_color=false 2>&1 |
    awk -v column="$column" -v base="$base" -v items="$(printf '%s\n' "$@")" '
      {print} $1 ~ /_median$/ {t[$1] = $column}
      END {p = t[base "_median"]; if (!(p > 0)) exit
           n = split(items, item, "\n"); line = ""; sep = ""
           for (i = 1; i <= n; i++) {
             if (index(item[i], "=") == 0) {
               if (line != "") print line
               line = item[i] ":"; sep = " "
               continue
             }
             name = substr(item[i], 1, index(item[i], "=") - 1); what = substr(item[i], index(item[i], "=") + 1)
             line = line sep sprintf("%.2f", t[name "_median"] / p) (what == "" ? "" : " (" what ")"); sep = ", "
           }
           if (line != "") print line}'
}

echo "Reading a ten-day orbit (14 400 epochs): SP3 with and without velocity records, and CPF, against pos_vek"
median_ratios bench_sp3 4 BM_ReadPosvek "SP3 / pos_vek processor time" \
  "BM_ReadSp3/velocities:1=with velocities" "BM_ReadSp3/velocities:0=positions only" \
  "CPF / pos_vek processor time" "BM_ReadCpf="
echo
echo "Reading a ten-day DORIS orbit (14 400 records), Envisat and CNES bulletin, against pos_vek"
median_ratios bench_doris 4 BM_ReadPosvek "DORIS / pos_vek processor time" \
  "BM_ReadDoris/envisat/gzip:0=Envisat" "BM_ReadDoris/bulletin/gzip:0=CNES bulletin"
echo
echo "Reading a 26-hour EOF orbit (9 400 records) against comparing a 1 Hz product of the same span"
median_ratios bench_eof 2 BM_CompareProduct/threads:0/real_time "EOF reading / comparison wall time" \
  "BM_ReadEof/gzip:0=plain" "BM_ReadEof/gzip:1=gzip"
echo
echo "An inertial orbit of a day at 10 s (8640 samples) turned Earth-fixed on 1 and 4 threads, and the real 14 C04 series read"
"$build/bench/bench_earth_fixed" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true --benchmark_color=false
echo "Reading the real ISS ephemeris (5 822 state vectors) as an OEM: KVN (0), KVN gzip (1), XML (2)"
"$build/bench/bench_oem" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true --benchmark_color=false
