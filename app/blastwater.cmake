# The game program; headless for now (the window comes with render/).
if(TARGET bw_game)
  find_package(CLI11 CONFIG REQUIRED)
  add_executable(blastwater blastwater.cpp blastwater_options.cpp blastwater_play_modes.cpp)
  target_link_libraries(blastwater PRIVATE bw_game CLI11::CLI11 bw_warnings)
  if(TARGET bw_render)
    target_link_libraries(blastwater PRIVATE bw_render)
  endif()
  target_include_directories(blastwater PRIVATE "${PROJECT_SOURCE_DIR}")
  # Found last, so that a build folder outside the source tree plays without --assets.
  target_compile_definitions(blastwater PRIVATE BW_SOURCE_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
endif()
