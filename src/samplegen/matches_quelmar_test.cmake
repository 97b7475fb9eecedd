# Runs quelmar on generated samples: its interpolation of the orbit file must
# reproduce the product's positions (no warnings but those of the epochs put
# outside the orbit on purpose, RMS at the level of the altitude packing), and
# a radial bias must come back as that altitude difference.
# Expects -DGENERATOR=, -DQUELMAR= and -DWORK= (scratch directory).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

include(${CMAKE_CURRENT_LIST_DIR}/run_checked.cmake)

# The RMS of the report `out`, mm, in `rms_var`.
function(report_rms out rms_var)
  if(NOT out MATCHES "\n\\*\\*\\* SUCCESS interpolating netCDF file\\. RMS of orbit difference = ([0-9.]+) mm!\n$")
    message(FATAL_ERROR "no RMS line at the end of the report:\n${out}")
  endif()
  set(${rms_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Two hours of orbit; ten minutes of 20 Hz product, two epochs beyond each end.
run_checked(gen "${GENERATOR}" --orbit-duration 7200 --rate 20 --product-start 3000 --product-duration 600
  --outside 2 --orbit orbit.pos --product product.nc)
run_checked(out "${QUELMAR}" -posvek orbit.pos -netcdf product.nc)
string(REGEX MATCHALL "WARNING: [^\n]*" warnings "${out}")
list(TRANSFORM warnings REPLACE ": ttai = .*" "")
set(expected_warnings
  "WARNING: netCDF file time is before first time on orbit file"
  "WARNING: netCDF file time is before first time on orbit file"
  "WARNING: netCDF file time is after last time on orbit file"
  "WARNING: netCDF file time is after last time on orbit file")
if(NOT warnings STREQUAL expected_warnings)
  message(FATAL_ERROR "unexpected warnings: ${warnings}")
endif()
report_rms("${out}" rms)
# Rounding altitudes to 0.1 mm alone gives 0.1 mm / sqrt(12) = 0.029 mm.
if(NOT rms LESS 0.035)
  message(FATAL_ERROR "RMS ${rms} mm: the orbit file and the product disagree")
endif()

# A 1 Hz product over the whole orbit, with longitudes in [0, 360) and in
# [-180, 180): the reports are the same but for the product longitude column
# (characters 43 to 54 of a row), and the western longitudes, stored below 0,
# bring no longitude warning.
foreach(range 0..360 -180..180)
  run_checked(gen "${GENERATOR}" --orbit-duration 7200 --rate 1 --longitudes ${range} --orbit orbit.pos
    --product longitudes${range}.nc)
endforeach()
run_checked(out "${QUELMAR}" -posvek orbit.pos -netcdf longitudes0..360.nc)
run_checked(signed_out "${QUELMAR}" -posvek orbit.pos -netcdf longitudes-180..180.nc)
if(out MATCHES "WARNING")
  message(FATAL_ERROR "warnings for a product with longitudes in [0, 360):\n${out}")
endif()
if(signed_out STREQUAL out)
  message(FATAL_ERROR "the product with signed longitudes has no longitude below 0")
endif()
string(REPEAT "." 42 before_longitude)
string(REPEAT "." 12 longitude_column)
foreach(report out signed_out)
  string(REGEX REPLACE "\n(${before_longitude})${longitude_column}" "\n\\1<longitude>" ${report}_masked "${${report}}")
endforeach()
if(NOT out_masked STREQUAL signed_out_masked)
  message(FATAL_ERROR "the reports of the products with longitudes in [0, 360) and [-180, 180) differ:\n${signed_out}")
endif()

run_checked(gen "${GENERATOR}" --orbit-duration 7200 --rate 20 --product-start 3000 --product-duration 600
  --bias 0.25 --orbit orbit.pos --product biased.nc)
run_checked(out "${QUELMAR}" -posvek orbit.pos -netcdf biased.nc)
if(out MATCHES "WARNING")
  message(FATAL_ERROR "warnings for a 0.25 m bias:\n${out}")
endif()
report_rms("${out}" rms)
if(rms LESS 249.9 OR rms GREATER 250.1)
  message(FATAL_ERROR "RMS ${rms} mm for a 0.25 m bias")
endif()

# The two biases' signs, as their help gives them: --bias M adds M to the
# product altitude, so quelmar's orbit minus product is -M; --radial-bias-mm
# MM takes MM mm from it, so the difference is +MM mm. Each checked on the
# first row's altitude difference (m, the ninth column).
foreach(fault "--bias;0.25;^-0\\.(2499[5-9]|2500[0-4])" "--radial-bias-mm;250;^0\\.(2499[5-9]|2500[0-4])")
  list(GET fault 0 option)
  list(GET fault 1 value)
  list(GET fault 2 expected)
  run_checked(gen "${GENERATOR}" --orbit-duration 7200 --product-start 3000 --product-duration 10 ${option} ${value}
    --orbit orbit.pos --product signed.nc)
  run_checked(out "${QUELMAR}" -posvek orbit.pos -netcdf signed.nc)
  if(NOT out MATCHES "\n +0 +([^\n]*)\n")
    message(FATAL_ERROR "no first row in the report of ${option} ${value}:\n${out}")
  endif()
  separate_arguments(columns UNIX_COMMAND "${CMAKE_MATCH_1}")
  list(GET columns 7 difference)
  if(NOT difference MATCHES "${expected}")
    message(FATAL_ERROR "${option} ${value}: the first altitude difference is ${difference} m, not ${expected}")
  endif()
endforeach()
