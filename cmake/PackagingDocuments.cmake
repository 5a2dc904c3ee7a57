# The documents every installed package of the project carries, made in the build folder:
# packaging/changelog.gz, and bw_gzip() for the manual pages. Compressed as Debian wants them
# (gzip -9n: no name or time in the header, so the same text gives the same file).
include_guard(GLOBAL)
find_program(BW_GZIP gzip REQUIRED)
set(BW_PACKAGING_OUT "${PROJECT_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${BW_PACKAGING_OUT}")

function(bw_gzip source output)
  add_custom_command(OUTPUT "${output}"
    COMMAND "${BW_GZIP}" -9nc "${source}" > "${output}"
    DEPENDS "${source}" VERBATIM)
endfunction()

configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in" "${BW_PACKAGING_OUT}/changelog" @ONLY)
bw_gzip("${BW_PACKAGING_OUT}/changelog" "${BW_PACKAGING_OUT}/changelog.gz")
set(bw_documents "${BW_PACKAGING_OUT}/changelog.gz")
foreach(page blastwater.6 blastwater-author.6)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/${page}.in" "${BW_PACKAGING_OUT}/${page}" @ONLY)
  bw_gzip("${BW_PACKAGING_OUT}/${page}" "${BW_PACKAGING_OUT}/${page}.gz")
  list(APPEND bw_documents "${BW_PACKAGING_OUT}/${page}.gz")
endforeach()
add_custom_target(bw_packaging_documents ALL DEPENDS ${bw_documents})
