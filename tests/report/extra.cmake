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
