# The summary tests read the JSON documents the tool writes.
target_link_libraries(report_tests PRIVATE nlohmann_json::nlohmann_json)
# The thread tests also run on a generated product.
if(TARGET quelmar-samplegen)
  target_compile_definitions(report_tests PRIVATE QUELMAR_SAMPLEGEN="$<TARGET_FILE:quelmar-samplegen>")
  add_dependencies(report_tests quelmar-samplegen)
endif()
