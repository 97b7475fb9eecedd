#!/usr/bin/env bash
# Checks every altimetry product of a folder against its day's orbit with
# quelmar, on all cores (GNU parallel), and gathers the run summaries into
# one table (jq).
#
#   scripts/check-archive.sh PRODUCT_DIR ORBIT_DIR OUT_DIR [PARALLEL_OPTION...]
#       every product of PRODUCT_DIR, then the table; options after the three
#       folders go to GNU parallel (--jobs 4, --sshloginfile nodes.txt, ...)
#   scripts/check-archive.sh --one PRODUCT ORBIT_DIR OUT_DIR
#       one product (what each parallel job runs; a cluster job array runs it too)
#   scripts/check-archive.sh --gather OUT_DIR
#       the table, the trend plots and the page alone, from the files in OUT_DIR
#   --plots before any of these also draws each product's report (quelmar-plot)
#
# Naming: a product is any file *.nc or *.nc.gz directly in PRODUCT_DIR whose
# name holds its day as YYYY-MM-DD (the first such date in the name); its
# orbit is ORBIT_DIR/YYYY-MM-DD.pos, or ORBIT_DIR/YYYY-MM-DD.pos.gz when only
# that exists. For the product NAME.nc or NAME.nc.gz the check writes
#   OUT_DIR/NAME.report.txt     the report (quelmar's standard output)
#   OUT_DIR/NAME.summary.json   the run summary (left empty when the run fails)
#   OUT_DIR/NAME.errors.txt     quelmar's standard error (empty when all went well)
# and the whole check
#   OUT_DIR/joblog.tsv          GNU parallel's job log: one line per product with its exit status
#   OUT_DIR/summary.tsv         one row per summary in OUT_DIR, header first
#   OUT_DIR/trend-*.png         the trends against product start time (quelmar-plot --archive)
#   OUT_DIR/index.html          one page over all of it (quelmar-archive-page)
# and with --plots OUT_DIR/NAME.plot.png, the picture of each report.
#
# The program is $QUELMAR when set, otherwise quelmar on the PATH.
# Exit status: 0 when every product was checked, 1 when any check failed
# (the table is written either way), 2 for a usage error.
set -euo pipefail

usage() {
  echo "usage: check-archive.sh [--plots] PRODUCT_DIR ORBIT_DIR OUT_DIR [PARALLEL_OPTION...]" >&2
  echo "       check-archive.sh [--plots] --one PRODUCT ORBIT_DIR OUT_DIR" >&2
  echo "       check-archive.sh --gather OUT_DIR" >&2
  exit 2
}

export QUELMAR=${QUELMAR:-quelmar}

# The table's columns, and the jq program that makes one row of a summary.
header='product	orbit	epochs	compared	skipped_before	skipped_after	skipped_gap	skipped_interpolation	skipped_altitude	latitude_warnings	longitude_warnings	altitude_warnings	ssha_fills	mean_mm	sd_mm	rms_mm	min_mm	max_mm'
row='[(.product_file | split("/") | last), (.orbit_file | split("/") | last),
      .epochs.product, .epochs.compared,
      (.epochs.skipped | .before_orbit, .after_orbit, .orbit_gap, .interpolation_failed, .altitude_missing),
      (.warnings | .latitude, .longitude, .altitude), .ssha_fills,
      (.altitude_difference_mm | .mean, .standard_deviation, .rms, .minimum, .maximum)] | @tsv'

check_one() {  # PRODUCT ORBIT_DIR OUT_DIR
  local product=$1 orbits=$2 out=$3
  local name day orbit
  name=$(basename "$product")
  name=${name%.gz}
  name=${name%.nc}
  if [[ ! $name =~ [0-9]{4}-[0-9]{2}-[0-9]{2} ]]; then
    echo "check-archive: no date YYYY-MM-DD in the name of $product" > "$out/$name.errors.txt"
    return 1
  fi
  day=${BASH_REMATCH[0]}
  orbit=$orbits/$day.pos
  if [ ! -e "$orbit" ] && [ -e "$orbit.gz" ]; then orbit=$orbit.gz; fi
  "$QUELMAR" -posvek "$orbit" -netcdf "$product" -summary "$out/$name.summary.json" \
    > "$out/$name.report.txt" 2> "$out/$name.errors.txt"
  # Reached only when quelmar succeeded (set -e).
  if [ -n "${QUELMAR_ARCHIVE_PLOTS:-}" ]; then plot_one "$out" "$name"; fi
}

# --- The archive page: per-product plots, trend plots and index.html --------
# The tools sit in ../tools beside this script in the source tree, and on the
# PATH once installed.
tool() {  # NAME
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  if [ -x "$here/../tools/$1" ]; then echo "$here/../tools/$1"; else echo "$1"; fi
}

# The picture of a checked product's report. A plot that fails says so on
# standard error and leaves no picture; the check's status stays quelmar's.
plot_one() {  # OUT_DIR NAME
  "$(tool quelmar-plot)" -o "$1/$2.plot.png" --title "$2" "$1/$2.report.txt" ||
    echo "check-archive: no plot of $2" >&2
}

# The trend plots and the page, from the files in OUT_DIR alone. Trend plots
# need matplotlib: without them the page is still written, and says so.
archive_page() {  # OUT_DIR
  "$(tool quelmar-plot)" --archive "$1" -o "$1" || echo "check-archive: no trend plots in $1" >&2
  "$(tool quelmar-archive-page)" "$1"
}
# ----------------------------------------------------------------------------

gather() {  # OUT_DIR
  local out=$1
  local summaries=()
  shopt -s nullglob
  summaries=("$out"/*.summary.json)
  shopt -u nullglob
  {
    printf '%s\n' "$header"
    # A failed run's summary is empty: jq reads no document from it.
    if [ ${#summaries[@]} -gt 0 ]; then jq -r "$row" "${summaries[@]}"; fi
  } > "$out/summary.tsv.part"
  mv "$out/summary.tsv.part" "$out/summary.tsv"
  archive_page "$out"
}

if [ "${1:-}" = --plots ]; then
  export QUELMAR_ARCHIVE_PLOTS=1
  shift
fi

case "${1:-}" in
  --one)
    [ $# -eq 4 ] || usage
    check_one "$2" "$3" "$4"
    ;;
  --gather)
    [ $# -eq 2 ] || usage
    gather "$2"
    ;;
  -*|'')
    usage
    ;;
  *)
    [ $# -ge 3 ] || usage
    [ -d "$1" ] || { echo "check-archive: no folder $1" >&2; exit 2; }
    [ -d "$2" ] || { echo "check-archive: no folder $2" >&2; exit 2; }
    mkdir -p "$3"
    # Absolute paths: jobs on other machines start in another folder.
    products=$(cd "$1" && pwd)
    orbits=$(cd "$2" && pwd)
    out=$(cd "$3" && pwd)
    self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
    shift 3
    status=0
    # One job per product, as many at a time as there are cores; -q keeps
    # paths with spaces whole, --env hands the program's name to remote jobs.
    find "$products" -maxdepth 1 -type f \( -name '*.nc' -o -name '*.nc.gz' \) -print0 | sort -z |
      parallel -0 -q --env QUELMAR --env QUELMAR_ARCHIVE_PLOTS --joblog "$out/joblog.tsv" "$@" \
        bash "$self" --one {} "$orbits" "$out" || status=1
    gather "$out"
    exit $status
    ;;
esac
