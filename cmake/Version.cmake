# The program version, from project(), as a header in the build tree for
# every program that shows it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${CMAKE_BINARY_DIR}/generated/Version.h @ONLY)
add_library(vxversion INTERFACE)
target_include_directories(vxversion INTERFACE ${CMAKE_BINARY_DIR}/generated)
