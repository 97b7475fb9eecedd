#!/usr/bin/env bash
# Runs quelmar under valgrind's memcheck: the demo run on a short generated
# sample (600 product epochs), a product refused for a missing attribute
# (exit status 2), an orbit file refused for a line that is not a record
# (exit status 1), and a .Z-compressed SP3 orbit read and a gzip one cut
# short. Each must end with its own status and valgrind must find no error
# and no leak (definite, indirect or possible). Valgrind's own
# error status is 99, so that it cannot be mistaken for the tool's.
#   bash scripts/valgrind-check.sh BUILD_DIR
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: bash scripts/valgrind-check.sh BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$build/src/samplegen/quelmar-samplegen" --orbit orbit.pos --product product.nc \
  --orbit-duration 3600 --product-start 1200 --product-duration 600 >/dev/null
grep -v 'altitude:_FillValue' "$root/tests/fixtures/product/product.cdl" >no_fill.cdl
ncgen -4 -o no_fill.nc no_fill.cdl
{ echo "# not a record"; cat orbit.pos; } >header.pos
# An SP3 orbit through libarchive's compress filter (its epochs are not the
# product's: every epoch is reported outside the orbit, so the run ends with
# status 3, nothing compared), and one cut short.
compress -c "$root/tests/fixtures/sp3/ja2_tai_4h.sp3" >orbit.sp3.Z
gzip -c "$root/tests/fixtures/sp3/ja2_tai_4h.sp3" | head -c 3000 >cut.sp3.gz

# What runs, said before it starts: a memcheck run takes a while and the
# user should know what it checks.
valgrind_options=(--quiet --error-exitcode=99 --suppressions="$root/scripts/valgrind.supp" --leak-check=full --errors-for-leak-kinds=definite,indirect,possible
  --track-origins=yes)
echo "valgrind-check: memcheck of $build/quelmar on six runs in $work, each with"
echo "valgrind-check:   valgrind ${valgrind_options[*]} --log-file=NAME.valgrind quelmar ARGUMENTS"

failed=0
check() {  # name, expected status, quelmar arguments...
  local name=$1 expected=$2
  shift 2
  local status=0
  echo "valgrind-check: $name: quelmar $* (expects exit status $expected)"
  valgrind "${valgrind_options[@]}" --log-file="$name.valgrind" "$build/quelmar" "$@" >"$name.out" 2>"$name.err" ||
    status=$?
  if [ "$status" -ne "$expected" ] || [ -s "$name.valgrind" ]; then
    echo "valgrind-check: $name: exit status $status, expected $expected" >&2
    cat "$name.valgrind" "$name.err" >&2
    failed=1
  else
    echo "valgrind-check: $name: clean, exit status $status"
  fi
}

check demo 0 -posvek orbit.pos -netcdf product.nc                  # 600 product epochs in one hour of orbit
check missing_attribute 2 -posvek orbit.pos -netcdf no_fill.nc     # the product lacks altitude:_FillValue
check invalid_orbit 1 -posvek header.pos -netcdf product.nc        # the orbit's first line is no record
check sp3_compress 3 -sp3 orbit.sp3.Z -netcdf product.nc           # the orbit as a compress-compressed SP3 file (nothing compared)
check sp3_cut_gzip 1 -sp3 cut.sp3.gz -netcdf product.nc            # an SP3 file whose gzip stream is cut short
check diffs 0 -posvek orbit.pos -netcdf product.nc -diffs d.nc    # the -diffs file: chunks made on the threads, written through HDF5
exit $failed
