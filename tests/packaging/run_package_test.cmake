# cmake -P script: makes the Debian packages of BUILD_DIR with CPack into WORK_DIR (from the
# build as it is: nothing is built again), checks their control files, unpacks the game into a
# root folder and plays it there, and has lintian check both packages for errors.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -P run_package_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/packaging_support.cmake")
bw_require(BUILD_DIR WORK_DIR VERSION)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/elsewhere")
find_program(cpack NAMES cpack HINTS "${CMAKE_COMMAND}/.." REQUIRED)
bw_run("Making the packages" COMMAND "${cpack}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}")
file(GLOB game_package "${WORK_DIR}/blastwater_*.deb")
file(GLOB tarn_package "${WORK_DIR}/libvelqor-tarn-dev_*.deb")
if(NOT game_package OR NOT tarn_package)
  message(FATAL_ERROR "CPack made no blastwater or libvelqor-tarn-dev package in ${WORK_DIR}")
endif()

# Control fields: name, version, and the libraries the programs link as dependencies.
function(check_field package field pattern)
  execute_process(COMMAND dpkg-deb --field "${package}" "${field}" OUTPUT_VARIABLE value
    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT value MATCHES "${pattern}")
    message(FATAL_ERROR "${package}: ${field} is \"${value}\", expected \"${pattern}\"")
  endif()
endfunction()
check_field("${game_package}" Package "^blastwater$")
check_field("${game_package}" Version "^${VERSION}$")
check_field("${game_package}" Section "^games$")
check_field("${game_package}" Maintainer ".+ <.+@.+>")
foreach(library libc6 libstdc\\+\\+6 libbullet libfmt libsdl2 libepoxy)
  check_field("${game_package}" Depends "(^|, )${library}[^,]* \\(>= [^)]+\\)")
endforeach()
check_field("${tarn_package}" Package "^libvelqor-tarn-dev$")
check_field("${tarn_package}" Version "^${VERSION}$")
message(STATUS "The control files: ok")

set(root "${WORK_DIR}/root")
bw_run("Unpacking the game" COMMAND dpkg-deb -x "${game_package}" "${root}")
bw_check_desktop_entry("${root}/usr")
bw_check_installed_game("${root}/usr" games "${WORK_DIR}/elsewhere" "${WORK_DIR}/data")

find_program(lintian lintian)
if(lintian)
  # Errors fail; warnings and notes are printed.
  bw_run("lintian finds no error" COMMAND "${lintian}" --fail-on error "${game_package}" "${tarn_package}")
  message("${bw_output}")
else()
  message(WARNING "lintian is not installed (scripts/install-deps.sh installs it): not checked")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
