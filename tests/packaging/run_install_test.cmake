# cmake -P script: installs the game of BUILD_DIR into WORK_DIR/prefix with `cmake --install` and
# plays it there from an unrelated folder. WORK_DIR goes afterwards.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -P run_install_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/packaging_support.cmake")
bw_require(BUILD_DIR WORK_DIR VERSION)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/elsewhere")
set(prefix "${WORK_DIR}/prefix")
bw_run("Installing the game" COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  --component game)
foreach(file bin/blastwater bin/blastwater-author share/blastwater/scenes/game.json
             share/blastwater/sounds/explosion_1.ogg share/blastwater/sounds/sea.ogg
             share/man/man6/blastwater.6.gz share/doc/blastwater/copyright)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "the install has no ${file}")
  endif()
endforeach()
bw_check_desktop_entry("${prefix}")
bw_check_installed_game("${prefix}" bin "${WORK_DIR}/elsewhere" "${WORK_DIR}/data")

# Without its window module the game still plays headless, and asks for --headless otherwise.
file(GLOB_RECURSE module "${prefix}/lib/*/blastwater-window.so")
file(REMOVE ${module})
bw_run("Without the window module the game plays headless" IN "${WORK_DIR}/elsewhere"
  EXPECT_OUTPUT "Ran 10 frames" COMMAND "${prefix}/bin/blastwater" --headless --frames 10 --data-dir "${WORK_DIR}/data")
execute_process(COMMAND "${prefix}/bin/blastwater" --frames 10 --data-dir "${WORK_DIR}/data"
  WORKING_DIRECTORY "${WORK_DIR}/elsewhere" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT "${out}${err}" MATCHES "the window module is missing.*run with --headless")
  message(FATAL_ERROR "without its window module the game exited with ${status}:\n${out}${err}")
endif()
message(STATUS "Without the window module a window run asks for --headless: ok")
file(REMOVE_RECURSE "${WORK_DIR}")
