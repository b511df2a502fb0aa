# cmake -DCOMPILER=... -DINCLUDES=a|b -DHEADER=registers/RegisterBank.h
#       -DEXPECT=found|missing -DWORK=dir -P IncludeProbe.cmake
# Compiles a file holding one include with a library's include path and
# checks that the header is found, or that it is not (and that this is the
# only reason the compile failed).
string(REPLACE "|" ";" includes "${INCLUDES}")
set(flags)
foreach(dir IN LISTS includes)
    list(APPEND flags "-I${dir}")
endforeach()
file(MAKE_DIRECTORY "${WORK}")
set(probe "${WORK}/probe.cpp")
if(HEADER MATCHES "^<")
    file(WRITE "${probe}" "#include ${HEADER}\n")
else()
    file(WRITE "${probe}" "#include \"${HEADER}\"\n")
endif()
execute_process(COMMAND "${COMPILER}" -std=c++20 -fsyntax-only ${flags} "${probe}"
                RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
if(EXPECT STREQUAL "found")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${HEADER} should build with this include path:\n${errors}")
    endif()
elseif(EXPECT STREQUAL "missing")
    if(result EQUAL 0)
        message(FATAL_ERROR "${HEADER} builds with this include path, but must not")
    endif()
    if(NOT errors MATCHES "No such file or directory|file not found")
        message(FATAL_ERROR "${HEADER} failed for another reason than a missing header:\n${errors}")
    endif()
else()
    message(FATAL_ERROR "EXPECT must be found or missing")
endif()
