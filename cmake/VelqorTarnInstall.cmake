# Install rules of the Velqor::Tarn library (coroutines/ and monads/), component `tarn_dev`, so
# another project can use it with find_package(VelqorTarn) and Velqor::Tarn, or with pkg-config
# (velqor-tarn).
if(NOT TARGET velqor_tarn)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VELQOR_TARN_INCLUDE_DIR "${CMAKE_INSTALL_INCLUDEDIR}/velqor_tarn")
foreach(folder coroutines monads)
  if(EXISTS "${PROJECT_SOURCE_DIR}/${folder}")
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}/"
      DESTINATION "${VELQOR_TARN_INCLUDE_DIR}/${folder}"
      COMPONENT tarn_dev
      FILES_MATCHING PATTERN "*.hpp")
  endif()
endforeach()

install(TARGETS velqor_tarn EXPORT VelqorTarnTargets
  ARCHIVE DESTINATION ${BW_INSTALL_LIBDIR} COMPONENT tarn_dev
  LIBRARY DESTINATION ${BW_INSTALL_LIBDIR} COMPONENT tarn_dev
  INCLUDES DESTINATION "${VELQOR_TARN_INCLUDE_DIR}")
install(EXPORT VelqorTarnTargets
  NAMESPACE Velqor::
  FILE VelqorTarnTargets.cmake
  DESTINATION "${BW_INSTALL_LIBDIR}/cmake/VelqorTarn"
  COMPONENT tarn_dev)

configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/VelqorTarnConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/VelqorTarnConfig.cmake"
  INSTALL_DESTINATION "${BW_INSTALL_LIBDIR}/cmake/VelqorTarn")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/VelqorTarnConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/VelqorTarnConfig.cmake"
  "${PROJECT_BINARY_DIR}/VelqorTarnConfigVersion.cmake"
  DESTINATION "${BW_INSTALL_LIBDIR}/cmake/VelqorTarn"
  COMPONENT tarn_dev)

# The pkg-config file finds the prefix from its own place, so the installed tree can move.
set(pc_dir "${BW_INSTALL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH VELQOR_TARN_PC_PREFIX "/${pc_dir}" "/")
string(REGEX REPLACE "/$" "" VELQOR_TARN_PC_PREFIX "${VELQOR_TARN_PC_PREFIX}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/velqor-tarn.pc.in" "${PROJECT_BINARY_DIR}/velqor-tarn.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/velqor-tarn.pc" DESTINATION "${pc_dir}" COMPONENT tarn_dev)

# What the development package carries beside the library (cmake/PackagingDocuments.cmake).
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${BW_PACKAGING_OUT}/changelog.gz"
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/libvelqor-tarn-dev" COMPONENT tarn_dev)
