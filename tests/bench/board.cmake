vxb_add_bench(bench_board SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/BoardBench.cpp LIBS vxboard)
