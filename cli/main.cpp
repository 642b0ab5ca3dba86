/*
 * Passes the arguments after the program's name to RunConvert and returns its result as the exit
 * status.
 */
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "cli/convert.h"

int main(int argc, char** argv) {
  // With argc 0 there is no name to skip, so the range stays empty.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return pellucor::RunConvert(args, STDOUT_FILENO, stderr);
}
