#!/usr/bin/env bash
# The archive script end to end: scripts/check-archive.sh on generated
# products of a few days, in folders whose names hold spaces:
#   - products named by their day (compressed and plain orbits and products,
#     epochs outside the orbit, an orbit hole, a bias) and by their start and
#     stop times (across midnight, and near it on either side, with the day
#     files plain and compress-compressed and repeating the midnight record);
#   - a product that compares nothing, and products that fail: no orbit, no
#     netCDF file, no date, no calendar date.
# Checks the exit status, the job log, the table (every product, its counts,
# its status and note) and every figure against the product's own report;
# then the program checks before the start, the gathering with a list of
# products, and with a stand-in for quelmar, the options the script passes
# (SP3 days, several days, -threads 1).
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
# Named for 2024-03-01, but of another day: every epoch lies after that orbit.
generate 2024-03-07 scratch.pos "$products/ALT_2024-03-01_C.nc" --product-duration 30
echo "not a netCDF file" > "$products/ALT_2024-03-01_D.nc"
cp "$products/ALT_2024-03-01_A.nc" "$products/undated.nc"
cp "$products/ALT_2024-03-01_A.nc" "$products/ALT_2024-02-30_A.nc"
echo "not a product" > "$products/notes.txt"

# 26 hours of orbit from 2024-03-05 split into its two day files, each with
# the midnight record; the second compress-compressed. Products across
# midnight, ending 1 s before it, and starting 5 s after it.
long() {  # product name, generator options...
  local name=$1
  shift
  "$generator" --date 2024-03-05 --orbit-duration 93600 --orbit long.pos --product "$products/$name" "$@" > /dev/null
}
long MIS_2_20240305T235500_20240306T000500_0001.nc --product-start 86100 --product-duration 600
long MIS_2_20240305T235000_20240305T235959_0001.nc --product-start 85800 --product-duration 200
long MIS_2_20240306T000005_20240306T000500_0001.nc --product-start 86405 --product-duration 295
awk '$1 == "2024-03-05" || $2 == "00:00:00.000000"' long.pos | head -n 8641 > "$orbits/2024-03-05.pos"
awk '$1 == "2024-03-06"' long.pos > "$orbits/2024-03-06.pos"
[ "$(tail -n 1 "$orbits/2024-03-05.pos")" = "$(head -n 1 "$orbits/2024-03-06.pos")" ] ||
  fail "the day files do not share the midnight record"
if command -v compress > /dev/null; then
  compress "$orbits/2024-03-06.pos"
  day2=2024-03-06.pos.Z
else
  echo "compress (Debian ncompress) is missing: the second day is gzip-compressed instead"
  gzip "$orbits/2024-03-06.pos"
  day2=2024-03-06.pos.gz
fi

status=0
bash "$script" "$products" "$orbits" "$out" --jobs 2 > run.out 2> run.err || status=$?
[ "$status" -eq 1 ] || fail "exit status $status, expected 1 (products failed): $(cat run.err)"

# One job per product; those that failed have their exit status in the job log
# (a product that compared nothing, status 3 in its row, was checked: its job ended well).
jobs=$(awk 'NR > 1' "$out/joblog.tsv" | wc -l)
[ "$jobs" -eq 12 ] || fail "$jobs jobs, expected 12"
failed=$(awk -F '\t' 'NR > 1 && $7 != 0 { print $7 }' "$out/joblog.tsv" | sort | tr '\n' ' ')
[ "$failed" = "1 1 1 2 " ] || fail "exit statuses of the failed jobs: $failed"

# The table: every product, with its orbit, exit status, result and counts
# (epochs, compared, skipped before, after, gap, interpolation, altitude,
# warnings latitude, longitude, altitude).
T=$'\t'
expected="product	orbit	status	result	epochs	compared	skipped_before	skipped_after	skipped_gap	skipped_interpolation	skipped_altitude	latitude_warnings	longitude_warnings	altitude_warnings
ALT_2024-02-30_A.nc		1	failed										
ALT_2024-03-01_A.nc	2024-03-01.pos	0	ok	60	60	0	0	0	0	0	0	0	0
ALT_2024-03-01_B.nc.gz	2024-03-01.pos	0	ok	64	60	2	2	0	0	0	0	0	0
ALT_2024-03-01_C.nc	2024-03-01.pos	3	nothing compared	30	0	0	30	0	0	0	0	0	0
ALT_2024-03-01_D.nc	2024-03-01.pos	2	failed										
ALT_2024-03-02_A.nc	2024-03-02.pos.gz	0	ok	60	60	0	0	0	0	0	0	0	0
ALT_2024-03-03_A.nc	2024-03-03.pos	0	ok	600	231	0	0	369	0	0	0	0	0
ALT_2024-03-04_A.nc		1	failed										
MIS_2_20240305T235000_20240305T235959_0001.nc	2024-03-05.pos+$day2	0	ok	200	200	0	0	0	0	0	0	0	0
MIS_2_20240305T235500_20240306T000500_0001.nc	2024-03-05.pos+$day2	0	ok	600	600	0	0	0	0	0	0	0	0
MIS_2_20240306T000005_20240306T000500_0001.nc	2024-03-05.pos+$day2	0	ok	295	295	0	0	0	0	0	0	0	0
undated.nc		1	failed										"
counts=$(cut -f 1-14 "$out/summary.tsv")
[ "$counts" = "$expected" ] || fail "table:
$counts
expected:
$expected"

# The notes: the first error line of each failed product, which its errors file holds.
note() { awk -F '\t' -v p="$1" '$1 == p { print $21 }' "$out/summary.tsv"; }
declare -A notes=(
  [ALT_2024-02-30_A.nc]="ERROR: The date in the name of $work/$products/ALT_2024-02-30_A.nc is no calendar date: 2024-02-30"
  [ALT_2024-03-04_A.nc]="ERROR: No orbit for 2024-03-04 in $work/$orbits (none of 2024-03-04.pos, .pos.gz, .pos.Z, .sp3, .sp3.gz, .sp3.Z)"
  [undated.nc]="ERROR: No date in the name of $work/$products/undated.nc (YYYY-MM-DD, or start and stop as YYYYMMDDTHHMMSS_YYYYMMDDTHHMMSS)"
)
for product in "${!notes[@]}"; do
  [ "$(note "$product")" = "${notes[$product]}" ] || fail "$product: note $(note "$product")"
  [ "$(cat "$out/${product%.nc}.errors.txt")" = "${notes[$product]}" ] || fail "$product: errors file"
  [ ! -s "$out/${product%.nc}.summary.json" ] && [ ! -s "$out/${product%.nc}.report.txt" ] ||
    fail "$product: a report or summary"
done
note_d=$(note ALT_2024-03-01_D.nc)
[[ $note_d == "ERROR: "* ]] && [ "$note_d" = "$(grep -m 1 '^ERROR: ' "$out/ALT_2024-03-01_D.errors.txt")" ] ||
  fail "ALT_2024-03-01_D.nc: note $note_d"
# A run that compared nothing has no figures; its note is its first line of standard error, if any.
[ "$(grep '^ALT_2024-03-01_C' "$out/summary.tsv" | cut -f 16-20)" = "$T$T$T$T" ] || fail "figures of nothing compared"
[ "$(note ALT_2024-03-01_C.nc)" = "$(head -n 1 "$out/ALT_2024-03-01_C.errors.txt")" ] || fail "note of nothing compared"
for product in $(awk -F '\t' 'NR > 1 && $4 == "ok" { print $1 }' "$out/summary.tsv"); do
  [ -z "$(note "$product")" ] || fail "$product: note $(note "$product")"
done
# The joined orbit went with its run.
[ -z "$(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'MIS_2_*.orbit.*' 2> /dev/null)" ] || fail "a joined orbit was left behind"

# Every checked row against its report: the compared rows, the ssha fills,
# each kind of skip, the RMS line, and the mean, minimum and maximum of
# column 9 (m, printed to the micrometre; the table has mm to the micrometre,
# with no minus sign before 0.000).
awk -F '\t' 'NR > 1 && $4 == "ok"' "$out/summary.tsv" |
  while IFS=$'\t' read -r product orbit status result epochs compared before after gap interp altitude \
      lat lon alt fills mean sd rms min max note; do
  name=${product%.gz}
  report="$out/${name%.nc}.report.txt"
  for figure in "$mean" "$sd" "$rms" "$min" "$max"; do
    [[ $figure =~ ^-?[0-9]+\.[0-9]{3}$ ]] || fail "$product: figure $figure is not in mm to the micrometre"
  done
  from_report=$(awk '
    NF == 11 { n++; d = $9 * 1000; s += d; if (n == 1 || d < lo) lo = d; if (n == 1 || d > hi) hi = d
               if ($10 == "9999999999.000000") f++ }
    /before first time/ { b++ } /after last time/ { a++ } /Orbit gap/ { g++ }
    /RMS of orbit difference/ { rms = $(NF - 1) }
    END { printf "%d %d %d %d %d %.3f %.3f %.6f %.6f", n, f, b, a, g, lo, hi, rms, s / n }' "$report" |
    sed 's/-0\.000 /0.000 /g')
  read -r n f b a g lo hi report_rms report_mean <<< "$from_report"
  [ "$n $f $b $a $g $lo $hi" = "$compared $fills $before $after $gap $min $max" ] ||
    fail "$product: report gives $n $f $b $a $g $lo $hi, table $compared $fills $before $after $gap $min $max"
  # The mean and RMS of the table are those of the exact differences; the
  # report's rows are rounded to the micrometre, which moves them by less.
  awk -v m="$mean" -v r="$rms" -v rm="$report_mean" -v rr="$report_rms" \
    'BEGIN { exit !((m - rm) ^ 2 <= 0.0015 ^ 2 && (r - rr) ^ 2 <= 0.0015 ^ 2) }' ||
    fail "$product: mean $mean and RMS $rms in the table, $report_mean and $report_rms from the report"
  # A product without bias agrees with its orbit to a fraction of a millimetre;
  # the biased one is 1 cm too high.
  case "$name" in
    ALT_2024-03-02_A.nc) [ "$mean" = "-10.000" ] || fail "$product: mean $mean" ;;
    *) awk -v m="$mean" -v sd="$sd" 'BEGIN { exit !(m > -0.1 && m < 0.1 && sd > 0 && sd < 0.1) }' ||
      fail "$product: mean $mean, standard deviation $sd" ;;
  esac
done

# The gathering alone gives the same table again; with a list, a product of
# the list that has no row is listed as not run, and the status says so.
cp "$out/summary.tsv" first.tsv
status=0
bash "$script" --gather "$out" || status=$?
[ "$status" -eq 1 ] || fail "--gather: exit status $status, expected 1"
cmp -s first.tsv "$out/summary.tsv" || fail "--gather gives another table"
gathered=gathered
mkdir "$gathered"
cp "$out/ALT_2024-03-01_A.row.tsv" "$out/ALT_2024-03-01_C.row.tsv" "$gathered/"
printf '%s\n' "/x/ALT_2024-03-01_A.nc" "/x/ALT_2024-03-01_C.nc" > list.txt
bash "$script" --gather "$gathered" list.txt || fail "--gather of an ok and a nothing-compared product fails"
printf '%s\n' "/x/ALT_2024-03-01_A.nc" "/x/Z_2024-03-09.nc.gz" > list.txt
status=0
bash "$script" --gather "$gathered" list.txt || status=$?
[ "$status" -eq 1 ] || fail "--gather with a product not run: exit status $status, expected 1"
[ "$(tail -n 1 "$gathered/summary.tsv")" = "Z_2024-03-09.nc.gz			not run$T$T$T$T$T$T$T$T$T$T$T$T$T$T$T$T$T" ] ||
  fail "the row of a product not run: $(tail -n 1 "$gathered/summary.tsv" | cat -A)"

# Before the start, the program must run: a clear message, status 2, nothing
# done. First as a new user meets it: no QUELMAR, and no quelmar on the PATH
# (which holds only the tools the script needs before that check).
mkdir tools
for tool in basename dirname jq parallel; do ln -s "$(command -v "$tool")" "tools/$tool"; done
status=0
env -u QUELMAR PATH="$work/tools" "$BASH" "$script" "$products" "$orbits" never > never.out 2> never.err || status=$?
[ "$status" -eq 2 ] && [ ! -s never.out ] && [ ! -e never ] &&
  [ "$(cat never.err)" = "ERROR: Cannot find quelmar on the PATH: install it, or set QUELMAR to the program's path" ] ||
  fail "without quelmar: status $status, standard error: $(cat never.err)"
cases=(
  "no-such-quelmar|ERROR: Cannot find no-such-quelmar on the PATH: install it, or set QUELMAR to the program's path"
  "$work/missing/quelmar|ERROR: Cannot run $work/missing/quelmar (from QUELMAR): no such executable file"
  "false|ERROR: false does not run (exit status 1)"
)
for case in "${cases[@]}"; do
  program=${case%%|*}
  status=0
  QUELMAR=$program bash "$script" "$products" "$orbits" never > never.out 2> never.err || status=$?
  [ "$status" -eq 2 ] && [ ! -s never.out ] && [ "$(cat never.err)" = "${case#*|}" ] ||
    fail "QUELMAR=$program: status $status, standard error: $(cat never.err)"
  [ ! -e never ] || fail "QUELMAR=$program: the output folder was made"
done

# The options passed, with a stand-in for quelmar that writes its arguments
# as its report and a summary of one compared epoch: an SP3 day, a pos_vek
# day before an SP3 one, an SP3 file of the two days a product spans (whose
# second day has no file of its own), and spans whose days do not join.
cat > stand-in <<'EOF'
#!/bin/bash
printf '%s\n' "$@"
while [ $# -gt 0 ]; do
  [ "$1" = -summary ] && echo '{"epochs": {"product": 1, "compared": 1}}' > "$2"
  shift
done
EOF
chmod +x stand-in
mkdir sp3 options
touch sp3/2024-04-01.sp3.gz sp3/2024-04-02.sp3 sp3/2024-04-03.sp3.Z sp3/2024-04-03_2024-04-04.sp3.Z \
  sp3/2024-04-05.pos sp3/2024-04-05.sp3 sp3/2024-04-06.pos sp3/2024-04-07.sp3
cases=(
  "ALT_2024-04-01.nc|-sp3 sp3/2024-04-01.sp3.gz|"
  "ALT_2024-04-05.nc|-posvek sp3/2024-04-05.pos|"
  "S_20240403T230000_20240404T010000_.nc|-sp3 sp3/2024-04-03_2024-04-04.sp3.Z|"
  "S_20240401T230000_20240402T010000_.nc|-sp3 sp3/2024-04-01.sp3.gz|orbit of 2024-04-01 only: SP3 days are not joined"
  "S_20240406T230000_20240407T010000_.nc|-posvek sp3/2024-04-06.pos|orbit of 2024-04-06 only: SP3 days are not joined"
)
for case in "${cases[@]}"; do
  IFS='|' read -r product orbit note <<< "$case"
  QUELMAR=$work/stand-in bash "$script" --one "sp3 products/$product" sp3 options || fail "$product: --one failed"
  name=${product%.nc}
  [ "$(cat "options/$name.report.txt")" = "$(printf '%s\n' ${orbit} -netcdf "sp3 products/$product" \
    -summary "options/$name.summary.json" -threads 1)" ] || fail "$product: arguments $(cat "options/$name.report.txt")"
  [ "$(cut -f 2,4,21 "options/$name.row.tsv")" = "${orbit#* sp3/}${T}ok$T$note" ] ||
    fail "$product: row $(cat "options/$name.row.tsv")"
done
# A check run again into the same folder by a quelmar that fails before its
# summary: the row is that of the failure, with none of the earlier figures.
printf '#!/bin/bash\necho "ERROR: stand-in failure" >&2\nexit 1\n' > failing-stand-in
chmod +x failing-stand-in
QUELMAR=$work/failing-stand-in bash "$script" --one "sp3 products/ALT_2024-04-01.nc" sp3 options &&
  fail "a failed run's --one ended with status 0"
[ "$(cut -f 3-6,21 options/ALT_2024-04-01.row.tsv)" = "1${T}failed$T$T${T}ERROR: stand-in failure" ] ||
  fail "rerun: row $(cat options/ALT_2024-04-01.row.tsv)"
echo "check-archive: all checks passed"
