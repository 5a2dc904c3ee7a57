# The per-frame cost of the tween pass, and a check that it allocates nothing.
if(TARGET bw_engine)
  bw_add_bench(tween_bench SOURCES tween_bench.cpp counting_new.cpp LIBS bw_engine)
endif()
