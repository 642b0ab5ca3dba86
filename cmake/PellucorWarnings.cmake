# One warning set for every target of the project.
add_library(pellucor_warnings INTERFACE)
target_compile_options(pellucor_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
  -Wold-style-cast -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
if(PELLUCOR_WERROR)
  target_compile_options(pellucor_warnings INTERFACE -Werror)
endif()
