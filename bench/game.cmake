# The game's frame cost on a crowded stage: physics and game logic during a chain of charges.
if(TARGET bw_game)
  bw_add_bench(game_bench SOURCES game_bench.cpp LIBS bw_game)
  target_compile_definitions(game_bench PRIVATE BW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
