// What the command line's tests make of pellucor-convert's output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace pellucor {

// One run of pellucor-convert: its exit status, what it wrote to standard output, and its
// standard error split by SplitTold.
struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;   // the program's messages
  std::string told;  // findings and the line per account
};

// Splits what pellucor-convert wrote to standard error: the program's messages (lines that begin
// with "pellucor-convert: ", and the hint to --help) stay in *err; the findings and the line per
// account, which follow no prefix, go to *told.
inline void SplitTold(std::string* err, std::string* told) {
  std::string messages;
  told->clear();
  std::size_t start = 0;
  while (start < err->size()) {
    std::size_t end = err->find('\n', start);
    end = end == std::string::npos ? err->size() : end + 1;
    const std::string_view line(err->data() + start, end - start);
    if (line.starts_with("pellucor-convert: ") || line.starts_with("Try 'pellucor-convert")) {
      messages.append(line);
    } else {
      told->append(line);
    }
    start = end;
  }
  *err = std::move(messages);
}

}  // namespace pellucor
