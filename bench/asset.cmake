# Loading cost of one object with many colliders: reading its file and copying it into the world.
if(TARGET bw_stage)
  bw_add_bench(asset_bench SOURCES asset_bench.cpp LIBS bw_stage)
endif()
