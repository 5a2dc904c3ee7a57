# cmake -P script: installs Velqor::Tarn from BUILD_DIR into WORK_DIR/prefix, then uses it as another
# project would: the consumer built with find_package(VelqorTarn), the same program built with the
# flags of the pkg-config file, and the guide's examples (EXAMPLES_SOURCE_DIR) built and run as a
# project of their own.
foreach(variable BUILD_DIR CONSUMER_SOURCE_DIR EXAMPLES_SOURCE_DIR WORK_DIR GENERATOR CXX_COMPILER)
  if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
    message(FATAL_ERROR "run_consumer_test.cmake needs -D${variable}=...")
  endif()
endforeach()
if(NOT BUILD_TYPE)
  set(BUILD_TYPE Release)
endif()

set(prefix "${WORK_DIR}/prefix")
set(consumer_build "${WORK_DIR}/build")
file(REMOVE_RECURSE "${WORK_DIR}")

function(run step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${step} failed (${result})")
  endif()
endfunction()

run("Installing the library" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  --component tarn_dev)
run("Configuring the consumer" "${CMAKE_COMMAND}" -S "${CONSUMER_SOURCE_DIR}" -B "${consumer_build}"
  -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
  "-DCMAKE_PREFIX_PATH=${prefix}"
  # A sanitizer build's library needs the same instrumentation and runtime in its consumer.
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}")
run("Building the consumer" "${CMAKE_COMMAND}" --build "${consumer_build}")
run("Running the consumer" "${consumer_build}/tarn_consumer")

# pkg-config: the same program, compiled and linked with nothing but the file's flags.
file(GLOB_RECURSE pc_file "${prefix}/velqor-tarn.pc")
if(NOT pc_file)
  message(FATAL_ERROR "the install has no velqor-tarn.pc")
endif()
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs velqor-tarn
  OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know velqor-tarn (${result})")
endif()
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${EXE_LINKER_FLAGS}")
run("Building the consumer with pkg-config" "${CXX_COMPILER}" -std=c++20 ${cxx_flags}
  "${CONSUMER_SOURCE_DIR}/main.cpp" -o "${WORK_DIR}/tarn_consumer_pc" ${pc_flags})
run("Running the consumer built with pkg-config" "${WORK_DIR}/tarn_consumer_pc")

set(examples_build "${WORK_DIR}/examples")
run("Configuring the guide's examples" "${CMAKE_COMMAND}" -S "${EXAMPLES_SOURCE_DIR}" -B "${examples_build}"
  -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
  "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}")
run("Building the guide's examples" "${CMAKE_COMMAND}" --build "${examples_build}")
run("Running the guide's examples" "${CMAKE_CTEST_COMMAND}" --test-dir "${examples_build}" --output-on-failure)
file(REMOVE_RECURSE "${WORK_DIR}")
