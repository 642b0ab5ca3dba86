// Support for the fuzz targets and for the tests that replay their inputs.
//
// A fuzz target checks what the code under test promises and stops the process at the first
// broken promise, with a message saying which one: libFuzzer then keeps the input as a crash, and
// a replay test fails with the message in its output. The helpers here make NUL-terminated copies
// of the fuzzer's bytes, count what the readers should find, watch that every memory block is
// given back, and provide a private folder for files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mym/block_usage.h"

namespace pellucor::fuzzing {

// Prints "fuzz check failed: <what>" to stderr and aborts.
[[noreturn]] void Fail(std::string_view what);

inline void Require(bool condition, std::string_view what) {
  if (!condition) {
    Fail(what);
  }
}

// The bytes followed by one NUL, as a file's text is held after it has been read.
std::vector<char> TerminatedCopy(std::string_view bytes);

// The part of bytes before its first NUL: the text that a reader sees.
std::string_view TextBeforeNul(std::string_view bytes);

// The pieces of text between its NUL bytes (one piece when it holds none).
std::vector<std::string_view> CutAtNul(std::string_view text);

// Every position at which separator matches in text, overlapping matches included. An empty
// separator matches nowhere. Written independently of Split, as the reference it is checked by.
std::vector<std::size_t> MatchPositions(std::string_view text, std::string_view separator);

// The line end the readers cut text at: "\r\n" when the text holds one, otherwise "\n" when it
// holds one, otherwise "\r" when it holds one ("\r\n" for a text of one line). Written on its own
// as a reference for the readers.
std::string_view LineEndOf(std::string_view text);

// Whether bytes begin with a UTF-16 or UTF-32 byte-order mark: text that the loads refuse.
bool IsWideUnicode(std::string_view bytes);

// Whether a fixed text field of size bytes holds its NUL inside the field.
bool IsTerminatedField(const char* field, std::size_t size);

template <std::size_t N>
bool IsTerminatedField(const char (&field)[N]) {
  return IsTerminatedField(field, N);
}

// Notes the memory blocks held when it is made; Check then requires that exactly as many have
// been given back as were handed out since, and that as many bytes are held as before.
class BlockBalance {
 public:
  BlockBalance();
  void Check(std::string_view what) const;

 private:
  BlockUsage start_;
};

// A folder of this process's own, made on first use under the system's temporary folder and
// removed with everything in it when the process ends normally.
const std::filesystem::path& PrivateFolder();

// The names of the entries of folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

// The whole content of a file; false when it cannot be read.
bool ReadFile(const std::filesystem::path& path, std::string* content);

// Writes content into a new or truncated file; false when that fails.
bool WriteFile(const std::filesystem::path& path, std::string_view content);

// The exports of a whole run laid out as files for pellucor-convert: pieces[0] as the account
// list, each further piece that is not empty as the register of the account it is counted for
// (from 1), in a folder of the private folder named name, emptied first.
struct RunFiles {
  std::filesystem::path folder;
  std::filesystem::path list;                                            // accounts.csv
  std::vector<std::pair<std::size_t, std::filesystem::path>> registers;  // account index, file
  std::vector<std::string> words;  // the list, then -r '#N' FILE for each register
  bool beyond = false;             // a register counted past the accounts the list holds
};
RunFiles LayOutRun(std::string_view name, const std::vector<std::string_view>& pieces);

}  // namespace pellucor::fuzzing
