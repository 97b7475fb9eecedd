# Runs quelmar-samplegen with tiny options and checks what it wrote: the
# product's groups, variables, attributes and storage (ncdump -hs, less the
# lines naming library versions), its TAI epochs, and the orbit file's epochs.
# Expects -DGENERATOR=, -DNCDUMP=, -DEXPECTED= (expected ncdump -hs text) and
# -DWORK= (scratch directory).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

include(${CMAKE_CURRENT_LIST_DIR}/run_checked.cmake)

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what} differs.\nexpected:\n${expected}\nactual:\n${actual}")
  endif()
endfunction()

# Orbit 2024-03-01 00:00:00 to 00:10:00 GPS less 100 <= t < 150; 2 Hz product
# 200 s to 203 s after the orbit start, one epoch beyond each orbit end.
run_checked(out "${GENERATOR}" --orbit-duration 600 --gap-start 100 --gap-duration 50 --rate 2
  --product-start 200 --product-duration 3 --outside 1 --orbit orbit.pos --product product.nc)
expect_equal("standard output" "${out}"
  "quelmar-samplegen: 56 orbit records in orbit.pos, 8 product epochs in product.nc\n")

run_checked(header "${NCDUMP}" -hs product.nc)
string(REGEX REPLACE "[^\n]*:_(NCProperties|SuperblockVersion) = [^\n]*\n" "" header "${header}")
file(READ "${EXPECTED}" expected)
expect_equal("ncdump -hs of the product" "${header}" "${expected}")

# TAI = GPS + 43200 s + 19 s; the orbit starts at GPS 762523200.
run_checked(dump "${NCDUMP}" -v /data_01/time_tai product.nc)
string(REGEX MATCH "time_tai = [^;]*;" times "${dump}")
string(REGEX REPLACE "[ \n]+" " " times "${times}")
expect_equal("product epochs" "${times}"
  "time_tai = 762566418.5, 762566619, 762566619.5, 762566620, 762566620.5, 762566621, 762566621.5, 762567019.5 ;")

file(STRINGS "${WORK}/orbit.pos" records)
# CMake regular expressions have no {n}: the km values' nine decimals spelt out.
string(REPEAT "[0-9]" 9 decimals)
string(REPEAT " -?[0-9]+\\.${decimals}" 3 xyz)
set(epochs "")
foreach(record IN LISTS records)
  if(NOT record MATCHES "^2024-03-01 00:[0-9][0-9]:[0-9][0-9]\\.000000 ([0-9]+) 0\\.000000${xyz}$")
    message(FATAL_ERROR "malformed orbit record: ${record}")
  endif()
  math(EXPR offset "${CMAKE_MATCH_1} - 762523200")
  list(APPEND epochs ${offset})
endforeach()
set(expected_epochs "")
foreach(t RANGE 0 600 10)
  if(t LESS 100 OR t GREATER_EQUAL 150)
    list(APPEND expected_epochs ${t})
  endif()
endforeach()
expect_equal("orbit epochs" "${epochs}" "${expected_epochs}")
