# The SP3 end-to-end tests compare with pos_vek runs on generated samples.
if(TARGET quelmar-samplegen)
  target_compile_definitions(quelmar_tests PRIVATE QUELMAR_SAMPLEGEN="$<TARGET_FILE:quelmar-samplegen>")
  add_dependencies(quelmar_tests quelmar-samplegen)
endif()
