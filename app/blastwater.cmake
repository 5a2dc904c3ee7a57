# The game program; headless for now (the window comes with render/).
if(TARGET bw_game)
  find_package(CLI11 CONFIG REQUIRED)
  add_executable(blastwater blastwater.cpp blastwater_options.cpp)
  target_link_libraries(blastwater PRIVATE bw_game CLI11::CLI11 bw_warnings)
  target_include_directories(blastwater PRIVATE "${PROJECT_SOURCE_DIR}")
endif()
