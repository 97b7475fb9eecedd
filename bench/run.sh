#!/usr/bin/env bash
# Whole-run benchmarks of quelmar against the reference program, which only
# reads the product and prints rows of the same shape with std::to_chars.
#   bash bench/run.sh BUILD_DIR [RUNS]
# Generates the benchmark data into bench-data/ when missing (a one-day
# 10 s orbit, a one-day 20 Hz product, the same orbit with a two-hour hole,
# and a one-hour 1 Hz product), times each command RUNS times (default 5,
# interleaved), and prints medians, their ratios and peak memory, then the
# Google Benchmark figures of interporb.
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

# Median wall time in seconds of a command, its output sent to a file.
declare -A samples
time_once() {  # key, command...
  local key=$1
  shift
  local start end
  start=$(date +%s%N)
  "$@" > "$data/out.txt"
  end=$(date +%s%N)
  samples[$key]+="$(( (end - start) / 1000 )) "
}
median() {  # key -> seconds
  printf '%s\n' ${samples[$1]} | sort -n | awk '{v[NR]=$1} END {m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "%.3f", m / 1e6}'
}
peak_kib() {  # command... -> peak resident memory in KiB
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
}

for ((r = 0; r < runs; ++r)); do
  time_once ref_day "$reference" "$data/day20hz.nc"
  time_once tool_day "$quelmar" -posvek "$data/day20hz.pos" -netcdf "$data/day20hz.nc"
  time_once tool_gap "$quelmar" -posvek "$data/gap20hz.pos" -netcdf "$data/gap20hz.nc"
  time_once ref_hour "$reference" "$data/hour1hz.nc"
  time_once tool_hour "$quelmar" -posvek "$data/hour1hz.pos" -netcdf "$data/hour1hz.nc"
done
rm -f "$data/out.txt"

epochs_day=$(ncdump -h "$data/day20hz.nc" | awk '/time = / {print $3; exit}')
epochs_gap=$(ncdump -h "$data/gap20hz.nc" | awk '/time = / {print $3; exit}')
echo
echo "Whole runs, median of $runs, standard output to a file:"
printf '  %-34s %9s s\n' "reference, 20 Hz day ($epochs_day epochs)" "$(median ref_day)"
printf '  %-34s %9s s   ratio %s\n' "quelmar, 20 Hz day" "$(median tool_day)" \
  "$(awk -v a="$(median tool_day)" -v b="$(median ref_day)" 'BEGIN {printf "%.3f", a / b}')"
printf '  %-34s %9s s   per epoch vs no hole %s\n' "quelmar, 20 Hz day, 2 h orbit hole" "$(median tool_gap)" \
  "$(awk -v g="$(median tool_gap)" -v d="$(median tool_day)" -v ng="$epochs_gap" -v nd="$epochs_day" \
     'BEGIN {printf "%.3f", (g / ng) / (d / nd)}')"
printf '  %-34s %9s s\n' "reference, 1 Hz hour" "$(median ref_hour)"
printf '  %-34s %9s s   ratio %s\n' "quelmar, 1 Hz hour" "$(median tool_hour)" \
  "$(awk -v a="$(median tool_hour)" -v b="$(median ref_hour)" 'BEGIN {printf "%.3f", a / b}')"
echo
echo "Peak resident memory, 20 Hz day:"
echo "  reference $(peak_kib "$reference" "$data/day20hz.nc") KiB, quelmar $(peak_kib "$quelmar" -posvek "$data/day20hz.pos" -netcdf "$data/day20hz.nc") KiB"
echo "  (the product arrays alone: $(( epochs_day * 24 / 1024 )) KiB)"
echo
"$build/bench/bench_interporb" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true
