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
