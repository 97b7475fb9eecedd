#!/usr/bin/env bash
# Checks every altimetry product of a folder against its orbit with quelmar,
# one run per product on every core (GNU parallel) or as a Slurm job array,
# and gathers one table of all products (jq). Installed as quelmar-check-archive.
#
#   check-archive.sh PRODUCT_DIR ORBIT_DIR OUT_DIR [PARALLEL_OPTION...]
#       every product of PRODUCT_DIR, then the table; options after the three
#       folders go to GNU parallel (--jobs 4, --sshloginfile nodes.txt, ...)
#   check-archive.sh --slurm PRODUCT_DIR ORBIT_DIR OUT_DIR [--wait] [SBATCH_OPTION...]
#       the same as a Slurm job array and one gathering job; options after
#       the folders go to both sbatch calls; --wait waits for the table
#   check-archive.sh --one PRODUCT ORBIT_DIR OUT_DIR
#       one product (what each parallel job runs)
#   check-archive.sh --task LIST ORBIT_DIR OUT_DIR STRIDE
#       what one task of the Slurm array runs: lines ID+1, ID+1+STRIDE, ...
#       of LIST, ID being the task's SLURM_ARRAY_TASK_ID (from 0)
#   check-archive.sh --gather OUT_DIR [LIST]
#       the table, the trend plots and the page alone, from the files in
#       OUT_DIR; every product of LIST (one path per line) without a row gets
#       one that says "not run"
#   --plots before the folders or --one/--task also draws each product's
#   report (quelmar-plot)
#
# Naming: a product is any file *.nc or *.nc.gz directly in PRODUCT_DIR. Its
# orbit comes from the dates in its name:
#   - start and stop times YYYYMMDDTHHMMSS_YYYYMMDDTHHMMSS (the first such
#     pair), as mission products are named: every day from the start's to the
#     stop's, and the day before (after) when the start (stop) lies within
#     ORBIT_MARGIN_S of midnight, since interpolation needs orbit samples on
#     both sides of an epoch and the name's times are UTC while the orbit's
#     days are GPS days;
#   - otherwise a day YYYY-MM-DD (the first in the name): that day alone.
# The orbit of day D is the first of ORBIT_DIR/D.pos, D.pos.gz, D.pos.Z,
# D.sp3, D.sp3.gz, D.sp3.Z that exists. A product spanning midnight takes
# ORBIT_DIR/START_STOP.sp3 (.gz, .Z), an SP3 file of its days, when there is
# one. Otherwise every day of the name's span must have an orbit, and the
# adjacent days are used when they have a pos_vek one. pos_vek days are
# joined in time order into one temporary file of their uncompressed text
# (records of an adjacent day beyond ORBIT_MARGIN_S from midnight left out,
# and records a day repeats at the start of the next dropped). SP3 days are
# not joined: a span with an SP3 day gets the start day's orbit alone, which
# the table's note says.
#
# For the product NAME.nc or NAME.nc.gz it writes to OUT_DIR
#   NAME.report.txt     the report (quelmar's standard output)
#   NAME.summary.json   the run summary (left empty when the run fails)
#   NAME.errors.txt     standard error (empty when all went well)
#   NAME.row.tsv        the product's row of the table
#   NAME.plot.png       the picture of the report (with --plots)
# and for the whole check
#   products.txt        the products checked, one path per line
#   joblog.tsv          GNU parallel's job log (parallel only)
#   slurm-*.out         the Slurm jobs' output (Slurm only)
#   summary.tsv         the table: a header, then one row per product
#   trend-*.png         the trends against product start time (quelmar-plot --archive)
#   index.html          one page over all of it (quelmar-archive-page)
#
# The program is $QUELMAR when set, otherwise quelmar on the PATH; it runs
# with -threads 1, as one product runs per core.
# Exit status: 0 when every product was checked, 1 when any check failed or
# was not run, or the page could not be written (the table is written either
# way), 2 for a usage error, when a program it needs cannot run, or when
# Slurm refuses the job array.
set -euo pipefail

# Paths are taken apart with the shell's own expansions rather than basename,
# dirname and date: each program started costs some milliseconds, and a
# check of one product is a few tenths of a second in all.
# The last component of PATH (trailing slashes dropped).
base_name() {  # path
  local path=$1
  while [[ $path == */ && $path != / ]]; do path=${path%/}; done
  printf '%s\n' "${path##*/}"
}
prog=$(base_name "$0")
self_dir=${0%/*}
[ "$self_dir" != "$0" ] || self_dir=.
self=$(cd "$self_dir" && pwd)/$prog
export QUELMAR=${QUELMAR:-quelmar}

# A product starting or ending this close to midnight (s) also gets the
# adjacent day's orbit, and of that day only the records this close to the
# midnight. It covers the TAI-UTC and GPS-UTC offsets (37 s, 18 s) and the
# four samples the interpolation needs beyond an epoch at up to 2 min sampling.
ORBIT_MARGIN_S=600

# pos_vek epochs count GPS seconds from 2000-01-01 12:00:00, which is this
# many seconds after 1970-01-01 00:00:00 on a clock without leap seconds.
POSVEK_ORIGIN_UNIX_S=946728000

# quelmar's exit status for a run that went well but compared no epoch.
QUELMAR_NOTHING_COMPARED=3

# Orbit file endings of one day, in the order they are looked for.
ORBIT_ENDINGS=(.pos .pos.gz .pos.Z .sp3 .sp3.gz .sp3.Z)

# The table's columns. Figures of the altitude difference are in mm, to the
# micrometre; a figure of a run that compared nothing is an empty cell.
header='product	orbit	status	result	epochs	compared	skipped_before	skipped_after	skipped_gap	skipped_interpolation	skipped_altitude	latitude_warnings	longitude_warnings	altitude_warnings	ssha_fills	mean_mm	sd_mm	rms_mm	min_mm	max_mm	note'
FIRST_MM_COLUMN=16
LAST_MM_COLUMN=20

usage_text() {
  cat <<EOF
usage: $prog [--plots] PRODUCT_DIR ORBIT_DIR OUT_DIR [PARALLEL_OPTION...]
       $prog [--plots] --slurm PRODUCT_DIR ORBIT_DIR OUT_DIR [--wait] [SBATCH_OPTION...]
       $prog [--plots] --one PRODUCT ORBIT_DIR OUT_DIR
       $prog [--plots] --task LIST ORBIT_DIR OUT_DIR STRIDE
       $prog --gather OUT_DIR [LIST]
EOF
}

usage() {  # a usage error: the usage text on standard error, status 2
  usage_text >&2
  exit 2
}

fail_usage() {  # message: a fault of the command line or of the machine, status 2
  echo "ERROR: $*" >&2
  exit 2
}

# Stops with status 2 unless the tool TOOL (a program name) is on the PATH.
require_tool() {  # tool, Debian package
  command -v "$1" > /dev/null || fail_usage "$prog needs $1 (Debian package $2), which is not on the PATH"
}

# Stops with status 2 unless $QUELMAR runs: without arguments it prints its
# usage text and exits with status 0.
require_quelmar() {
  local output status=0
  if ! command -v -- "$QUELMAR" > /dev/null; then
    if [[ $QUELMAR == */* ]]; then
      fail_usage "Cannot run $QUELMAR (from QUELMAR): no such executable file"
    fi
    fail_usage "Cannot find $QUELMAR on the PATH: install it, or set QUELMAR to the program's path"
  fi
  output=$("$QUELMAR" 2>&1 > /dev/null) || status=$?
  if [ "$status" -ne 0 ]; then
    output=$(printf '%s\n' "$output" | head -n 1)
    fail_usage "$QUELMAR does not run (exit status $status)${output:+: $output}"
  fi
}

# The day YYYY-MM-DD of YYYYMMDD, or nothing (and status 1) when it is no
# calendar date.
iso_day() {  # YYYYMMDD or YYYY-MM-DD
  local day=${1//-/}
  [[ $day =~ ^[0-9]{8}$ ]] || return 1
  local year=$((10#${day:0:4})) month=$((10#${day:4:2})) dom=$((10#${day:6:2})) last=31
  case $month in
    4 | 6 | 9 | 11) last=30 ;;
    2) last=$(( (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28 )) ;;
  esac
  [ "$month" -ge 1 ] && [ "$month" -le 12 ] && [ "$dom" -ge 1 ] && [ "$dom" -le "$last" ] || return 1
  echo "${day:0:4}-${day:4:2}-${day:6:2}"
}

# The day after (+1) or before (-1) DAY.
shift_day() {  # day, +1 or -1
  date -u -d "$1 $2 day" +%F
}

# The pos_vek epoch (GPS s) of DAY's midnight.
midnight_epoch() {  # day
  echo $(($(date -u -d "$1" +%s) - POSVEK_ORIGIN_UNIX_S))
}

# The orbit file of DAY in ORBIT_DIR, or nothing.
day_orbit() {  # orbit dir, day
  local ending
  for ending in "${ORBIT_ENDINGS[@]}"; do
    if [ -f "$1/$2$ending" ]; then
      echo "$1/$2$ending"
      return
    fi
  done
}

is_sp3() { [[ $1 == *.sp3 || $1 == *.sp3.gz || $1 == *.sp3.Z ]]; }

# Joins pos_vek day files into one, in the order given: each FILE with the
# bounds LOW and HIGH (GPS s, empty for none) of the records kept from it.
# Compressed files (gzip or compress) are read through an uncompressed copy
# in SCRATCH. Lines that are no record pass unchanged, so that quelmar
# reports them; records at the start of a file that do not come after the
# last one kept are the overlap of two days and are left out.
join_posvek() {  # output, scratch folder, then triples of file, low, high
  local output=$1 scratch=$2
  shift 2
  local operands=() n=0 text
  while [ $# -gt 0 ]; do
    text=$1
    if [ "$(head -c 2 -- "$1" | od -An -tx1 | tr -d ' ')" = 1f8b ] || [[ $1 == *.Z ]]; then
      n=$((n + 1))
      text=$scratch/$n.pos
      gzip -dc -- "$1" > "$text" || return 1
    fi
    operands+=("low=$2" "high=$3" "$text")
    shift 3
  done
  awk '
    FNR == 1 { in_overlap = have_last }
    NF >= 7 && $3 ~ /^[0-9]+$/ && $4 ~ /^[0-9]*\.?[0-9]+$/ {
      t = $3 + $4
      if ((low != "" && t < low + 0) || (high != "" && t > high + 0)) next
      if (in_overlap && t <= last) next
      in_overlap = 0; last = t; have_last = 1
    }
    { print }' "${operands[@]}" > "$output"
}

# The table row of one product (tab-separated, with its line end) on
# standard output. STATUS is the run's exit status ("" when it has none),
# RESULT what the run came to when it gave no summary, NOTE a remark.
row_of() {  # product, orbit, status, result, note, summary file
  local product=$1 orbit=$2 status=$3 result=$4 note=$5 summary=$6
  if [ ! -s "$summary" ]; then
    # No figures (a check that failed before quelmar ran, or has not ended):
    # the row jq would write, written by the shell, which starts no program.
    # The text fields escaped as jq's @tsv escapes them; the figures empty.
    local escaped=() row=() field i
    for field in "$product" "$orbit" "$status" "$result" "$note"; do
      field=${field//\\/\\\\}
      field=${field//$'\t'/\\t}
      field=${field//$'\n'/\\n}
      escaped+=("${field//$'\r'/\\r}")
    done
    row=("${escaped[@]:0:4}")
    for ((i = 5; i <= LAST_MM_COLUMN; i++)); do row+=(""); done
    row+=("${escaped[4]}")
    local IFS=$'\t'
    printf '%s\n' "${row[*]}"
    return
  fi
  jq -rn --arg product "$product" --arg orbit "$orbit" --arg status "$status" --arg result "$result" \
    --arg note "$note" --arg nothing "$QUELMAR_NOTHING_COMPARED" --slurpfile summary "$summary" '
    ($summary[0] // {}) as $s
    | (if ($status != "0" and $status != $nothing) or ($s.epochs.compared | type) != "number" then $result
       elif $s.epochs.compared == 0 then "nothing compared" else "ok" end) as $result
    | [$product, $orbit, $status, $result,
       ($s.epochs | .product, .compared),
       ($s.epochs.skipped | .before_orbit, .after_orbit, .orbit_gap, .interpolation_failed, .altitude_missing),
       ($s.warnings | .latitude, .longitude, .altitude), $s.ssha_fills,
       ($s.altitude_difference_mm | .mean, .standard_deviation, .rms, .minimum, .maximum),
       $note] | @tsv' |
    awk -F '\t' -v OFS='\t' -v first="$FIRST_MM_COLUMN" -v last="$LAST_MM_COLUMN" '
      { for (i = first; i <= last; i++)
          if ($i != "") { $i = sprintf("%.3f", $i); if ($i == "-0.000") $i = "0.000" }
        print }'
}

# Writes the row of PRODUCT to OUT_DIR/NAME.row.tsv (whole or not at all).
write_row() {  # row file, row_of arguments...
  local file=$1
  shift
  row_of "$@" > "$file.part"
  mv "$file.part" "$file"
}

# The first line of standard error that says what failed: the first ERROR
# line, or the first line when there is none.
first_error() {  # errors file
  local line
  line=$(grep -m 1 '^ERROR: ' "$1" || head -n 1 "$1")
  printf '%s' "$line"
}

product_name() {  # product path: NAME of NAME.nc or NAME.nc.gz
  local name
  name=$(base_name "$1")
  name=${name%.gz}
  echo "${name%.nc}"
}

# The folder of a joined orbit, while one is in use; it goes when the check
# of its product ends, or the script does.
orbit_scratch=''
clean_scratch() {
  if [ -n "$orbit_scratch" ]; then rm -rf -- "$orbit_scratch"; fi
  orbit_scratch=''
}
trap clean_scratch EXIT

check_one() {  # PRODUCT ORBIT_DIR OUT_DIR
  local product=$1 orbits=$2 out=$3
  local file name
  file=$(base_name "$product")
  name=$(product_name "$product")
  local errors=$out/$name.errors.txt row=$out/$name.row.tsv summary=$out/$name.summary.json
  # Until the run ends, its row says so: a job killed on the way leaves it.
  write_row "$row" "$file" "" "" "not finished" "" /dev/null

  # The days of the name.
  local start_day='' stop_day='' near_start=0 near_stop=0
  if [[ $file =~ ([0-9]{8})T([0-9]{2})([0-9]{2})([0-9]{2})_([0-9]{8})T([0-9]{2})([0-9]{2})([0-9]{2}) ]]; then
    local m=("${BASH_REMATCH[@]}")
    start_day=$(iso_day "${m[1]}") || true
    stop_day=$(iso_day "${m[5]}") || true
    local start_s=$((10#${m[2]} * 3600 + 10#${m[3]} * 60 + 10#${m[4]}))
    local stop_s=$((10#${m[6]} * 3600 + 10#${m[7]} * 60 + 10#${m[8]}))
    [ "$start_s" -lt "$ORBIT_MARGIN_S" ] && near_start=1
    [ $((86400 - stop_s)) -le "$ORBIT_MARGIN_S" ] && near_stop=1
    if [ -z "$start_day" ] || [ -z "$stop_day" ] || [[ $stop_day < $start_day ]]; then
      fail_one 1 "" "ERROR: The times in the name of $product are no start and stop: ${m[0]}"
      return 1
    fi
  elif [[ $file =~ [0-9]{4}-[0-9]{2}-[0-9]{2} ]]; then
    start_day=$(iso_day "${BASH_REMATCH[0]}") || true
    stop_day=$start_day
    if [ -z "$start_day" ]; then
      fail_one 1 "" "ERROR: The date in the name of $product is no calendar date: ${BASH_REMATCH[0]}"
      return 1
    fi
  else
    fail_one 1 "" "ERROR: No date in the name of $product (YYYY-MM-DD, or start and stop as YYYYMMDDTHHMMSS_YYYYMMDDTHHMMSS)"
    return 1
  fi

  local option=-posvek orbit_arg='' note='' names=() ending
  # A product spanning midnight takes an SP3 file of its days when there is one.
  if [ "$start_day" != "$stop_day" ]; then
    for ending in .sp3 .sp3.gz .sp3.Z; do
      if [ -f "$orbits/${start_day}_$stop_day$ending" ]; then
        option=-sp3
        orbit_arg=$orbits/${start_day}_$stop_day$ending
        names=("$(base_name "$orbit_arg")")
        break
      fi
    done
  fi

  # Otherwise the orbit of each day of the span; all must be there.
  local files=() day orbit posvek_only=1
  day=$start_day
  while [ -z "$orbit_arg" ]; do
    orbit=$(day_orbit "$orbits" "$day")
    if [ -z "$orbit" ]; then
      fail_one 1 "" "ERROR: No orbit for $day in $orbits (none of $day.pos, .pos.gz, .pos.Z, .sp3, .sp3.gz, .sp3.Z)"
      return 1
    fi
    files+=("$orbit")
    is_sp3 "$orbit" && posvek_only=0
    [ "$day" = "$stop_day" ] && break
    day=$(shift_day "$day" +1)
  done

  if [ -n "$orbit_arg" ]; then
    :
  elif [ "$posvek_only" -eq 1 ]; then
    # The span's days whole, and the adjacent days' records near midnight.
    local parts=() before after i f
    if [ "$near_start" -eq 1 ]; then
      before=$(day_orbit "$orbits" "$(shift_day "$start_day" -1)")
      if [ -n "$before" ] && ! is_sp3 "$before"; then
        parts+=("$before" $(($(midnight_epoch "$start_day") - ORBIT_MARGIN_S)) "")
      fi
    fi
    for f in "${files[@]}"; do parts+=("$f" "" ""); done
    if [ "$near_stop" -eq 1 ]; then
      day=$(shift_day "$stop_day" +1)
      after=$(day_orbit "$orbits" "$day")
      if [ -n "$after" ] && ! is_sp3 "$after"; then
        parts+=("$after" "" $(($(midnight_epoch "$day") + ORBIT_MARGIN_S)))
      fi
    fi
    for ((i = 0; i < ${#parts[@]}; i += 3)); do names+=("$(base_name "${parts[i]}")"); done
    if [ ${#parts[@]} -eq 3 ] && [[ ${parts[0]} != *.Z ]]; then
      orbit_arg=${parts[0]}  # quelmar reads plain and gzip files itself
    else
      orbit_scratch=$(mktemp -d "${TMPDIR:-/tmp}/$name.orbit.XXXXXX")
      if ! join_posvek "$orbit_scratch/joined.pos" "$orbit_scratch" "${parts[@]}" 2> "$errors"; then
        local joined
        joined=$(IFS=+; echo "${names[*]}")
        fail_one 1 "$joined" "ERROR: Could not join the orbit files $joined: $(first_error "$errors")"
        clean_scratch
        return 1
      fi
      orbit_arg=$orbit_scratch/joined.pos
    fi
  else
    # SP3 days are not joined: the start day's orbit, in its own format.
    orbit_arg=${files[0]}
    is_sp3 "$orbit_arg" && option=-sp3
    [ ${#files[@]} -eq 1 ] || note="orbit of $start_day only: SP3 days are not joined"
    names=("$(base_name "$orbit_arg")")
  fi

  local status=0
  # A summary of an earlier check in OUT_DIR must not pass for this run's,
  # should this run write none.
  : > "$summary"
  "$QUELMAR" "$option" "$orbit_arg" -netcdf "$product" -summary "$summary" -threads 1 \
    < /dev/null > "$out/$name.report.txt" 2> "$errors" || status=$?
  clean_scratch
  local result=failed
  if [ "$status" -eq 0 ] || [ "$status" -eq "$QUELMAR_NOTHING_COMPARED" ]; then
    [ -s "$summary" ] || note=${note:+$note; }"no run summary"
  elif [ -s "$errors" ]; then
    note=${note:+$note; }$(first_error "$errors")
  fi
  if [ "$status" -eq "$QUELMAR_NOTHING_COMPARED" ]; then
    result="nothing compared"
    [ ! -s "$errors" ] || note=${note:+$note; }$(head -n 1 "$errors")
  fi
  write_row "$row" "$file" "$(IFS=+; echo "${names[*]}")" "$status" "$result" "$note" "$summary"
  if [ "$status" -eq 0 ] && [ -n "${QUELMAR_ARCHIVE_PLOTS:-}" ]; then plot_one "$out" "$name"; fi
  # A product that compared nothing was checked all the same: its row says
  # so, and the check of the archive goes on as for one that compared epochs.
  [ "$status" -ne "$QUELMAR_NOTHING_COMPARED" ] || return 0
  return "$status"
}

# --- The archive page: per-product plots, trend plots and index.html --------
# The tools sit in ../tools beside this script in the source tree, beside it
# once installed, and otherwise on the PATH.
tool() {  # NAME
  local here
  here=${self%/*}
  if [ -x "$here/../tools/$1" ]; then
    echo "$here/../tools/$1"
  elif [ -x "$here/$1" ]; then
    echo "$here/$1"
  else
    echo "$1"
  fi
}

# The picture of a checked product's report. A plot that fails says so on
# standard error and leaves no picture; the check's status stays quelmar's.
plot_one() {  # OUT_DIR NAME
  "$(tool quelmar-plot)" -o "$1/$2.plot.png" --title "$2" "$1/$2.report.txt" ||
    echo "WARNING: No picture of $2: quelmar-plot failed (its message is above)" >&2
}

# The trend plots and the page, from the files in OUT_DIR alone. Trend plots
# need matplotlib: without them the page is still written, and says so.
# Returns 1 when the page could not be written.
archive_page() {  # OUT_DIR
  "$(tool quelmar-plot)" --archive "$1" -o "$1" ||
    echo "WARNING: No trend plots in $1: quelmar-plot --archive failed (its message is above)" >&2
  "$(tool quelmar-archive-page)" "$1" || { echo "ERROR: No page written in $1" >&2; return 1; }
}
# ----------------------------------------------------------------------------

# Ends the check of one product before quelmar runs: the message goes to its
# errors file and its row, and the report and summary are left empty.
# Uses check_one's variables.
fail_one() {  # status, orbit, message
  printf '%s\n' "$3" > "$errors"
  : > "$out/$name.report.txt"
  : > "$summary"
  write_row "$row" "$file" "$2" "$1" failed "$3" /dev/null
}

gather() {  # OUT_DIR [LIST]
  local out=$1 list=${2:-}
  local rows=() status=0
  shopt -s nullglob
  rows=("$out"/*.row.tsv)
  shopt -u nullglob
  {
    printf '%s\n' "$header"
    {
      if [ ${#rows[@]} -gt 0 ]; then cat "${rows[@]}"; fi
      if [ -n "$list" ]; then
        local product
        while IFS= read -r product; do
          [ -n "$product" ] || continue
          [ -f "$out/$(product_name "$product").row.tsv" ] ||
            row_of "$(base_name "$product")" "" "" "not run" "" /dev/null
        done < "$list"
      fi
    } | LC_ALL=C sort -t $'\t' -k 1,1
  } > "$out/summary.tsv.part"
  mv "$out/summary.tsv.part" "$out/summary.tsv"
  # Every product checked: every row ok or nothing compared.
  awk -F '\t' 'NR > 1 && $4 != "ok" && $4 != "nothing compared" { bad = 1 } END { exit bad }' \
    "$out/summary.tsv" || status=1
  archive_page "$out" || status=1
  return $status
}

# Checks the folders and makes OUT_DIR; sets products, orbits and out to
# their absolute paths (jobs on other machines start in another folder), and
# writes the list of products to OUT_DIR/products.txt.
prepare() {  # PRODUCT_DIR ORBIT_DIR OUT_DIR
  [ -d "$1" ] || fail_usage "No folder $1"
  [ -d "$2" ] || fail_usage "No folder $2"
  mkdir -p "$3" || fail_usage "Cannot make the folder $3"
  products=$(cd "$1" && pwd)
  orbits=$(cd "$2" && pwd)
  out=$(cd "$3" && pwd)
  find "$products" -maxdepth 1 -type f \( -name '*.nc' -o -name '*.nc.gz' \) | LC_ALL=C sort > "$out/products.txt"
}

# The most tasks one Slurm job array may have.
slurm_array_limit() {
  local size
  size=$(scontrol show config 2> /dev/null | awk '$1 == "MaxArraySize" { print $3 }')
  [[ $size =~ ^[0-9]+$ ]] && [ "$size" -gt 1 ] || size=1001
  echo $((size - 1))
}

if [ "${1:-}" = --plots ]; then
  export QUELMAR_ARCHIVE_PLOTS=1
  shift
fi

case "${1:-}" in
  -h|--help)
    usage_text
    echo "Checks every product of PRODUCT_DIR against its orbit in ORBIT_DIR with quelmar; see man quelmar-check-archive."
    ;;
  --one)
    [ $# -eq 4 ] || usage
    check_one "$2" "$3" "$4"
    ;;
  --task)
    [ $# -eq 5 ] && [[ $5 =~ ^[1-9][0-9]*$ ]] || usage
    [[ ${SLURM_ARRAY_TASK_ID:-} =~ ^[0-9]+$ ]] || fail_usage "--task runs in a Slurm array task (no SLURM_ARRAY_TASK_ID)"
    status=0
    line=0
    while IFS= read -r product; do
      if [ $((line % $5)) -eq "$SLURM_ARRAY_TASK_ID" ]; then
        check_one "$product" "$3" "$4" || status=1
      fi
      line=$((line + 1))
    done < "$2"
    exit $status
    ;;
  --gather)
    [ $# -eq 2 ] || [ $# -eq 3 ] || usage
    require_tool jq jq
    gather "$2" "${3:-}"
    ;;
  --slurm)
    [ $# -ge 4 ] || usage
    shift
    require_tool jq jq
    require_tool sbatch slurm-client
    require_quelmar
    prepare "$1" "$2" "$3"
    shift 3
    wait=()
    options=()
    for option in "$@"; do
      if [ "$option" = --wait ]; then wait=(--wait); else options+=("$option"); fi
    done
    n=$(wc -l < "$out/products.txt")
    if [ "$n" -eq 0 ]; then
      gather "$out"
      echo "No products in $products; the table $out/summary.tsv is empty"
      exit 0
    fi
    # One task per product, or per few products when they are more than an
    # array may hold.
    limit=$(slurm_array_limit)
    tasks=$((n < limit ? n : limit))
    array=$(sbatch --parsable --array=0-$((tasks - 1)) --cpus-per-task=1 --job-name=quelmar-check \
      --output="$out/slurm-%A_%a.out" "${options[@]}" \
      --wrap "$(printf '%q ' bash "$self" ${QUELMAR_ARCHIVE_PLOTS:+--plots} --task "$out/products.txt" "$orbits" "$out" "$tasks")") ||
      fail_usage "sbatch could not submit the job array (its message is above)"
    array=${array%%;*}
    echo "Submitted job array $array: $n products in $tasks tasks"
    status=0
    gathering=$(sbatch --parsable --dependency=afterany:"$array" --job-name=quelmar-gather \
      --output="$out/slurm-gather-%j.out" "${options[@]}" "${wait[@]}" \
      --wrap "$(printf '%q ' bash "$self" --gather "$out" "$out/products.txt")") || status=$?
    echo "Submitted gathering job ${gathering%%;*}: the table will be $out/summary.tsv"
    exit $status
    ;;
  -*|'')
    usage
    ;;
  *)
    [ $# -ge 3 ] || usage
    require_tool jq jq
    require_tool parallel parallel
    require_quelmar
    prepare "$1" "$2" "$3"
    shift 3
    status=0
    # One job per product, as many at a time as there are cores; -q keeps
    # paths with spaces whole, --env hands the program's name and --plots to
    # remote jobs.
    tr '\n' '\0' < "$out/products.txt" |
      parallel -0 -q --env QUELMAR --env QUELMAR_ARCHIVE_PLOTS --joblog "$out/joblog.tsv" "$@" \
        bash "$self" --one {} "$orbits" "$out" || status=1
    gather "$out" "$out/products.txt" || status=1
    exit $status
    ;;
esac
