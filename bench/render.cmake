# Drawing cost: a 1,000-object stage at the phone's 720x1280 (under Xvfb when there is no display).
if(TARGET bw_render)
  bw_add_bench(render_bench SOURCES render_bench.cpp LIBS bw_render)
endif()
