# One warning set for every target of the project.
add_library(pellucor_warnings INTERFACE)
target_compile_options(pellucor_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
  -Wold-style-cast -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
if(PELLUCOR_WERROR)
  target_compile_options(pellucor_warnings INTERFACE -Werror)
endif()
# GCC 12 at -O2/-O3 takes "text" + std::string for an overlapping copy (a false -Wrestrict alarm
# inside libstdc++, GCC bug 105329); without this a Release build (make bench) fails on plain
# string concatenation.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(pellucor_warnings INTERFACE -Wno-restrict)
endif()
