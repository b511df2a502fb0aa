vxb_add_bench(bench_engine SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EngineBench.cpp LIBS vxcore)
