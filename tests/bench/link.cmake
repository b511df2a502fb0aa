vxb_add_bench(bench_link SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LinkBench.cpp LIBS vxcore)
