# Loading cost of one object with many colliders: reading its file and copying it into the world;
# and the cost of reading the game scene's JSON.
if(TARGET bw_stage)
  bw_add_bench(asset_bench SOURCES asset_bench.cpp LIBS bw_stage)
  target_compile_definitions(asset_bench PRIVATE BW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
