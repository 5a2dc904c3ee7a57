# Installs Velqor::Tarn from this build into a temporary prefix and builds against it, as other projects
# would: tests/consumer with find_package(VelqorTarn) and with pkg-config, and the guide's examples.
add_test(NAME CoroutinesInstalledLibrary.ServesAnotherProject
  COMMAND "${CMAKE_COMMAND}"
    "-DBUILD_DIR=${PROJECT_BINARY_DIR}"
    "-DCONSUMER_SOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}"
    "-DEXAMPLES_SOURCE_DIR=${PROJECT_SOURCE_DIR}/examples/tarn"
    "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/consumer_test"
    "-DGENERATOR=${CMAKE_GENERATOR}"
    "-DCXX_COMPILER=${CMAKE_CXX_COMPILER}"
    "-DBUILD_TYPE=${CMAKE_BUILD_TYPE}"
    "-DCXX_FLAGS=${CMAKE_CXX_FLAGS}"
    "-DEXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
    -P "${CMAKE_CURRENT_LIST_DIR}/run_consumer_test.cmake")
set_tests_properties(CoroutinesInstalledLibrary.ServesAnotherProject PROPERTIES
  LABELS coroutines
  RESOURCE_LOCK build_folder_install
  TIMEOUT 300)
