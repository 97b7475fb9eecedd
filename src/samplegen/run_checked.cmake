# For the generator's script tests: run_checked(OUT_VAR COMMAND...) runs the
# command in ${WORK}, fails the test unless it exits 0 with nothing on
# standard error, and puts its standard output in OUT_VAR.
function(run_checked out_var)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "${ARGN}\nstatus ${status}\nstderr:\n${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()
