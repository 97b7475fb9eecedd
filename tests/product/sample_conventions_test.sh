#!/usr/bin/env bash
# The conventions of real products, each on a product quelmar-samplegen
# writes with it, read end to end:
# - a jason product with tai_utc_difference of the sign of UTC - TAI, each
#   spelling of "no leap second", NUL-padded text attributes, the mission
#   under another name, gives the report of the plain jason product byte for
#   byte, and the same summary but for its paths;
# - one without ssha gives that report with the ssha columns missing;
# - one without an ellipsoid is refused, naming -ellipsoid, and read with it;
# - a cryosat product (20 Hz alone, TAI epochs, no ellipsoid: the mission's
#   WGS84) is read at -rate 20, with its attributes as characters or as
#   strings, with or without ssha or the altitude's add_offset, and at the
#   default rate is told to use -rate 20.
# Usage: sample_conventions_test.sh QUELMAR SAMPLEGEN
set -euo pipefail
quelmar=$(realpath "$1")
samplegen=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

missing=9999999999.000000
failures=0
fail() {  # message
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}
# The product NAME.nc of the words after NAME, at RATE, along one orbit.
generate() {  # name rate samplegen-options...
  local name=$1 rate=$2
  shift 2
  "$samplegen" --rate "$rate" --orbit-duration 3600 --product-duration 120 --orbit orbit.pos \
    --product "$name.nc" "$@" > /dev/null
}
# quelmar on NAME.nc: NAME.txt, NAME.err, NAME.json, NAME.status.
check() {  # name quelmar-options...
  local name=$1 status=0
  shift
  "$quelmar" -posvek orbit.pos -netcdf "$name.nc" -summary "$name.json" "$@" > "$name.txt" 2> "$name.err" ||
    status=$?
  echo "$status" > "$name.status"
}
# The summary without its product paths, which name each file.
summary_body() {  # name
  grep -v -e '"product_file"' -e '"measurement_file"' "$1.json"
}
# The report of NAME.txt with the ssha and its correction missing, into NAME.no_ssha.txt.
without_ssha() {  # name
  awk -v m="$missing" 'NF == 11 { $0 = sprintf("%s  %12s  %12s", substr($0, 1, 130), m, m) } { print }' \
    "$1.txt" > "$1.no_ssha.txt"
}
same_run() {  # expected-name name what
  cmp -s "$1.txt" "$2.txt" || { fail "$3: its report differs"; diff "$1.txt" "$2.txt" | head -4 >&2 || true; }
  [ ! -s "$2.err" ] || fail "$3: it writes to stderr: $(head -c 300 "$2.err")"
  [ "$(cat "$2.status")" = 0 ] || fail "$3: status $(cat "$2.status")"
}
refused() {  # name expected-first-line what
  printf '%s\nERROR: quelmar could not process %s.nc\n' "$2" "$1" > "$1.expected.err"
  cmp -s "$1.expected.err" "$1.err" || { fail "$3: its refusal"; diff "$1.expected.err" "$1.err" >&2 || true; }
  [ "$(cat "$1.status")" = 2 ] || fail "$3: status $(cat "$1.status")"
}

for rate in 1 20; do
  generate plain "$rate" --layout jason
  check plain -rate "$rate"
  same_run plain plain "the plain jason product at $rate Hz"
  # Each convention that must change nothing of the run.
  while IFS='|' read -r name options; do
    # shellcheck disable=SC2086  # the options are words
    generate "$name" "$rate" --layout jason $options
    check "$name" -rate "$rate"
    same_run plain "$name" "$options at $rate Hz"
    diff <(summary_body plain) <(summary_body "$name") > /dev/null || fail "$options at $rate Hz: its summary differs"
  done <<'CASES'
negative|--tai-utc-sign negative
leap_t|--no-leap-second T
leap_underscore|--no-leap-second underscore
leap_fraction|--no-leap-second fraction
nul_padded|--nul-padded-text --tai-utc-sign negative --no-leap-second underscore
hy2b_mission|--mission-attribute Mission_Name --nul-padded-text
CASES

  generate no_ssha "$rate" --layout jason --no-ssha
  check no_ssha -rate "$rate"
  without_ssha plain
  same_run plain.no_ssha no_ssha "--no-ssha at $rate Hz"
  grep -q '"ssha": false' no_ssha.json || fail "--no-ssha at $rate Hz: the summary says it has ssha"

  generate no_ellipsoid "$rate" --layout jason --no-ellipsoid --nul-padded-text
  check no_ellipsoid -rate "$rate"
  refused no_ellipsoid "ERROR: The product states no reference ellipsoid (no global attribute ellipsoid_axis): give it with -ellipsoid NAME (wgs84, grs80, topex) or -ellipsoid A,INVF (semi-major axis in m, inverse flattening)" \
    "--no-ellipsoid at $rate Hz"
  check no_ellipsoid -rate "$rate" -ellipsoid wgs84
  same_run plain no_ellipsoid "--no-ellipsoid with -ellipsoid wgs84 at $rate Hz"
  grep -q '"source": "option"' no_ellipsoid.json || fail "--no-ellipsoid with -ellipsoid: the summary's source"
done

# CryoSat-2: 20 Hz alone, TAI epochs, the mission's WGS84.
generate cryosat 20 --layout cryosat
check cryosat -rate 20
[ "$(cat cryosat.status)" = 0 ] && [ ! -s cryosat.err ] || fail "cryosat: status $(cat cryosat.status): $(cat cryosat.err)"
for expected in '"layout": "cryosat"' '"time_scale": "TAI"' '"mission": "Cryosat"' '"ssha": true' \
                '"source": "mission default"' '"name": "wgs84"' '"compared": 2400'; do
  grep -q "$expected" cryosat.json || fail "cryosat: the summary lacks $expected"
done
rms=$(sed -n 's/.*RMS of orbit difference = \([0-9.]*\) mm!$/\1/p' cryosat.txt)
awk -v r="$rms" 'BEGIN { exit !(r != "" && r < 1.0) }' || fail "cryosat: RMS $rms mm, not below the packing's 1 mm"
generate cryosat_l1b 20 --layout cryosat --string-attributes --no-ssha
check cryosat_l1b -rate 20
without_ssha cryosat
same_run cryosat.no_ssha cryosat_l1b "cryosat with string attributes and no ssha"
# Level 2 files write no add_offset for the altitude: it is 0.
ncdump cryosat.nc | grep -v 'alt_20_ku:add_offset' > no_offset.cdl
ncgen -k nc4 -o no_offset.nc no_offset.cdl
check no_offset -rate 20
same_run cryosat no_offset "cryosat without the altitude's add_offset"
check cryosat
refused cryosat "ERROR: The product has no 1 Hz positions: the cryosat layout has none; -rate 20 reads its 20 Hz positions" \
  "cryosat at the default rate"
[ "$failures" -eq 0 ]
