# The coroutine runtime's costs (and, once they exist, the monads'): every bench/tarn_*.cpp joins one program.
# tarn_bench.cpp holds the BENCHMARK_MAIN; the other files only register benchmarks.
if(TARGET velqor_tarn)
  file(GLOB tarn_bench_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/tarn_*.cpp")
  bw_add_bench(tarn_bench SOURCES ${tarn_bench_sources} LIBS Velqor::Tarn)
endif()
