# The summary tests read the JSON documents the tool writes.
target_link_libraries(report_tests PRIVATE nlohmann_json::nlohmann_json)
# The -diffs file read with xarray, and the estimates on generated faults
# (Debian python3-xarray and python3-netcdf4).
if(TARGET quelmar-samplegen)
  add_test(NAME diffs_xarray
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/report/diffs_xarray_test.py
            $<TARGET_FILE:quelmar> $<TARGET_FILE:quelmar-samplegen>)
endif()
# The thread tests also run on a generated product.
if(TARGET quelmar-samplegen)
  target_compile_definitions(report_tests PRIVATE QUELMAR_SAMPLEGEN="$<TARGET_FILE:quelmar-samplegen>")
  add_dependencies(report_tests quelmar-samplegen)
endif()
# The signatures of two generated orbits, the one a known error away from
# the other: each error comes back within its tolerance, and the standard
# errors cover the truth (bench/signatures_coverage.py --quick: 95 % within
# 2 of them).
if(TARGET quelmar-samplegen)
  add_test(NAME signatures_tolerances
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/report/signatures_tolerances_test.py
            $<TARGET_FILE:quelmar-samplegen> $<TARGET_FILE:quelmar>)
  add_test(NAME signatures_coverage
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/bench/signatures_coverage.py
            $<TARGET_FILE:quelmar-samplegen> $<TARGET_FILE:quelmar> --quick --jobs 2)
  set_tests_properties(signatures_coverage PROPERTIES COST 10)
endif()
