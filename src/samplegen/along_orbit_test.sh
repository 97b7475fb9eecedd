#!/usr/bin/env bash
# quelmar-samplegen along a real orbit (--sp3, --eof, --doris, --oem): quelmar run on the
# orbit and the product made along it differs by the product's packing only
# (every row, and the RMS), in every layout; each fault injected comes back
# in quelmar's output; bad inputs stop the generator with a message naming
# the file and status 1, writing nothing.
#   bash along_orbit_test.sh QUELMAR GENERATOR FIXTURES_DIR WORK_DIR
set -uo pipefail
quelmar=$(realpath "$1")
generator=$(realpath "$2")
fixtures=$(realpath "$3")
work=$4
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs the generator; its standard output (fixture paths shown relative to
# the fixtures folder), standard error and status go to gen_out, gen_err, gen_status.
generate() {
  gen_out=$("$generator" "$@" 2> err.txt)
  gen_status=$?
  gen_out=${gen_out//$fixtures\//}
  gen_err=$(<err.txt)
  gen_err=${gen_err//$fixtures\//}
}

# Checks the report `report.txt` of quelmar: every row's product latitude and
# longitude those of the orbit to the printed digit, every altitude
# difference (column 9, m) within `tolerance` of `expected` m, and the RMS
# (mm) within `rms_low`..`rms_high`.
check_rows() {  # case-name expected tolerance rms_low rms_high
  local bad
  bad=$(awk -v want="$2" -v tol="$3" '
    /^ +[0-9]+ / {
      rows++
      d = $9 - want
      if (d < -tol || d > tol || ($3 - $6) ^ 2 > 2.3e-12 || ($4 - $7) ^ 2 > 2.3e-12) { print; exit }
    }
    END { if (rows == 0) print "no rows" }' report.txt)
  [ -z "$bad" ] || fail "$1: a row beyond the packing: $bad"
  local rms
  rms=$(sed -n 's/^\*\*\* SUCCESS interpolating netCDF file\. RMS of orbit difference = \([0-9.]*\) mm!$/\1/p' report.txt)
  awk -v r="${rms:-x}" -v lo="$4" -v hi="$5" 'BEGIN { exit !(r != "x" && r >= lo && r <= hi) }' ||
    fail "$1: RMS '${rms}' mm outside $4..$5"
}

# Products along the fixtures, and quelmar's comparison with the same orbit.
# Altitudes are packed to 0.1 mm: rounding alone gives an RMS of
# 0.1 mm / sqrt(12) = 0.029 mm and at most 0.05 mm in a row.
#   name | generator options | quelmar orbit options | generator's standard output (\n between lines)
cases=(
  "sp3 1 Hz|--sp3 $fixtures/sp3/ja2_tai_20min.sp3 --product p.nc|-sp3 $fixtures/sp3/ja2_tai_20min.sp3|*** SUCCESS reading SP3 file. 20 records\nquelmar-samplegen: 1141 product epochs in p.nc, along sp3/ja2_tai_20min.sp3"
  "sp3 --sat, jason 20 Hz|--sp3 $fixtures/sp3/ja2_tai_4h.sp3 --sat L27 --layout jason --rate 20 --product-start 3600 --product-duration 600 --product p.nc|-sp3 $fixtures/sp3/ja2_tai_4h.sp3 -sat L27|*** SUCCESS reading SP3 file. 240 records\nquelmar-samplegen: 12000 product epochs in p.nc, along sp3/ja2_tai_4h.sp3"
  "sp3 at records, signed longitudes|--sp3 $fixtures/sp3/s3a_tai_20min.sp3 --at-records 30 --product-duration 1000 --longitudes -180..180 --layout grouped --product p.nc|-sp3 $fixtures/sp3/s3a_tai_20min.sp3|*** SUCCESS reading SP3 file. 20 records\nquelmar-samplegen: 17 product epochs in p.nc, along sp3/s3a_tai_20min.sp3"
  "sp3 at records moved past the last one|--sp3 $fixtures/sp3/ja2_tai_20min.sp3 --at-records 30 --product p.nc|-sp3 $fixtures/sp3/ja2_tai_20min.sp3|*** SUCCESS reading SP3 file. 20 records\nquelmar-samplegen: 19 product epochs in p.nc, along sp3/ja2_tai_20min.sp3"
  "eof sentinel3 20 Hz|--eof $fixtures/eof/s1a_resorb_10min.EOF --layout sentinel3 --rate 20 --product p.nc|-eof $fixtures/eof/s1a_resorb_10min.EOF|*** SUCCESS reading EOF file. 60 records\nquelmar-samplegen: 11801 product epochs in p.nc, along eof/s1a_resorb_10min.EOF"
  "doris cnes bulletin, jason 1 Hz|--doris $fixtures/doris/ja2_por_12.txt --doris-time tai --layout jason --product p.nc|-doris $fixtures/doris/ja2_por_12.txt -doris-time tai|*** SUCCESS reading DORIS file. 12 records\nquelmar-samplegen: 661 product epochs in p.nc, along doris/ja2_por_12.txt"
  "eof every second record|--eof $fixtures/eof/s1a_resorb_10min.EOF --at-records 0 --record-step 2 --product-start 10 --product p.nc --orbit o.pos|-posvek o.pos|*** SUCCESS reading EOF file. 60 records\nquelmar-samplegen: 60 orbit records in o.pos, 30 product epochs in p.nc, along eof/s1a_resorb_10min.EOF"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name options orbit expected <<< "$entry"
  read -ra options <<< "$options"
  read -ra orbit <<< "$orbit"
  generate "${options[@]}"
  [ "$gen_status" -eq 0 ] && [ -z "$gen_err" ] || { fail "$name: status $gen_status, stderr: $gen_err"; continue; }
  [ "$gen_out" = "$(printf '%b' "$expected")" ] || fail "$name: generator wrote: $gen_out"
  "$quelmar" "${orbit[@]}" -netcdf p.nc > report.txt 2> err.txt || fail "$name: quelmar ended with status $?"
  [ -s err.txt ] && fail "$name: quelmar wrote to standard error: $(head -3 err.txt)"
  grep -q WARNING report.txt && fail "$name: warnings in the report: $(grep -m 3 WARNING report.txt)"
  check_rows "$name" 0 0.00006 0.02 0.035
done

# The pos_vek copy of the orbit holds the records as read: the product along
# it is the one along the EOF file, read as pos_vek.
"$quelmar" -eof "$fixtures/eof/s1a_resorb_10min.EOF" -netcdf p.nc > eof_report.txt 2>&1
"$quelmar" -posvek o.pos -netcdf p.nc > posvek_report.txt 2>&1
diff <(grep '^ ' eof_report.txt) <(grep '^ ' posvek_report.txt) > /dev/null ||
  fail "the pos_vek copy of the EOF orbit gives other rows than the EOF file"

# Epochs with a fraction of a second (the Jason-2 excerpt's moved by 0.25 s)
# keep it in the pos_vek copy, which then gives the SP3 file's rows.
sed 's/^\(\*  .*\) 0\.00000000$/\1 0.25000000/' "$fixtures/sp3/ja2_tai_20min.sp3" > fraction.sp3
generate --sp3 fraction.sp3 --orbit o.pos --product p.nc
[ "$(head -n 1 o.pos)" = "2008-08-30 20:59:41.250000 273401981 0.250000000 4568.999996000 -1248.011684000 -6092.098073000" ] ||
  fail "fractional epochs: the pos_vek copy begins: $(head -n 1 o.pos)"
"$quelmar" -sp3 fraction.sp3 -netcdf p.nc > sp3_report.txt 2>&1
"$quelmar" -posvek o.pos -netcdf p.nc > posvek_report.txt 2>&1
diff <(grep '^ ' sp3_report.txt) <(grep '^ ' posvek_report.txt) > /dev/null ||
  fail "the pos_vek copy of an orbit with fractional epochs gives other rows than the SP3 file"
grep -q '^     0    273445200.250000 ' sp3_report.txt || fail "fractional epochs: the product does not start at the first record"

# A hole in the orbit (the Jason-2 excerpt's positions at 21:08 to 21:10
# missing): the epochs whose interpolation reaches across it are left out,
# with a line saying so, and quelmar compares all the others.
awk '/^\*  / { m = $6 } /^PL27/ && m >= 8 && m <= 10 { $0 = "PL27      0.000000      0.000000      0.000000 999999.999999" } { print }' \
  "$fixtures/sp3/ja2_tai_20min.sp3" > hole.sp3
generate --sp3 hole.sp3 --product p.nc
[ "$gen_out" = "$(printf '*** SUCCESS reading SP3 file. 17 records\nquelmar-samplegen: 542 product epochs in p.nc, along hole.sp3')" ] ||
  fail "hole: generator wrote: $gen_out"
[ "$gen_err" = "quelmar-samplegen: 599 product epochs (241 to 839 s after the first record) left out: the orbit of hole.sp3 has a hole there" ] ||
  fail "hole: generator's stderr: $gen_err"
"$quelmar" -sp3 hole.sp3 -netcdf p.nc > report.txt 2>&1
grep -q WARNING report.txt && fail "hole: warnings in the report: $(grep -m 3 WARNING report.txt)"
check_rows hole 0 0.00006 0.02 0.035

# An OEM of two segments (a manoeuvre): the product epochs whose
# interpolation reaches across their boundary are left out as those at a
# hole, and quelmar, reading the segments as such, compares all the others.
generate --oem "$fixtures/oem/manoeuvre_itrf.oem" --product p.nc
[ "$gen_out" = "$(printf '*** SUCCESS reading OEM file. 20 records\nquelmar-samplegen: 721 product epochs in p.nc, along oem/manoeuvre_itrf.oem')" ] ||
  fail "oem: generator wrote: $gen_out"
[ "$gen_err" = "quelmar-samplegen: 420 product epochs (300 to 719 s after the first record) left out: the orbit of oem/manoeuvre_itrf.oem has a hole there" ] ||
  fail "oem: generator's stderr: $gen_err"
"$quelmar" -oem "$fixtures/oem/manoeuvre_itrf.oem" -netcdf p.nc > report.txt 2>&1
grep -q WARNING report.txt && fail "oem: warnings in the report: $(grep -m 3 WARNING report.txt)"
check_rows oem 0 0.00006 0.02 0.035

# Faults. A radial bias of 5 mm: every altitude difference 5 mm (orbit above
# the product), to the packing.
sp3=$fixtures/sp3/ja2_tai_4h.sp3
generate --sp3 "$sp3" --radial-bias-mm 5 --product p.nc
"$quelmar" -sp3 "$sp3" -netcdf p.nc > report.txt 2>&1
check_rows "radial bias" 0.005 0.00006 4.99 5.01
# Time tags 100 us late: quelmar's estimate of the time-tag bias is 100 us.
generate --sp3 "$sp3" --late-us 100 --product-start 1 --product p.nc
"$quelmar" -sp3 "$sp3" -netcdf p.nc -summary s.json > report.txt 2>&1
late=$(/usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["estimates"]["time_tag_bias_us"]["value"])' s.json)
awk -v v="$late" 'BEGIN { exit !(v > 99.9 && v < 100.1) }' || fail "time tags 100 us late estimated at $late us"
# The README's example, all else left to the defaults: at 20 Hz the product
# spans an hour of the four-hour orbit, and its first epoch, whose late
# position would lie before the orbit, is left out.
generate --sp3 "$sp3" --sat L27 --layout sentinel3 --rate 20 --late-us 100 --product p.nc
[ "$gen_status" -eq 0 ] && [ -z "$gen_err" ] || fail "README example: status $gen_status, stderr: $gen_err"
[ "$gen_out" = "$(printf '*** SUCCESS reading SP3 file. 240 records\nquelmar-samplegen: 71999 product epochs in p.nc, along sp3/ja2_tai_4h.sp3')" ] ||
  fail "README example: generator wrote: $gen_out"
"$quelmar" -sp3 "$sp3" -sat L27 -rate 20 -netcdf p.nc -summary s.json > report.txt 2>&1
late=$(/usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["estimates"]["time_tag_bias_us"]["value"])' s.json)
awk -v v="$late" 'BEGIN { exit !(v > 99.9 && v < 100.1) }' || fail "README example: 100 us late estimated at $late us"
grep -q '^     0    273445200.050000 ' report.txt || fail "README example: the product does not start one epoch after the first record"
# A gap in the orbit written: its records at 600 to 780 s left out, the
# product epochs whose 8-record window reaches across the hole (361 to
# 1019 s, 659 epochs) are reported in the gap.
generate --sp3 "$sp3" --orbit o.pos --gap-start 600 --gap-duration 200 --product-duration 3600 --product p.nc
[ "$gen_out" = "$(printf '*** SUCCESS reading SP3 file. 240 records\nquelmar-samplegen: 236 orbit records in o.pos, 3600 product epochs in p.nc, along sp3/ja2_tai_4h.sp3')" ] ||
  fail "gap: generator wrote: $gen_out"
"$quelmar" -posvek o.pos -netcdf p.nc > report.txt 2>&1
gaps=$(grep -c '^WARNING: Orbit gap at ttai' report.txt)
[ "$gaps" -eq 659 ] || fail "gap: $gaps epochs reported in the orbit gap"

# The Jason-3 prediction in the mean of J2000 (its H2 frame field 2), which
# names no frame of its own: the refusal names the frame.
sed '/^H2 /s/ 240 1 1 0 0 0 1$/ 240 1 1 2 0 0 1/' "$fixtures/cpf/jason3_2h.cne" > j2000.cne

# Bad inputs: a message naming the file (or the options), status 1, no product.
#   options | standard error (\n between lines)
errors=(
  "--sp3 missing.sp3|ERROR: Could not open file missing.sp3"
  "--eof missing.EOF|ERROR: Could not open file missing.EOF"
  "--oem $fixtures/oem/iss_cut.txt|quelmar-samplegen: File oem/iss_cut.txt gives its positions in the inertial frame EME2000, not in an Earth-fixed one"
  "--cpf j2000.cne|quelmar-samplegen: File j2000.cne gives its positions in the inertial frame EME2000, not in an Earth-fixed one"
  "--sp3 $fixtures/sp3/gps_three_sats.sp3 --sat L99|ERROR: Satellite L99 is not in file sp3/gps_three_sats.sp3, which holds L27 L39 G05"
  "--sp3 $fixtures/sp3/gps_three_sats.sp3 --sat L27|quelmar-samplegen: sp3/gps_three_sats.sp3 holds 4 records of the satellite; interpolating needs at least 8"
  "--sp3 $fixtures/sp3/ja2_tai_20min.sp3 --product-start 1000 --product-duration 500|quelmar-samplegen: the product span (1000 to 1500 s after the first record) must lie inside the orbit of sp3/ja2_tai_20min.sp3 (its records span 0 to 1140 s)"
  "--sp3 $fixtures/sp3/ja2_tai_20min.sp3 --at-records 61 --product-duration 1140|quelmar-samplegen: the product epoch 1141 s after the first record (its position taken at 1141 s) lies outside the orbit of sp3/ja2_tai_20min.sp3 (its records span 0 to 1140 s): give a shorter --product-duration"
  "--eof $fixtures/eof/s1a_resorb_10min.EOF --late-us 100 --product-start 0|quelmar-samplegen: the product epoch 0 s after the first record (its position taken at -0.000100016594 s) lies outside the orbit of eof/s1a_resorb_10min.EOF (its records span 0 to 590 s): give a later --product-start"
  "--sp3 hole.sp3 --product-start 400 --product-duration 100|quelmar-samplegen: 100 product epochs (400 to 499 s after the first record) left out: the orbit of hole.sp3 has a hole there\nquelmar-samplegen: every product epoch lies at a hole in the orbit of hole.sp3"
  "--sp3 $fixtures/sp3/ja2_tai_20min.sp3 --orbit o.pos --gap-start 1000 --gap-duration 140|quelmar-samplegen: the orbit gap must lie inside the orbit of sp3/ja2_tai_20min.sp3 (its records span 0 to 1140 s), keeping its first and last records"
  "--sp3 a.sp3 --eof b.EOF|quelmar-samplegen: give the orbit with --sp3 or with --eof, not both\nTry 'quelmar-samplegen --help'."
  "--eof b.EOF --sat L27|quelmar-samplegen: --sat chooses the satellite of an --sp3 or --oem orbit\nTry 'quelmar-samplegen --help'."
  "--eof b.EOF --doris-time tai|quelmar-samplegen: --doris-time gives the time scale of a --doris orbit\nTry 'quelmar-samplegen --help'."
  "--sp3 a.sp3 --orbit-duration 600|quelmar-samplegen: --orbit-duration applies only to the synthetic orbit, not along --sp3, --eof, --doris, --oem or --cpf\nTry 'quelmar-samplegen --help'."
  "--sp3 a.sp3 --gap-start 10 --gap-duration 20|quelmar-samplegen: along --sp3, --eof, --doris, --oem or --cpf the gap is left out of the orbit written with --orbit: give --orbit\nTry 'quelmar-samplegen --help'."
  "--sp3 a.sp3 --at-records 0 --rate 2|quelmar-samplegen: give the product epochs with --rate or with --at-records, not both\nTry 'quelmar-samplegen --help'."
  "--record-step 2|quelmar-samplegen: --record-step applies only along a real orbit (--sp3, --eof, --doris, --oem or --cpf)\nTry 'quelmar-samplegen --help'."
)
for entry in "${errors[@]}"; do
  IFS='|' read -r options expected <<< "$entry"
  read -ra options <<< "$options"
  rm -f p.nc
  generate "${options[@]}" --product p.nc
  [ "$gen_status" -eq 1 ] || fail "${options[*]}: status $gen_status"
  [ "$gen_err" = "$(printf '%b' "$expected")" ] || fail "${options[*]}: stderr: $gen_err"
  [ -e p.nc ] && fail "${options[*]}: a product was written"
done

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "all along-orbit checks passed"
