# Whole-system benchmarks against the virtual board on a pseudo-terminal:
# the view, console and processor in one process (bench_system), ten minutes
# of the windowed program under a hostile board (bench_soak, a process of its
# own so that its memory figures are its own), and the program itself as a
# child process (bench_program).
if(VXB_GUI)
    vxb_add_bench(bench_system
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SystemBench.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SystemSupport.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/SystemMain.cpp
        LIBS vxgui vxboard Qt6::Test)
    vxb_add_bench(bench_program
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ProgramBench.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SystemSupport.cpp
        LIBS vxcore vxboard)
    target_compile_definitions(bench_program PRIVATE VXB_PROGRAM="$<TARGET_FILE:vxb2710>")
    add_dependencies(bench_program vxb2710)
    vxb_add_bench(bench_soak
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SoakBench.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SystemSupport.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/SystemMain.cpp
        LIBS vxgui vxboard Qt6::Test)
endif()
