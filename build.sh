#!/usr/bin/env bash
# One entry point for building, demonstrating and testing quelmar.
#   ./build.sh demo       install what is missing, build quelmar and the sample generator, make the
#                         sample data, run quelmar on it and show a short summary of its outputs
#   ./build.sh test       install what is missing, build, run all tests
#   ./build.sh sanitize   build and run the tests under AddressSanitizer and UndefinedBehaviorSanitizer
#                         (all but the plot tool's and the packaging checks, which are Python and
#                         shell work around one or two runs of quelmar that other tests make too,
#                         and the archive check's Slurm run and page: tests/CMakeLists.txt)
#                         and without the demo's and the logged build's, shell work as well
#   ./build.sh tsan       the same under ThreadSanitizer, without the long formatter sweep either,
#                         which runs no threads
#   ./build.sh bench      build the benchmarks and run them
# Each builds quietly: the build's lines go to BUILD_DIR/build.log, and a
# build that fails shows them all.
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc 2>/dev/null || echo 2)

# The tests that the sanitizer builds leave out.
not_sanitized='quelmar_plot|install_tree|debian_package|demo|build_logged'
# The sanitizer builds' flags: -O1, at which the sanitizers' documentation
# says they run at a reasonable speed, and line tables only (-g1), all that
# their reports need to name file and line. A test file compiles in 7.5 s of
# processor time under AddressSanitizer, against 11.3 s at -O2 and 20 s at
# -O2 with full debug information (-g); the whole AddressSanitizer build
# took 260 s instead of 361 s at -O2 -g1, and its tests took no longer.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")

# Configures and builds, the build's lines into BUILD_DIR/build.log, shown
# whole should the build fail (scripts/build-logged.sh).
configure_and_build() {  # build-dir, extra cmake args or --target NAME...
  local dir=$1
  shift
  bash scripts/build-logged.sh . "$dir" "$jobs" "$@"
}

case "${1:-}" in
  demo)
    bash scripts/install-deps.sh
    # Only the programs the demo runs, not the test suite.
    configure_and_build build --target quelmar --target quelmar-samplegen
    bash scripts/demo.sh build
    ;;
  test)
    bash scripts/install-deps.sh
    configure_and_build build
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
  sanitize)
    bash scripts/install-deps.sh
    configure_and_build build-sanitize "${sanitizer_flags[@]}" -DQUELMAR_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
      ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -E "^($not_sanitized)\$"
    ;;
  tsan)
    bash scripts/install-deps.sh
    configure_and_build build-tsan "${sanitizer_flags[@]}" -DQUELMAR_TSAN=ON
    # history_size=7, the longest history the sanitizer keeps (some 4 million
    # accesses a thread): the earlier access of a report is then restored
    # with its stack, which the suppressions match on (tests/tsan.supp). With
    # the default, 4 runs in 45 of Threads.GeneratedProductTheSame, 15 at a
    # time, gave a report of parallel_for's nodes whose earlier stack was
    # lost, and no suppression could match it; none in 120 with it.
    TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp:halt_on_error=1:history_size=7" \
      ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
        -E "^(FormatFixed\\.MillionsOfRandomValues|$not_sanitized)\$"
    ;;
  bench)
    bash scripts/install-deps.sh
    configure_and_build build-bench -DQUELMAR_BENCH=ON -DQUELMAR_TESTS=OFF
    bash bench/run.sh build-bench
    ;;
  *)
    echo "usage: ./build.sh demo|test|sanitize|tsan|bench" >&2
    exit 2
    ;;
esac
