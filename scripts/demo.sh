#!/usr/bin/env bash
# Shows quelmar at work on a small sample: one day of orbit sampled every 10 s
# and one hour of 1 Hz altimetry product inside it, both generated into
# sample/ by quelmar-samplegen when missing or older than the generator. The
# report, run summary, differences file and picture go to sample/; the
# terminal shows the first rows under a header naming the columns, the RMS,
# the bias estimates, where each output went, and what to try next (whose
# commands, run from the project's folder, write into sample/ too).
# SAMPLE_DIR, relative to the project's folder or absolute, stands for
# sample/.
#   bash scripts/demo.sh BUILD_DIR [SAMPLE_DIR]
set -euo pipefail

[ $# -eq 1 ] || [ $# -eq 2 ] || { echo "usage: bash scripts/demo.sh BUILD_DIR [SAMPLE_DIR]" >&2; exit 2; }
given=${1%/}
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
sample=${2:-sample}
sample=${sample%/}

generator=$build/src/samplegen/quelmar-samplegen
orbit=$sample/demo_orbit.pos
product=$sample/demo_product.nc

if [ ! -f "$orbit" ] || [ ! -f "$product" ] || [ "$generator" -nt "$orbit" ] || [ "$generator" -nt "$product" ]; then
  mkdir -p "$sample"
  # Written under temporary names and renamed once complete, so that an
  # interrupted run never leaves a sample that looks finished.
  "$generator" --orbit "$orbit.part" --product "$product.part" \
    --product-start 21600 --product-duration 3600 >/dev/null
  mv "$orbit.part" "$orbit"
  mv "$product.part" "$product"
  echo "Generated $orbit (one day, 10 s) and $product (one hour at 1 Hz, from 06:00 GPS)."
fi

# The run, its report, summary and differences file kept in sample/, and a
# short account of them on the terminal instead of the 3600 rows.
report=$sample/demo_report.txt
summary=$sample/demo_summary.json
diffs=$sample/demo_diffs.nc
plot=$sample/demo_plot.png
status=0
"$build/quelmar" -posvek "$orbit" -netcdf "$product" -summary "$summary" -diffs "$diffs" > "$report" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
  echo "quelmar failed (exit status $status); its report so far is in $report" >&2
  exit "$status"
fi

echo
echo "quelmar -posvek $orbit -netcdf $product -summary $summary -diffs $diffs > $report"
echo
head -n 1 "$report"
# The report's columns, named over the first rows.
printf '%6s  %18s  %12s  %12s  %15s  %12s  %12s  %15s  %12s  %12s  %12s\n' \
  index ttai_s prod_lat prod_lon prod_alt_m orbit_lat orbit_lon orbit_h_m dalt_m ssha_m ssha+dalt_m
awk '/^ *[0-9]+  / { if (++rows <= 5) print } END { printf "   ... (%d rows in all)\n", rows }' "$report"
tail -n 1 "$report"
echo
# The estimates with their standard errors, to a few significant figures.
jq -r '[.epochs.compared, .epochs.product, .estimates.radial_bias_mm.value, .estimates.radial_bias_mm.standard_error,
        .estimates.time_tag_bias_us.value, .estimates.time_tag_bias_us.standard_error] | @tsv' "$summary" |
  awk -F '\t' '{ printf "compared epochs: %d of %d\n", $1, $2
                 printf "radial bias:     %.3g ± %.2g mm (> 0: the orbit lies above the product)\n", $3, $4
                 printf "time-tag bias:   %.3g ± %.2g µs (> 0: the product'"'"'s time tags are late)\n", $5, $6 }'
echo
echo "The full report:      $report"
echo "The run summary:      $summary (JSON)"
echo "The differences file: $diffs (CF netCDF-4, one record per epoch)"
if tools/quelmar-plot -o "$plot" "$report" 2> "$sample/demo_plot.err"; then
  echo "The picture:          $plot"
else
  echo "No picture: quelmar-plot failed ($(head -n 1 "$sample/demo_plot.err"))"
fi
echo
# Commands to copy, run from this folder; what they write goes to the sample folder too.
s=$sample
echo "Try next:"
echo "  $given/src/samplegen/quelmar-samplegen --orbit $s/o.pos --product $s/late.nc --late-us 100   (a product late by 100 µs)"
echo "  $given/quelmar -posvek $s/o.pos -netcdf $s/late.nc -summary $s/late.json > $s/late.txt   (its time-tag bias, in $s/late.json)"
echo "  tools/quelmar-plot -o $s/diffs.png $diffs   (the radial, along- and cross-track differences)"
echo "  man -l doc/quelmar.1   (the manual; $given/quelmar --help for the short help)"
