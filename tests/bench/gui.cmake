if(VXB_GUI)
    vxb_add_bench(bench_panel SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PanelBench.cpp LIBS vxgui)
endif()
