# Reading the stored chunks outside the library is compared with the library's
# reading on the real products, on every layout the sample generator writes,
# and on copies of them stored otherwise (nccopy).
find_program(NCCOPY nccopy REQUIRED)
target_compile_definitions(product_tests PRIVATE QUELMAR_REAL_PRODUCTS="${QUELMAR_REAL_PRODUCTS}"
  QUELMAR_NCCOPY="${NCCOPY}")
if(TARGET quelmar-samplegen)
  target_compile_definitions(product_tests PRIVATE QUELMAR_SAMPLEGEN="$<TARGET_FILE:quelmar-samplegen>")
  add_dependencies(product_tests quelmar-samplegen)
endif()
