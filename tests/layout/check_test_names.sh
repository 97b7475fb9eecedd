#!/usr/bin/env bash
# Every parameterised test prints its parameter as a name (a PrintTo for the
# parameter's type), not as the raw bytes GoogleTest prints otherwise, so
# that ctest lists it readably. Prints each test program's offending lines
# and fails; silent otherwise.
#   check_test_names.sh TEST_PROGRAM...
set -euo pipefail
status=0
for program in "$@"; do
  if "$program" --gtest_list_tests | grep -E 'GetParam\(\) = [0-9]+-byte object'; then
    echo "$program: parameters listed as raw bytes (give the parameter type a PrintTo)" >&2
    status=1
  fi
done
exit $status
