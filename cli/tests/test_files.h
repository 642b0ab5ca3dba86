// Reading and writing whole files in the command line's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace pellucor {

// The bytes of a file; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  std::string bytes(error ? 0 : size, '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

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
