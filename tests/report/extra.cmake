# The summary tests read the JSON documents the tool writes.
target_link_libraries(report_tests PRIVATE nlohmann_json::nlohmann_json)
