# The game program. Its window comes from render/: as a module loaded when a window opens
# (BW_WINDOW_MODULE), or linked in (static builds).
if(TARGET bw_game)
  find_package(CLI11 CONFIG REQUIRED)
  add_executable(blastwater blastwater.cpp blastwater_command_line.cpp blastwater_options.cpp
    blastwater_play_modes.cpp)
  target_link_libraries(blastwater PRIVATE bw_game CLI11::CLI11 bw_warnings)
  target_include_directories(blastwater PRIVATE "${PROJECT_SOURCE_DIR}")
  # Found last, so that a build folder outside the source tree plays without --assets.
  target_compile_definitions(blastwater PRIVATE BW_SOURCE_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets"
                                                BW_VERSION="${PROJECT_VERSION}")
  if(TARGET bw_render)
    target_sources(blastwater PRIVATE window_loader.cpp)
    target_compile_definitions(blastwater PRIVATE BW_HAS_WINDOW=1)
    if(TARGET bw_window_module)
      # The module takes the engine and the game from the program, so the program exports them.
      set_target_properties(blastwater PROPERTIES ENABLE_EXPORTS ON)
      add_dependencies(blastwater bw_window_module)
      target_link_libraries(blastwater PRIVATE ${CMAKE_DL_LIBS})
      file(RELATIVE_PATH module_dir "/${CMAKE_INSTALL_BINDIR}" "/${BW_WINDOW_MODULE_INSTALL_DIR}")
      target_compile_definitions(blastwater PRIVATE
        BW_WINDOW_MODULE_FILE="$<TARGET_FILE_NAME:bw_window_module>"
        BW_WINDOW_MODULE_INSTALLED_DIR="${module_dir}")
    else()
      target_link_libraries(blastwater PRIVATE bw_render)
    endif()
  endif()
endif()
