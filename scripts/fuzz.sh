#!/usr/bin/env bash
# Builds quelmar's fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60) on top
# of its committed corpus, fuzz/corpus/TARGET, which holds the seeds and
# every input that once found a fault. The raw-bytes smoke target runs for a
# quarter of that. The targets run side by side, one per processor. Ends
# with status 1 when a target finds anything; the input is then in
# build-fuzz/artifacts/.
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build-fuzz
targets=(fuzz_orbit fuzz_sp3 fuzz_eof fuzz_doris fuzz_oem_kvn fuzz_oem_xml fuzz_cpf fuzz_eop fuzz_numerics fuzz_product fuzz_classic_header fuzz_chunk_filters)
smoke=fuzz_netcdf_bytes

bash scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j 2

mkdir -p "$build/artifacts"
# Each target runs on one processor; as many run at once as there are
# processors, and their figures are printed in order once all have ended.
run() {  # target, seconds
  local target=$1 time=$2
  local work=$build/corpus/$target
  mkdir -p "$work"
  # New inputs go to the work corpus (first directory); the committed corpus
  # is only read. An input running over 10 s counts as a hang.
  local status=0
  "$build/$target" -max_total_time="$time" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$work" "fuzz/corpus/$target" >"$build/$target.log" 2>&1 || status=$?
  echo "$status" >"$build/$target.status"
}
report() {  # target
  local target=$1
  if [ "$(cat "$build/$target.status")" != 0 ]; then
    tail -n 60 "$build/$target.log" >&2
    echo "$target: FOUND A FAULT (input in $build/artifacts/, log in $build/$target.log)" >&2
    return 1
  fi
  printf '%-18s %8s execs  %6s exec/s\n' "$target" \
    "$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log")" \
    "$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/$target.log")"
}

slots=$(nproc)
for target in "${targets[@]}" "$smoke"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  if [ "$target" = "$smoke" ]; then
    run "$target" "$(( seconds / 4 > 5 ? seconds / 4 : 5 ))" &
  else
    run "$target" "$seconds" &
  fi
done
wait
status=0
for target in "${targets[@]}" "$smoke"; do
  report "$target" || status=1
done
exit $status
