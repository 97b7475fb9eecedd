#!/usr/bin/env bash
# quelmar-samplegen writes every product layout at 1 Hz and 20 Hz (and along
# a real orbit of 1997), and
# quelmar reads each one to the report of the grouped product of the same
# epochs, byte for byte; the Jason 20 Hz positions have no ssha, so there the
# ssha columns hold the missing value. The 20 Hz products hold 1 Hz positions
# too (every 20th epoch), read alike in every layout. A product of 20 Hz
# positions alone, read at the default 1 Hz, says how to read it.
# Usage: sample_layouts_test.sh QUELMAR SAMPLEGEN NCDUMP NCGEN
set -euo pipefail
quelmar=$(realpath "$1")
samplegen=$(realpath "$2")
ncdump=$3
ncgen=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

missing=9999999999.000000
failures=0
for rate in 1 20; do
  for layout in grouped sentinel3 jason; do
    "$samplegen" --layout "$layout" --rate "$rate" --orbit-duration 3600 --product-duration 300 \
      --orbit orbit.pos --product "$layout.nc" > /dev/null
    "$quelmar" -posvek orbit.pos -netcdf "$layout.nc" -rate "$rate" -summary "$layout.json" \
      > "$layout.txt" 2> "$layout.err"
    [ "$rate" = 1 ] || "$quelmar" -posvek orbit.pos -netcdf "$layout.nc" > "$layout.1hz.txt" 2> "$layout.1hz.err"
  done
  if [ "$rate" = 20 ]; then
    for layout in grouped sentinel3 jason; do
      if [ "$(grep -c '^ ' "$layout.1hz.txt")" != 300 ] || [ -s "$layout.1hz.err" ] ||
        ! cmp -s grouped.1hz.txt "$layout.1hz.txt"; then
        echo "FAIL: the 1 Hz positions of the 20 Hz $layout product: $(head -2 "$layout.1hz.err")" >&2
        failures=$((failures + 1))
      fi
    done
  fi
  for layout in sentinel3 jason; do
    expected=grouped.txt
    if [ "$layout" = jason ] && [ "$rate" = 20 ]; then
      # The grouped rows with the ssha and its correction missing.
      awk -v m="$missing" 'NF == 11 { $0 = sprintf("%s  %12s  %12s", substr($0, 1, 130), m, m) } { print }' \
        grouped.txt > expected.txt
      expected=expected.txt
    fi
    if ! cmp -s "$expected" "$layout.txt" || [ -s "$layout.err" ]; then
      echo "FAIL: $layout at $rate Hz differs from the grouped product" >&2
      diff "$expected" "$layout.txt" | head -5 >&2 || true
      failures=$((failures + 1))
    fi
    grep -q "\"layout\": \"$layout\"" "$layout.json" || { echo "FAIL: $layout.json" >&2; failures=$((failures + 1)); }
  done
done

# Along a real orbit of 1997, when TAI - UTC was 31 s, the UTC layouts too
# give the grouped product's report: the generator's leap seconds and
# quelmar's agree before 1999 as after.
topex="$(dirname "$0")/../fixtures/sp3/topex_tai_20min.sp3"
for layout in grouped sentinel3 jason; do
  "$samplegen" --sp3 "$topex" --layout "$layout" --rate 1 --product-start 60 --product-duration 600 \
    --product "topex_$layout.nc" > /dev/null
  "$quelmar" -sp3 "$topex" -netcdf "topex_$layout.nc" > "topex_$layout.txt" 2> "topex_$layout.err" || true
done
for layout in sentinel3 jason; do
  if ! cmp -s topex_grouped.txt "topex_$layout.txt" || [ -s "topex_$layout.err" ]; then
    echo "FAIL: $layout along the 1997 orbit differs from the grouped product" >&2
    diff topex_grouped.txt "topex_$layout.txt" | head -5 >&2 || true
    head -3 "topex_$layout.err" >&2
    failures=$((failures + 1))
  fi
done

# A grouped product of 20 Hz positions alone (grouped.nc at 20 Hz above, less its
# group data_01), read at the default rate, tells how to read it.
"$ncdump" grouped.nc | awk '/^group: data_01 \{/ { skip = 1 } !skip { print } /\} \/\/ group data_01$/ { skip = 0 }' \
  > only_20hz.cdl
"$ncgen" -4 -o only_20hz.nc only_20hz.cdl
status=0
"$quelmar" -posvek orbit.pos -netcdf only_20hz.nc > /dev/null 2> default_rate.err || status=$?
cat > expected.err <<'EOF'
ERROR: The product has no 1 Hz positions: no group data_01 (grouped layout); -rate 20 reads its 20 Hz positions
ERROR: quelmar could not process only_20hz.nc
EOF
if [ "$status" != 2 ] || ! cmp -s expected.err default_rate.err; then
  echo "FAIL: the 20 Hz grouped product read at 1 Hz: status $status" >&2
  diff expected.err default_rate.err >&2 || true
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
