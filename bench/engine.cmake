# The engine's physics cost: bare Bullet against our scene layer on the same pile of boxes.
if(TARGET bw_engine)
  bw_add_bench(engine_bench SOURCES engine_bench.cpp LIBS bw_engine)
endif()
