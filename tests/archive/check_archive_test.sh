#!/usr/bin/env bash
# The archive recipe end to end: scripts/check-archive.sh on a few generated
# products of three days (compressed and plain orbits and products, epochs
# outside the orbit, an orbit hole, a bias) and one product without its
# orbit, in folders whose names hold spaces. Checks the exit status, the job
# log, and the gathered table: its counts against the expected ones, and
# every figure against the product's own report.
#   bash check_archive_test.sh QUELMAR SAMPLEGEN
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: check_archive_test.sh QUELMAR SAMPLEGEN" >&2; exit 2; }
QUELMAR=$(realpath "$1")
export QUELMAR
generator=$(realpath "$2")
script=$(cd "$(dirname "$0")/../../scripts" && pwd)/check-archive.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
products="in products"
orbits="orbit files"
out="checked archive"
mkdir -p "$products" "$orbits"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

generate() {  # date, orbit path, product path, generator options...
  local date=$1 orbit=$2 product=$3
  shift 3
  "$generator" --date "$date" --orbit-duration 7200 --orbit "$orbit" --product "$product" "$@" > /dev/null
}
generate 2024-03-01 "$orbits/2024-03-01.pos" "$products/ALT_2024-03-01_A.nc" --product-start 600 --product-duration 60
generate 2024-03-01 scratch.pos "$products/ALT_2024-03-01_B.nc" --product-start 3600 --product-duration 60 --outside 2
gzip "$products/ALT_2024-03-01_B.nc"
generate 2024-03-02 "$orbits/2024-03-02.pos" "$products/ALT_2024-03-02_A.nc" --product-start 600 --product-duration 60 \
  --bias 0.01
gzip "$orbits/2024-03-02.pos"
generate 2024-03-03 "$orbits/2024-03-03.pos" "$products/ALT_2024-03-03_A.nc" --product-start 1000 --product-duration 600 \
  --gap-start 1200 --gap-duration 300
generate 2024-03-04 scratch.pos "$products/ALT_2024-03-04_A.nc" --product-duration 60  # its orbit is missing
echo "not a product" > "$products/notes.txt"

status=0
bash "$script" "$products" "$orbits" "$out" --jobs 2 || status=$?
[ "$status" -eq 1 ] || fail "exit status $status, expected 1 (one product without its orbit)"

# One job per product; only the one without its orbit failed.
failed=$(awk -F '\t' 'NR > 1 && $7 != 0' "$out/joblog.tsv" | grep -oE 'ALT_[0-9-]+_[A-Z]\.nc(\.gz)?')
jobs=$(awk 'NR > 1' "$out/joblog.tsv" | wc -l)
[ "$jobs" -eq 5 ] || fail "$jobs jobs, expected 5"
[ "$failed" = "ALT_2024-03-04_A.nc" ] || fail "failed jobs: $failed"
[ "$(cat "$out/ALT_2024-03-04_A.errors.txt")" = "ERROR: Could not open file $work/$orbits/2024-03-04.pos
ERROR: Could not read file $work/$orbits/2024-03-04.pos" ] || fail "errors of the product without orbit"
[ ! -s "$out/ALT_2024-03-04_A.summary.json" ] || fail "a failed run left a summary"

# The counts: product, orbit, epochs, compared, skipped (before, after, gap,
# interpolation, altitude), warnings (latitude, longitude, altitude).
expected="product	orbit	epochs	compared	skipped_before	skipped_after	skipped_gap	skipped_interpolation	skipped_altitude	latitude_warnings	longitude_warnings	altitude_warnings
ALT_2024-03-01_A.nc	2024-03-01.pos	60	60	0	0	0	0	0	0	0	0
ALT_2024-03-01_B.nc.gz	2024-03-01.pos	64	60	2	2	0	0	0	0	0	0
ALT_2024-03-02_A.nc	2024-03-02.pos.gz	60	60	0	0	0	0	0	0	0	0
ALT_2024-03-03_A.nc	2024-03-03.pos	600	231	0	0	369	0	0	0	0	0"
counts=$(cut -f 1-12 "$out/summary.tsv")
[ "$counts" = "$expected" ] || fail "table counts:
$counts
expected:
$expected"

# Every row against its report: the compared rows, the ssha fills, each kind
# of skip, the RMS line, and the mean, minimum and maximum of column 9 (m,
# printed to the micrometre; the table has mm).
tail -n +2 "$out/summary.tsv" | while IFS=$'\t' read -r product orbit epochs compared before after gap interp altitude \
    lat lon alt fills mean sd rms min max; do
  name=${product%.gz}
  report="$out/${name%.nc}.report.txt"
  from_report=$(awk '
    NF == 11 { n++; d = $9 * 1000; s += d; if (n == 1 || d < lo) lo = d; if (n == 1 || d > hi) hi = d
               if ($10 == "9999999999.000000") f++ }
    /before first time/ { b++ } /after last time/ { a++ } /Orbit gap/ { g++ }
    /RMS of orbit difference/ { rms = $(NF - 1) }
    END { printf "%d %d %d %d %d %s %.3f %.3f %.3f", n, f, b, a, g, rms, s / n, lo, hi }' "$report")
  from_table=$(awk -v n="$compared" -v f="$fills" -v b="$before" -v a="$after" -v g="$gap" -v r="$rms" -v m="$mean" \
    -v lo="$min" -v hi="$max" 'BEGIN { printf "%d %d %d %d %d %f %.3f %.3f %.3f", n, f, b, a, g, r, m, lo, hi }')
  [ "$from_report" = "$from_table" ] || fail "$product: report gives $from_report, table $from_table"
  # A product without bias agrees with its orbit to a fraction of a millimetre;
  # the biased one is 1 cm too high.
  case "$name" in
    ALT_2024-03-02_A.nc) awk -v m="$mean" 'BEGIN { exit !(m > -10.1 && m < -9.9) }' || fail "$product: mean $mean" ;;
    *) awk -v m="$mean" -v sd="$sd" 'BEGIN { exit !(m > -0.1 && m < 0.1 && sd > 0 && sd < 0.1) }' ||
      fail "$product: mean $mean, standard deviation $sd" ;;
  esac
done

# The gathering alone gives the same table again.
cp "$out/summary.tsv" first.tsv
bash "$script" --gather "$out"
cmp -s first.tsv "$out/summary.tsv" || fail "--gather gives another table"
echo "check-archive: all checks passed"
