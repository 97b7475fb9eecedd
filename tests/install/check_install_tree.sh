#!/usr/bin/env bash
# Installs a build into a fresh prefix and checks the tree: exactly the
# programs, the archive script, the Python package they launch, their compressed manual pages and the
# licence; the programs run from there, the script finds quelmar and the page
# tools there, and the pages render without a formatter warning and list the
# warnings doc/outputs.md lists.
# Usage: check_install_tree.sh BUILD_DIR QUELMAR_IN_BUILD_DIR
set -euo pipefail
build=$1
built_quelmar=$2
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install did not succeed"; }

# The Python programs are launchers of the package quelmar_tools, every module of which is installed.
package=$(cd "$source_dir/tools" && ls quelmar_tools/*.py | sed 's|^|share/quelmar/|')
expected_tree=$(LC_ALL=C sort <<EOF
bin/quelmar
bin/quelmar-archive-page
bin/quelmar-archive-trends
bin/quelmar-check-archive
bin/quelmar-plot
bin/quelmar-samplegen
share/doc/quelmar/copyright
share/man/man1/quelmar-check-archive.1.gz
share/man/man1/quelmar-plot.1.gz
share/man/man1/quelmar-samplegen.1.gz
share/man/man1/quelmar.1.gz
$package
EOF
)
tree=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$tree" = "$expected_tree" ] || fail "installed files are:
$tree
expected:
$expected_tree"

# The installed program is the built one: the same usage text, status and nothing on stderr.
status=0
"$prefix/bin/quelmar" > "$work/usage.out" 2> "$work/usage.err" || status=$?
"$built_quelmar" > "$work/usage.expected"
[ "$status" -eq 0 ] || fail "installed quelmar without arguments exits with $status"
[ ! -s "$work/usage.err" ] || fail "installed quelmar writes to stderr: $(cat "$work/usage.err")"
cmp -s "$work/usage.out" "$work/usage.expected" || fail "installed quelmar prints another usage text"
grep -q '^Usage: this routine will interpolate' "$work/usage.out" || fail "no usage text from installed quelmar"

# The sample generator runs on its own from the prefix.
# Into a file first: a pipe that head closes after one line would end a help
# longer than one buffer with SIGPIPE, which pipefail reports as a failure.
"$prefix/bin/quelmar-samplegen" --help > "$work/samplegen.help" &&
  head -n 1 "$work/samplegen.help" | grep -q '^Usage: quelmar-samplegen' ||
  fail "installed quelmar-samplegen gives no help"
[ -x "$prefix/bin/quelmar-plot" ] || fail "quelmar-plot is not executable"
"$prefix/bin/quelmar-plot" -o "$work/plot.png" < "$source_dir/tests/plot/small_report.txt" 2> "$work/plot.err" ||
  fail "installed quelmar-plot failed: $(cat "$work/plot.err")"
[ ! -s "$work/plot.err" ] || fail "installed quelmar-plot writes to stderr: $(cat "$work/plot.err")"
[ "$(head -c 8 "$work/plot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "installed quelmar-plot wrote no PNG"

# The archive mode finds its helpers beside it: the trends and the page of an empty folder.
mkdir "$work/archive"
"$prefix/bin/quelmar-plot" --archive "$work/archive" -o "$work/archive" 2> "$work/trends.err" ||
  fail "installed quelmar-plot --archive failed: $(cat "$work/trends.err")"
"$prefix/bin/quelmar-archive-page" "$work/archive" 2> "$work/page.err" ||
  fail "installed quelmar-archive-page failed: $(cat "$work/page.err")"
[ -s "$work/archive/trend-rms.png" ] && [ -s "$work/archive/index.html" ] ||
  fail "no trend plot or page from the installed tools"

# The archive script runs under its installed name and finds the installed
# quelmar on the PATH: a folder of one product and its orbit, made by the
# installed generator, gives a table of one row.
mkdir "$work/one"
"$prefix/bin/quelmar-samplegen" --orbit-duration 3600 --product-start 600 --product-duration 60 \
  --orbit "$work/one/orbit.pos" --product "$work/one/product.nc" > /dev/null ||
  fail "installed quelmar-samplegen exits with $?"
status=0
env -u QUELMAR PATH="$prefix/bin:$PATH" quelmar-check-archive "$work/one" "$work/one" "$work/checked" \
  > "$work/archive.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "installed quelmar-check-archive exits with $status: $(cat "$work/archive.out")"
[ "$(wc -l < "$work/checked/summary.tsv")" -eq 2 ] && grep -q '^product.nc	orbit.pos	0	ok	' "$work/checked/summary.tsv" ||
  fail "installed quelmar-check-archive wrote no table of the product"
[ -s "$work/checked/index.html" ] || fail "installed quelmar-check-archive wrote no page"
status=0
"$prefix/bin/quelmar-check-archive" > /dev/null 2> "$work/archive.err" || status=$?
[ "$status" -eq 2 ] && head -n 1 "$work/archive.err" | grep -q '^usage: quelmar-check-archive \[--plots\] PRODUCT_DIR ' ||
  fail "installed quelmar-check-archive without arguments: status $status, $(cat "$work/archive.err")"
"$prefix/bin/quelmar-check-archive" --help > "$work/archive.help" ||
  fail "installed quelmar-check-archive --help exits with $?"
cmp -s <(head -n "$(wc -l < "$work/archive.err")" "$work/archive.help") "$work/archive.err" ||
  fail "--help gives another usage text"

# The licence, as Debian's machine-readable copyright file.
cmp -s "$prefix/share/doc/quelmar/copyright" "$source_dir/cmake/debian/copyright" || fail "copyright differs"
grep -qx 'License: Apache-2.0' "$prefix/share/doc/quelmar/copyright" || fail "copyright names no Apache-2.0 licence"

# Manual pages: compressed copies of the sources.
for page in quelmar.1 quelmar-plot.1 quelmar-check-archive.1 quelmar-samplegen.1; do
  installed=$prefix/share/man/man1/$page.gz
  gzip -t "$installed" || fail "$page.gz is no valid gzip file"
  zcat "$installed" | cmp -s - "$source_dir/doc/$page" || fail "$page.gz differs from doc/$page"
done

if ! command -v man > /dev/null; then
  echo "man is not installed: rendering not checked"
  exit 0
fi
# Rendered on one long line per paragraph, without hyphenation, so that messages stay whole.
render() { MANROFFOPT=-rHY=0 MANWIDTH=1000 man --warnings -E UTF-8 -l "$1"; }
for page in quelmar.1 quelmar-plot.1 quelmar-check-archive.1 quelmar-samplegen.1; do
  render "$prefix/share/man/man1/$page.gz" > "$work/$page.txt" 2> "$work/$page.err" ||
    fail "man cannot render $page"
  [ ! -s "$work/$page.err" ] || fail "$page renders with warnings: $(cat "$work/$page.err")"
  name=$(echo "${page%.1}" | tr a-z A-Z)
  head -n 1 "$work/$page.txt" | grep -q "^$name(1) " || fail "$page has no $name(1) header"
done

# The man page lists exactly the warnings of the table in doc/outputs.md.
grep -o '`WARNING: [^`]*`' "$source_dir/doc/outputs.md" | sed 's/^`//; s/ …`$//' | LC_ALL=C sort > "$work/readme.warnings"
sed -n 's/^ *\(WARNING: .* =\) ttai$/\1/p' "$work/quelmar.1.txt" | LC_ALL=C sort > "$work/man.warnings"
[ -s "$work/readme.warnings" ] || fail "no warnings found in doc/outputs.md"
diff "$work/readme.warnings" "$work/man.warnings" > "$work/warnings.diff" ||
  fail "warnings in doc/outputs.md (<) and quelmar(1) (>) differ:
$(cat "$work/warnings.diff")"
# The man page gives the causes of exit status 2 of doc/options.md, word for word.
readme_status2=$(sed -n 's/^| 2 | \(.*\) |$/\1/p' "$source_dir/doc/options.md" | tr -d '`')
man_status2=$(sed -n 's/^ *2 \+\(The product .*\)\.$/\1/p' "$work/quelmar.1.txt")
[ -n "$readme_status2" ] && [ "${man_status2,}" = "$readme_status2" ] ||
  fail "causes of status 2 differ:
doc/options.md:  $readme_status2
quelmar(1): ${man_status2,}"

# The example orbit lines, in doc/formats.md and the man page: their date and
# time words are the GPS time of their epoch (seconds from 2000-01-01 12:00:00).
examples=$(grep -hE '^ *[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:.]+ [0-9]+ ' "$source_dir/doc/formats.md" "$work/quelmar.1.txt")
[ "$(echo "$examples" | wc -l)" -eq 2 ] || fail "example orbit lines: $examples"
while read -r day time epoch _; do
  [ "$(date -u -d "2000-01-01 12:00:00 UTC $epoch seconds" '+%F %T')" = "$day ${time%.*}" ] ||
    fail "the example orbit line gives $day $time for the epoch $epoch"
done <<< "$examples"
echo "install tree and manual pages are complete"
