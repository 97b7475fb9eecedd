#!/usr/bin/env bash
# Shows quelmar at work on a small sample: one day of orbit sampled every 10 s
# and one hour of 1 Hz altimetry product inside it, both generated into
# sample/ by quelmar-samplegen when missing or older than the generator.
#   bash scripts/demo.sh BUILD_DIR
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: bash scripts/demo.sh BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."

generator=$build/src/samplegen/quelmar-samplegen
orbit=sample/demo_orbit.pos
product=sample/demo_product.nc

if [ ! -f "$orbit" ] || [ ! -f "$product" ] || [ "$generator" -nt "$orbit" ] || [ "$generator" -nt "$product" ]; then
  mkdir -p sample
  # Written under temporary names and renamed once complete, so that an
  # interrupted run never leaves a sample that looks finished.
  "$generator" --orbit "$orbit.part" --product "$product.part" \
    --product-start 21600 --product-duration 3600 >/dev/null
  mv "$orbit.part" "$orbit"
  mv "$product.part" "$product"
  echo "Generated $orbit (one day, 10 s) and $product (one hour at 1 Hz, from 06:00 GPS)."
fi

"$build/quelmar" -posvek "$orbit" -netcdf "$product"
