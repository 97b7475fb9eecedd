#!/usr/bin/env bash
# The demo (scripts/demo.sh) into a sample folder of its own: a short account
# of the run, and a "Try next" whose commands, run from the project's folder
# as a user copies them, work and write into the sample folder only.
#   bash demo_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$(realpath "$1")
build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample=$work/sample
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The demo's account fits a screen: the set-up's and the run's lines are elsewhere.
longest_account=40
status=0
bash "$source_dir/scripts/demo.sh" "$build" "$sample" > "$work/demo.txt" 2> "$work/demo.err" || status=$?
[ "$status" -eq 0 ] || fail "the demo ended with status $status: $(head -3 "$work/demo.err")"
[ -s "$work/demo.err" ] && fail "the demo wrote to standard error: $(head -3 "$work/demo.err")"
lines=$(wc -l < "$work/demo.txt")
[ "$lines" -le "$longest_account" ] || fail "the demo wrote $lines lines"
grep -q "^The picture: *$sample/demo_plot.png$" "$work/demo.txt" || fail "no picture in the demo's account"

# The "Try next" commands but the manual's, each less its remark in parentheses.
mapfile -t tries < <(sed -n '/^Try next:$/,$ { /^  /p }' "$work/demo.txt" | grep -v '^  man ' |
  sed 's/^  //; s/   (.*)$//')
[ "${#tries[@]}" -eq 3 ] || fail "${#tries[@]} commands to try, expected 3: ${tries[*]}"
before=$(ls -A "$source_dir")
for command in "${tries[@]}"; do
  (cd "$source_dir" && bash -c "$command") > "$work/try.out" 2> "$work/try.err" ||
    fail "'$command' failed: $(head -3 "$work/try.err")"
done
[ "$(ls -A "$source_dir")" = "$before" ] || fail "the commands to try wrote into $source_dir: $(diff <(echo "$before") <(ls -A "$source_dir"))"
for file in o.pos late.nc late.json late.txt diffs.png; do
  [ -s "$sample/$file" ] || fail "the commands to try left no $sample/$file"
done

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "the demo and its commands to try passed"
