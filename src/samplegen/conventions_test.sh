#!/usr/bin/env bash
# quelmar-samplegen's cryosat layout and the conventions of real products:
# the header of a small product per combination (ncdump -h, non-ASCII bytes
# shown by cat -v) against its expected CDL; every "no leap second"
# spelling; the cryosat positions decoded against those of the grouped
# product of the same epochs, on the synthetic and on a real orbit; and the
# combinations refused, with their message and status 1.
#   bash conventions_test.sh GENERATOR NCDUMP EXPECTED_DIR FIXTURES_DIR WORK_DIR
set -uo pipefail
generator=$(realpath "$1")
ncdump=$2
expected_dir=$(realpath "$3")
fixtures=$(realpath "$4")
work=$5
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Thirty 20 Hz epochs (two 1 Hz rows) 100 s into a ten-minute synthetic orbit.
small=(--orbit-duration 600 --product-start 100 --product-duration 1.5 --orbit o.pos)

# Header cases: name (of the product and of its expected CDL) | options.
headers=(
  "cryosat_l2i|--layout cryosat --rate 20"
  "cryosat_l1b|--layout cryosat --rate 20 --no-ssha --string-attributes"
  "hy2b|--layout jason --rate 20 --tai-utc-sign negative --no-ellipsoid --no-ssha --mission-attribute Mission_Name --nul-padded-text"
  "grouped_bare|--layout grouped --no-ssha --no-ellipsoid --mission-attribute mission_name"
)
for entry in "${headers[@]}"; do
  IFS='|' read -r name options <<< "$entry"
  read -ra options <<< "$options"
  "$generator" "${small[@]}" "${options[@]}" --product "$name.nc" > /dev/null 2> err.txt ||
    { fail "$name: generator: $(<err.txt)"; continue; }
  "$ncdump" -h "$name.nc" | cat -v > "$name.cdl"
  diff -u "$expected_dir/$name.cdl" "$name.cdl" > diff.txt || fail "$name: header differs:"$'\n'"$(<diff.txt)"
done

# Each spelling of "no leap second" in the jason layout's time:leap_second.
spellings=(
  "space|0000-00-00 00:00:00"
  "T|0000-00-00T00:00:00"
  "underscore|0000-00-00_00:00:00"
  "fraction|0000-00-00T00:00:00.000000"
)
for entry in "${spellings[@]}"; do
  IFS='|' read -r spelling text <<< "$entry"
  "$generator" "${small[@]}" --layout jason --no-leap-second "$spelling" --product leap.nc > /dev/null
  line=$("$ncdump" -h leap.nc | grep 'time:leap_second')
  [ "$line" = $'\t\ttime:leap_second = "'"$text"'" ;' ] || fail "--no-leap-second $spelling: $line"
done

# The values of variable $2 of product $1 (a name, or a path in its groups),
# decoded with its scale_factor and add_offset, one a line; longitudes ($3 =
# lon) brought to [-180, 180).
decoded() {
  "$ncdump" -v "$2" "$1" | awk -v var="${2##*/}" -v wrap="${3:-}" '
    $1 == var":scale_factor" { scale = $3 }
    $1 == var":add_offset" { offset = $3 }
    $1 == "data:" { data = 1 }
    data && $1 == var && $2 == "=" { values = 1 }
    values {
      last = /;/
      gsub(/[=;,]/, " ")
      for (i = 1; i <= NF; i++) if ($i ~ /^-?[0-9.e+]+$/) {
        v = (scale == "" ? $i : $i * scale + offset)
        if (wrap == "lon" && v >= 180) v -= 360
        printf "%.9f\n", v
      }
      if (last) values = 0
    }'
}

# Decoded values of products $1 and $2 (variables $3 and $4, wrap $6) agree
# within $5.
agree() {
  local bad
  bad=$(paste <(decoded "$1" "$3" "${6:-}") <(decoded "$2" "$4" "${6:-}") | awk -v tol="$5" '
    { n++; d = $1 - $2; if (NF != 2 || d < -tol || d > tol) { print "row " n ": " $0; exit } }
    END { if (n == 0) print "no values" }')
  [ -z "$bad" ] || fail "$1 $3 against $2 $4: $bad"
}

# The cryosat positions are the grouped product's, to the two packings
# (grouped synthetic: 1e-6 deg, 0.1 mm; along a real orbit finer; cryosat
# 1e-7 deg, 1 mm); epochs the same TAI ones; time_cor_01 every 20th of
# them, one second apart.
orbits=(
  "synthetic|${small[*]} --rate 20|0.00000055|0.00055"
  "sp3|--sp3 $fixtures/sp3/ja2_tai_20min.sp3 --product-start 300 --product-duration 3 --rate 20|0.00000015|0.00055"
)
for entry in "${orbits[@]}"; do
  IFS='|' read -r orbit options degrees metres <<< "$entry"
  read -ra options <<< "$options"
  "$generator" "${options[@]}" --layout cryosat --product cs.nc > /dev/null 2> err.txt || fail "$orbit: $(<err.txt)"
  "$generator" "${options[@]}" --layout grouped --product gr.nc > /dev/null 2> err.txt || fail "$orbit: $(<err.txt)"
  agree cs.nc gr.nc time_20_ku /data_20/time_tai 0
  agree cs.nc gr.nc lat_20_ku /data_20/latitude "$degrees"
  agree cs.nc gr.nc lon_20_ku /data_20/longitude "$degrees" lon
  agree cs.nc gr.nc alt_20_ku /data_20/altitude "$metres"
  every_second=$(decoded gr.nc /data_20/time_tai | awk 'NR % 20 == 1')
  [ "$(decoded cs.nc time_cor_01)" = "$every_second" ] || fail "$orbit: time_cor_01: $(decoded cs.nc time_cor_01)"
  [ "$(decoded cs.nc lon_20_ku | awk '$1 < -180 || $1 >= 180')" = "" ] || fail "$orbit: cryosat longitudes beyond -180..180"
done

# Refused: options | standard error (\n between lines).
errors=(
  "--layout cryosat|quelmar-samplegen: --layout cryosat holds 20 Hz epochs only: give --rate 20"
  "--layout cryosat --rate 20 --longitudes 0..360|quelmar-samplegen: --layout cryosat stores longitudes in -180..180 only"
  "--layout sentinel3 --tai-utc-sign negative|quelmar-samplegen: --tai-utc-sign applies only to the layouts that state TAI - UTC (jason)"
  "--layout cryosat --rate 20 --no-leap-second T|quelmar-samplegen: --no-leap-second applies only to the layouts that state TAI - UTC (jason)"
  "--layout jason --string-attributes|quelmar-samplegen: --string-attributes applies only to the netCDF-4 layouts (grouped, sentinel3, cryosat)"
  "--string-attributes --nul-padded-text|quelmar-samplegen: give --string-attributes or --nul-padded-text, not both"
  "--layout jason --tai-utc-sign minus|quelmar-samplegen: bad value 'minus' for --tai-utc-sign (one of positive, negative)"
  "--layout jason --no-leap-second none|quelmar-samplegen: bad value 'none' for --no-leap-second (one of space, T, underscore, fraction)"
)
for entry in "${errors[@]}"; do
  IFS='|' read -r options expected <<< "$entry"
  read -ra options <<< "$options"
  rm -f refused.nc
  status=0
  "$generator" "${small[@]}" "${options[@]}" --product refused.nc > /dev/null 2> err.txt || status=$?
  [ "$status" -eq 1 ] || fail "${options[*]}: status $status"
  [ "$(<err.txt)" = "$(printf '%b' "$expected\nTry 'quelmar-samplegen --help'.")" ] || fail "${options[*]}: stderr: $(<err.txt)"
  [ -e refused.nc ] && fail "${options[*]}: a product was written"
done

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "all convention checks passed"
