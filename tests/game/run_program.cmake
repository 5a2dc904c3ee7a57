# Runs a program and checks its exit status and, optionally, that its output holds a text.
#   cmake -DEXPECTED_STATUS=2 [-DEXPECTED_OUTPUT=text] [-DCOPY_TO=folder] -P run_program.cmake
#         -- <program> <arguments...>
# With COPY_TO the program is copied into that (emptied) folder and run from there, in it: a
# program away from the source tree, as in a build folder outside it.
set(command "")
set(collecting FALSE)
foreach(i RANGE ${CMAKE_ARGC})
  if(collecting AND DEFINED CMAKE_ARGV${i})
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
    set(collecting TRUE)
  endif()
endforeach()
set(working_folder "")
if(DEFINED COPY_TO)
  list(POP_FRONT command program)
  file(REMOVE_RECURSE "${COPY_TO}")
  file(MAKE_DIRECTORY "${COPY_TO}")
  file(COPY "${program}" DESTINATION "${COPY_TO}")
  get_filename_component(name "${program}" NAME)
  list(PREPEND command "${COPY_TO}/${name}")
  set(working_folder WORKING_DIRECTORY "${COPY_TO}")
endif()
execute_process(COMMAND ${command} ${working_folder}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT "${status}" STREQUAL "${EXPECTED_STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECTED_STATUS}")
endif()
if(DEFINED EXPECTED_OUTPUT AND NOT "${out}${err}" MATCHES "${EXPECTED_OUTPUT}")
  message(FATAL_ERROR "the output does not contain \"${EXPECTED_OUTPUT}\"")
endif()
