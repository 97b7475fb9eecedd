#!/usr/bin/env bash
# The interpolation of real orbits checked through quelmar itself: for each
# SP3 file, keeps every second epoch (120 s between records for a 60 s file)
# in a new SP3 file, writes a product at the records left out with
#   quelmar-samplegen --sp3 FILE [--sat ID] --at-records 0 --record-step 2 ...
# (whose positions are those records: quelmar's interpolation at a record is
# the record), runs
#   quelmar -sp3 THINNED.sp3 [-sat ID] -netcdf PRODUCT.nc -diffs DIFFS.nc
# and prints, over the compared epochs, the RMS and the largest absolute value
# of the radial difference and of the altitude difference (report column 9),
# in millimetres, and the largest 3-D distance. An EOF file (named *.EOF or
# *.eof) is thinned to every second record alike, its product made with
# --eof, and read with -eof; so is a DORIS file (one whose first line is
# PRODUCT="...", an Envisat DORIS orbit: its UTC dates need no -doris-time),
# with --doris and -doris.
#   bash bench/sp3_product_check.sh BUILD_DIR FILE.sp3 [-sat ID] [FILE.sp3 [-sat ID] ...]
# BUILD_DIR is any build of quelmar and quelmar-samplegen (build/ of
# ./build.sh test or ./build.sh demo); no benchmark build is needed.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: bash bench/sp3_product_check.sh BUILD_DIR FILE.sp3 [-sat ID] ..." >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
samplegen=$build/src/samplegen/quelmar-samplegen
quelmar=$build/quelmar
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes the orbit file $1 (SP3, or EOF when $3 is eof; plain or gzip) with
# its records 0, 2, 4, ... to $2: for SP3 every second epoch with all its
# lines, the epoch count of the first line (columns 33-39) set to theirs; for
# EOF every second OSV element, the count of List_of_OSVs set to theirs; for
# DORIS every second record of the last data set, its NUM_DSR and DS_SIZE
# set to theirs in the fields' widths. The rest of the file is kept as it
# is, lines ending in LF.
thin() {
  /usr/bin/python3 - "$@" <<'PY'
import gzip
import re
import sys

source, target, kind = sys.argv[1:4]
with open(source, "rb") as f:
    data = f.read()
if data[:2] == b"\x1f\x8b":
    data = gzip.decompress(data)
lines = data.decode("ascii", "replace").splitlines()
if kind == "eof":
    starts = [i for i, line in enumerate(lines) if "<OSV>" in line]
    ends = [i for i, line in enumerate(lines) if "</OSV>" in line]
    if not starts or len(starts) != len(ends):
        sys.exit(f"{source}: no OSV elements to thin")
    kept = [lines[a:b + 1] for k, (a, b) in enumerate(zip(starts, ends)) if k % 2 == 0]
    head = re.sub(r'(<List_of_OSVs count=")\d+(")', rf"\g<1>{len(kept)}\g<2>", "\n".join(lines[:starts[0]]))
    out = [head] + ["\n".join(block) for block in kept] + lines[ends[-1] + 1:]
elif kind == "doris":
    first = next(i for i, line in enumerate(lines) if line and not re.match(r"^([A-Z0-9_]+=|\s*$)", line))
    head = lines[:first]
    last = max(i for i, line in enumerate(head) if line.startswith("DS_NAME="))
    field = lambda key: next(i for i in range(last, len(head)) if head[i].startswith(key + "="))
    number = lambda i: int(re.match(r"^[A-Z_]+=([+-]\d+)", head[i]).group(1))
    before = sum(number(next(j for j in range(i, len(head)) if head[j].startswith("NUM_DSR=")))
                 for i, line in enumerate(head) if line.startswith("DS_NAME=") and i != last)
    records = lines[first + before:]
    kept = records[::2]
    def sized(i, value):
        m = re.match(r"^([A-Z_]+=)([+-])(\d+)(<[^>]*>)?$", head[i])
        head[i] = "%s%s%0*d%s" % (m.group(1), m.group(2), len(m.group(3)), value, m.group(4) or "")
    size = number(field("DSR_SIZE"))
    sized(field("NUM_DSR"), len(kept))
    sized(field("DS_SIZE"), len(kept) * size)
    out = head + lines[first:first + before] + kept
else:
    epochs = [i for i, line in enumerate(lines) if line.startswith("* ")]
    end = next((i for i, line in enumerate(lines) if line.rstrip() == "EOF"), len(lines))
    if not epochs:
        sys.exit(f"{source}: no epochs to thin")
    bounds = epochs + [end]
    kept = [lines[bounds[k]:bounds[k + 1]] for k in range(0, len(epochs), 2)]
    head = lines[:epochs[0]]
    head[0] = head[0][:32] + f"{len(kept):7d}" + head[0][39:]
    out = head + [line for block in kept for line in block] + ["EOF"]
with open(target, "w", encoding="ascii", newline="\n") as f:
    f.write("\n".join(out) + "\n")
PY
}

while [ $# -gt 0 ]; do
  file=$1
  shift
  sat=()
  gen_sat=()
  if [ $# -ge 2 ] && [ "$1" = -sat ]; then
    sat=(-sat "$2")
    gen_sat=(--sat "$2")
    shift 2
  fi
  # The records 1, 3, 5, ...: every second one from just after the first.
  along=(--at-records 0 --record-step 2 --product-start 0.001 --longitudes -180..180 --product "$work/product.nc")
  if [ "$(head -c 9 "$file")" = 'PRODUCT="' ]; then
    thin "$file" "$work/thinned.dor" doris
    "$samplegen" --doris "$file" "${along[@]}" >&2
    orbit=(-doris "$work/thinned.dor")
  else case $file in
    *.EOF | *.eof)
      thin "$file" "$work/thinned.EOF" eof
      "$samplegen" --eof "$file" "${along[@]}" >&2
      orbit=(-eof "$work/thinned.EOF")
      ;;
    *)
      thin "$file" "$work/thinned.sp3" sp3
      "$samplegen" --sp3 "$file" "${gen_sat[@]}" "${along[@]}" >&2
      orbit=(-sp3 "$work/thinned.sp3" "${sat[@]}")
      ;;
  esac; fi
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
