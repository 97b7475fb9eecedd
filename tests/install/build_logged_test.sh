#!/usr/bin/env bash
# scripts/build-logged.sh on a tiny project: a build that works shows two
# lines, its own in BUILD_DIR/build.log; one that fails to configure or to
# compile shows the failing tool's message and ends with a non-zero status.
#   bash build_logged_test.sh SOURCE_DIR
set -uo pipefail
script=$(realpath "$1")/scripts/build-logged.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir "$work/src"
cat > "$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(tiny LANGUAGES CXX)
add_executable(tiny tiny.cpp)
add_executable(other other.cpp)
CMAKE
echo 'int main() { return 0; }' > "$work/src/tiny.cpp"
echo 'int main() { return 0; }' > "$work/src/other.cpp"

# Works: the two lines alone, the build's lines in the log, only the target asked for built.
status=0
out=$(bash "$script" "$work/src" "$work/build" 2 --target tiny 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "a build that works: status $status: $out"
[ "$out" = "$(printf 'Building in %s (its lines go to %s) ...\nBuilt in %s.' "$work/build" "$work/build/build.log" "$work/build")" ] ||
  fail "a build that works showed: $out"
grep -q 'Linking CXX executable tiny' "$work/build/build.log" || fail "the log lacks the build's lines"
[ -e "$work/build/tiny" ] && [ ! -e "$work/build/other" ] || fail "not just the target asked for was built"

# Fails to compile, then to configure: the tool's message shown, the status kept.
#   what is broken | a line the output must hold
cases=(
  "echo 'int main() { return missing; }' > '$work/src/other.cpp'|was not declared in this scope"
  "echo 'add_executable(' >> '$work/src/CMakeLists.txt'|Parse error"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r break_it expected <<< "$entry"
  bash -c "$break_it"
  status=0
  out=$(bash "$script" "$work/src" "$work/build" 2 2>&1) || status=$?
  [ "$status" -ne 0 ] || fail "$break_it: status 0"
  grep -qF "$expected" <<< "$out" || fail "$break_it: the output lacks '$expected': $out"
  grep -q "failed (exit status $status): its lines are above, and in $work/build/build.log$" <<< "$out" ||
    fail "$break_it: no line naming the failed step: $out"
done

[ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "the logged build passed"
