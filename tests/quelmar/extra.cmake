# The SP3 end-to-end tests compare with pos_vek runs on generated samples,
# and so do the comparison's: the -diffs file read with xarray, and its
# summary against the rows.
if(TARGET quelmar-samplegen)
  target_compile_definitions(quelmar_tests PRIVATE QUELMAR_SAMPLEGEN="$<TARGET_FILE:quelmar-samplegen>")
  add_dependencies(quelmar_tests quelmar-samplegen)
  add_test(NAME compare_xarray COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/quelmar/compare_xarray_test.py
    $<TARGET_FILE:quelmar> $<TARGET_FILE:quelmar-samplegen>)
endif()
# The SP3 check through the tool writes its product with the sample generator's writer.
if(TARGET samplegen_product_writer)
  target_link_libraries(quelmar_tests PRIVATE samplegen_product_writer quelmar_core)
  target_compile_definitions(quelmar_tests PRIVATE QUELMAR_PRODUCT_WRITER)
endif()
# The comparison's tests read the JSON summaries the tool writes.
target_link_libraries(quelmar_tests PRIVATE nlohmann_json::nlohmann_json)
