#!/usr/bin/env bash
# quelmar-samplegen refuses a command line it cannot carry out, before
# writing anything: a bad word lists the words the option takes, the two
# radial biases are not both taken, the second orbit's errors need the second
# orbit of the synthetic trajectory, and an output folder that is missing, or
# no folder, is named. Each ends with status 1, a message on standard error
# and neither the orbit nor the product written.
#   bash command_line_test.sh GENERATOR FIXTURES_DIR WORK_DIR
set -uo pipefail
generator=$(realpath "$1")
fixtures=$(realpath "$2")
work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
touch plain_file
try="Try 'quelmar-samplegen --help'."

#   options (the outputs o.pos and p.nc unless given) | standard error (\n between lines)
cases=(
  "--layout sentinel-3|quelmar-samplegen: bad value 'sentinel-3' for --layout (one of grouped, sentinel3, jason, cryosat)\n$try"
  "--longitudes 0..180|quelmar-samplegen: bad value '0..180' for --longitudes (one of 0..360, -180..180)\n$try"
  "--bias 0.01 --radial-bias-mm 10|quelmar-samplegen: give the radial bias with --bias (m, added to the product altitude) or with --radial-bias-mm (mm, taken from it), not both\n$try"
  "--product missing/p.nc|quelmar-samplegen: cannot create missing/p.nc: there is no folder missing"
  "--orbit missing/deeper/o.pos|quelmar-samplegen: cannot create missing/deeper/o.pos: there is no folder missing/deeper"
  "--product plain_file/p.nc|quelmar-samplegen: cannot create plain_file/p.nc: plain_file is not a folder"
  "--sp3 $fixtures/sp3/ja2_tai_20min.sp3 --product missing/p.nc|quelmar-samplegen: cannot create missing/p.nc: there is no folder missing"
  "--second-radial-bias-mm 3|quelmar-samplegen: the --second-* errors apply only with --second-orbit\n$try"
  "--second-orbit b.pos --second-translation-mm 1,2|quelmar-samplegen: bad value '1,2' for --second-translation-mm\n$try"
  "--second-orbit b.pos --second-noise-mm -1|quelmar-samplegen: --second-noise-mm and --second-noise-seconds must be at least 0\n$try"
  "--sp3 $fixtures/sp3/ja2_tai_20min.sp3 --second-orbit b.pos|quelmar-samplegen: --second-orbit applies only to the synthetic orbit, not along --sp3, --eof, --doris, --oem or --cpf\n$try"
  "--second-orbit missing/b.pos|quelmar-samplegen: cannot create missing/b.pos: there is no folder missing"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r options expected <<< "$entry"
  read -ra options <<< "$options"
  rm -f o.pos p.nc b.pos
  status=0
  "$generator" --orbit o.pos --product p.nc "${options[@]}" > out.txt 2> err.txt || status=$?
  [ "$status" -eq 1 ] || fail "${options[*]}: status $status"
  [ "$(<err.txt)" = "$(printf '%b' "$expected")" ] || fail "${options[*]}: stderr: $(<err.txt)"
  [ -s out.txt ] && fail "${options[*]}: standard output: $(<out.txt)"
  [ -e o.pos ] || [ -e p.nc ] || [ -e b.pos ] && fail "${options[*]}: a file was written"
done

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "all command line checks passed"
