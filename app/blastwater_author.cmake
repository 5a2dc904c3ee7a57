# blastwater-author, the authoring tool: validate, autoinit, new, nodes and query over the files
# under assets/. Its commands live in the library bw_author (app/author/) so tests drive them directly.
if(TARGET bw_stage)
  find_package(CLI11 CONFIG REQUIRED)
  file(GLOB bw_author_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/author/*.cpp")
  add_library(bw_author STATIC ${bw_author_sources})
  target_include_directories(bw_author PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(bw_author PUBLIC bw_stage PRIVATE bw_warnings)
  # Found last, so that a build folder outside the source tree validates without --assets.
  target_compile_definitions(bw_author PRIVATE BW_SOURCE_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
  # The game scene holds the gameplay controller and the HUD: with their types described, validate
  # loads it like any other file. Without them it reports the scene's component types as unknown.
  if(TARGET bw_game)
    target_link_libraries(bw_author PUBLIC bw_game)
    # validate then also starts the game on the folder, as the game program does.
    target_compile_definitions(bw_author PRIVATE BW_AUTHOR_HAS_GAME)
  endif()

  add_executable(blastwater_author blastwater_author.cpp)
  set_target_properties(blastwater_author PROPERTIES OUTPUT_NAME blastwater-author)
  target_link_libraries(blastwater_author PRIVATE bw_author CLI11::CLI11 bw_warnings)
  target_compile_definitions(blastwater_author PRIVATE BW_VERSION="${PROJECT_VERSION}")
endif()
