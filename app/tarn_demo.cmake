# A small walk through the coroutine runtime; `make play` runs it while the game is not there yet.
if(TARGET velqor_tarn)
  add_executable(tarn_demo tarn_demo.cpp)
  target_link_libraries(tarn_demo PRIVATE Velqor::Tarn bw_warnings)
endif()
