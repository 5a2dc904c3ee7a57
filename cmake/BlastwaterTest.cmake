# bw_add_test(FOLDER <folder> NAME <program> SOURCES <files...> [LIBS <targets...>] [NO_GTEST_MAIN])
#
# Builds one GoogleTest program for a source folder and registers each of its
# tests with ctest, labelled by the folder, so `ctest -L <folder>` runs one module.
include_guard(GLOBAL)
find_package(GTest REQUIRED)
include(GoogleTest)

function(bw_add_test)
  cmake_parse_arguments(T "NO_GTEST_MAIN" "FOLDER;NAME;PREFIX" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock bw_warnings)
  if(NOT T_NO_GTEST_MAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest)
  endif()
  target_include_directories(${T_NAME} PRIVATE "${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_PREFIX}"
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    PROPERTIES LABELS ${T_FOLDER}
    DISCOVERY_TIMEOUT 120)
endfunction()
