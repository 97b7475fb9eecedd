#!/usr/bin/env bash
# The interpolation of real SP3 orbits checked through quelmar itself: for each
# SP3 file, keeps every second epoch (120 s between records for a 60 s file),
# writes a product of the left-out records (sp3_thin_product), runs
#   quelmar -sp3 THINNED.sp3 [-sat ID] -netcdf PRODUCT.nc -diffs DIFFS.nc
# and prints, over the compared epochs, the RMS and the largest absolute value
# of the radial difference and of the altitude difference (report column 9),
# in millimetres, and the largest 3-D distance. An EOF file (named *.EOF or
# *.eof) is thinned to every second record by eof_thin_product and read with
# -eof.
#   bash bench/sp3_product_check.sh BUILD_DIR FILE.sp3 [-sat ID] [FILE.sp3 [-sat ID] ...]
# BUILD_DIR is a build with the benchmarks (./build.sh bench makes build-bench/).
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: bash bench/sp3_product_check.sh BUILD_DIR FILE.sp3 [-sat ID] ..." >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
thin=$build/bench/sp3_thin_product
quelmar=$build/quelmar
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

while [ $# -gt 0 ]; do
  file=$1
  shift
  sat=()
  if [ $# -ge 2 ] && [ "$1" = -sat ]; then
    sat=(-sat "$2")
    shift 2
  fi
  orbit=(-sp3 "$work/thinned.sp3" "${sat[@]}")
  case $file in
    *.EOF | *.eof)
      "$build/bench/eof_thin_product" "$file" "$work/thinned.EOF" "$work/product.nc" >&2
      orbit=(-eof "$work/thinned.EOF")
      ;;
    *) "$thin" "$file" "${sat[@]}" "$work/thinned.sp3" "$work/product.nc" >&2 ;;
  esac
  status=0
  "$quelmar" "${orbit[@]}" -netcdf "$work/product.nc" -diffs "$work/diffs.nc" \
    > "$work/report.txt" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$file: quelmar ended with status $status" >&2
    exit 1
  fi
  /usr/bin/python3 - "$file" "$work/diffs.nc" <<'PY'
import sys
import netCDF4
import numpy as np

name, path = sys.argv[1], sys.argv[2]
with netCDF4.Dataset(path) as d:
    status = d["epoch_status"][:]
    compared = np.asarray(status) == 0
    def values(variable):
        return np.asarray(d[variable][:], dtype=float)[compared] * 1e3  # mm
    radial = values("radial_difference")
    along = values("along_track_difference")
    cross = values("cross_track_difference")
    altitude = values("altitude_difference")
    skipped = {m: int(np.sum(np.asarray(status) == v))
               for v, m in zip(d["epoch_status"].flag_values, d["epoch_status"].flag_meanings.split()) if v != 0}
rms = lambda v: float(np.sqrt(np.mean(v * v))) if v.size else float("nan")
top = lambda v: float(np.max(np.abs(v))) if v.size else float("nan")
distance = np.sqrt(radial * radial + along * along + cross * cross)
print(f"{name}: {radial.size} epochs compared (skipped: "
      + (", ".join(f"{m} {n}" for m, n in skipped.items() if n) or "none") + "); "
      f"radial RMS {rms(radial):.4f} mm, largest {top(radial):.4f} mm; "
      f"altitude difference RMS {rms(altitude):.4f} mm, largest {top(altitude):.4f} mm; "
      f"largest distance {top(distance):.4f} mm")
PY
done
