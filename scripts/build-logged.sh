#!/usr/bin/env bash
# Configures and builds a CMake tree with Ninja, the lines of both steps going
# to BUILD_DIR/build.log rather than to the terminal: a line before and one
# after when the build works; when a step fails, the whole log on standard
# error, then a line naming the step, its exit status and the log, and this
# script ends with that status.
#   bash scripts/build-logged.sh SOURCE_DIR BUILD_DIR JOBS [--target NAME]... [CMAKE_ARGUMENT...]
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: bash scripts/build-logged.sh SOURCE_DIR BUILD_DIR JOBS [--target NAME]... [CMAKE_ARGUMENT...]" >&2
  exit 2
fi
source_dir=$1
build_dir=$2
jobs=$3
shift 3
targets=()
configure=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ] && [ $# -ge 2 ]; then
    targets+=(--target "$2")
    shift 2
  else
    configure+=("$1")
    shift
  fi
done

mkdir -p "$build_dir"
log=$build_dir/build.log
: > "$log"
echo "Building in $build_dir (its lines go to $log) ..."

# Runs one step, its lines appended to the log; ends the script when it fails.
step() {  # name, command...
  local name=$1
  shift
  local status=0
  "$@" >> "$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    echo "$name failed (exit status $status): its lines are above, and in $log" >&2
    exit "$status"
  fi
}

step "cmake (configuring $build_dir)" cmake -S "$source_dir" -B "$build_dir" -G Ninja "${configure[@]}"
step "cmake --build $build_dir" cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
echo "Built in $build_dir."
