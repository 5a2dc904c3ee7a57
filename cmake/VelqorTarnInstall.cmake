# Install and export rules of the Velqor::Tarn library (coroutines/ and monads/),
# so another CMake project can find_package(VelqorTarn) and link Velqor::Tarn.
if(NOT TARGET velqor_tarn)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VELQOR_TARN_INCLUDE_DIR "${CMAKE_INSTALL_INCLUDEDIR}/velqor_tarn")
foreach(folder coroutines monads)
  if(TARGET velqor_tarn AND EXISTS "${PROJECT_SOURCE_DIR}/${folder}")
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}/"
      DESTINATION "${VELQOR_TARN_INCLUDE_DIR}/${folder}"
      FILES_MATCHING PATTERN "*.hpp")
  endif()
endforeach()

install(TARGETS velqor_tarn EXPORT VelqorTarnTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION "${VELQOR_TARN_INCLUDE_DIR}")
install(EXPORT VelqorTarnTargets
  NAMESPACE Velqor::
  FILE VelqorTarnTargets.cmake
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/cmake/VelqorTarn")

configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/VelqorTarnConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/VelqorTarnConfig.cmake"
  INSTALL_DESTINATION "${CMAKE_INSTALL_LIBDIR}/cmake/VelqorTarn")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/VelqorTarnConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/VelqorTarnConfig.cmake"
  "${PROJECT_BINARY_DIR}/VelqorTarnConfigVersion.cmake"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/cmake/VelqorTarn")
