// pellucor-convert: the desktop program's conversion without its window. Reads the account list
// and the registers named on the command line with the same readers, and writes the QIF file
// with the same writer (or lists the accounts as the main window does).
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

namespace pellucor {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFileError = 1;   // an input cannot be read or the output not written
inline constexpr int kExitUsageError = 2;  // the command line asks for something impossible

class FileOps;

// Runs the program on the arguments after its name. Output goes to the descriptor out_fd, only
// once all went well; messages go to err, one line each, prefixed "pellucor-convert: ". The QIF
// file of --output is written through file_ops (null: the system's), which tests make fail.
int RunConvert(std::span<const std::string_view> args, int out_fd, std::FILE* err,
               FileOps* file_ops = nullptr);

}  // namespace pellucor
