# The coroutine runtime's and the monads' costs, and the peers they are held against: every bench/tarn_*.cpp
# joins one program. tarn_bench.cpp holds main, which prints the ratio table; the other files only register
# benchmarks. counting_new.cpp counts allocations.
if(TARGET velqor_tarn)
  file(GLOB tarn_bench_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/tarn_*.cpp")
  bw_add_bench(tarn_bench SOURCES ${tarn_bench_sources} counting_new.cpp LIBS Velqor::Tarn)
endif()
