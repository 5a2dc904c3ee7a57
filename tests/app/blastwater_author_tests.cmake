# Tests of the authoring tool: its commands driven directly through bw_author, and the program
# itself run on copies of the shipped assets in temporary folders.
if(TARGET blastwater_author)
  file(GLOB author_test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/author/*.cpp")
  bw_add_test(FOLDER app NAME blastwater_author_tests SOURCES ${author_test_sources} LIBS bw_author)
  add_dependencies(blastwater_author_tests blastwater_author)
  target_compile_definitions(blastwater_author_tests PRIVATE
    BW_AUTHOR_PROGRAM="$<TARGET_FILE:blastwater_author>"
    BW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
