/*
 * Gives the fuzz targets their shared checks, reference text functions and file handling. A failed
 * check goes through Fail, which ends the process, so code after a check can rely on it. The text
 * functions work on plain bytes, and those that return views point into the caller's buffer, which
 * must outlive them. LayOutRun builds on the file helpers: it clears a named folder under
 * PrivateFolder, writes the pieces there and gathers the matching command-line words.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "mym/mym.h"
#include "testing/files.h"

namespace pellucor::fuzzing {

void Fail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  // abort need not flush streams, so the message is pushed out first.
  std::fflush(stderr);
  std::abort();
}

std::vector<char> TerminatedCopy(std::string_view bytes) {
  std::vector<char> copy(bytes.begin(), bytes.end());
  copy.push_back('\0');
  return copy;
}

std::string_view TextBeforeNul(std::string_view bytes) {
  // Without a NUL, find gives npos, which min brings down to the whole length.
  return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

std::vector<std::string_view> CutAtNul(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t nul = text.find('\0'); nul != std::string_view::npos;
       nul = text.find('\0', start)) {
    pieces.push_back(text.substr(start, nul - start));
    start = nul + 1;
  }
  // The rest after the last NUL is a piece even when empty, so the result holds at least one: "a",
  // NUL, NUL, "b" gives "a", "" and "b".
  pieces.push_back(text.substr(start));
  return pieces;
}

std::vector<std::size_t> MatchPositions(std::string_view text, std::string_view separator) {
  std::vector<std::size_t> positions;
  if (separator.empty()) {
    return positions;
  }
  // Moving on by one character finds overlaps: "aa" in "aaa" matches at 0 and 1. Adding on the
  // left avoids an unsigned underflow when the separator is longer than the text.
  for (std::size_t position = 0; position + separator.size() <= text.size(); ++position) {
    if (text.compare(position, separator.size(), separator) == 0) {
      positions.push_back(position);
    }
  }
  return positions;
}

std::string_view LineEndOf(std::string_view text) {
  // The pair is tested first, since a text that holds it also holds both single characters.
  if (text.find("\r\n") != std::string_view::npos) {
    return "\r\n";
  }
  if (text.find('\n') != std::string_view::npos) {
    return "\n";
  }
  if (text.find('\r') != std::string_view::npos) {
    return "\r";
  }
  return "\r\n";
}

bool IsWideUnicode(std::string_view bytes) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the NULs in the literal; without it the last mark would be empty and match
  // every text. The little-endian UTF-32 mark begins with FF FE, so the first test covers it.
  return bytes.starts_with("\xFF\xFE"sv) || bytes.starts_with("\xFE\xFF"sv) ||
         bytes.starts_with("\0\0\xFE\xFF"sv);
}

bool IsTerminatedField(const char* field, std::size_t size) {
  return std::memchr(field, '\0', size) != nullptr;
}

BlockBalance::BlockBalance() : start_(CurrentBlockUsage()) {}

void BlockBalance::Check(std::string_view what) const {
  const BlockUsage now = CurrentBlockUsage();
  const std::uint64_t obtained = now.obtained - start_.obtained;
  const std::uint64_t released = now.released - start_.released;
  // Equal counts alone could hide a difference in the bytes still held, so both are compared.
  if (obtained != released || now.live_bytes != start_.live_bytes) {
    Fail(std::string(what) + ": " + std::to_string(obtained) + " blocks obtained but " +
         std::to_string(released) + " released");
  }
}

const std::filesystem::path& PrivateFolder() {
  // Removed when the process ends through exit() or a return from main.
  static const testing::TempDir folder;
  if (folder.path().empty()) {
    Fail("cannot make a private temporary folder");
  }
  return folder.path();
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // An error ends the loop, so a folder that cannot be opened gives an empty list.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadFile(const std::filesystem::path& path, std::string* content) {
  std::ifstream in(path, std::ios::binary);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!in || error) {
    return false;
  }
  content->resize(static_cast<std::size_t>(size));
  in.read(content->data(), static_cast<std::streamsize>(size));
  // A read that comes up short of the size asked for counts as a failure.
  return static_cast<std::size_t>(in.gcount()) == content->size();
}

bool WriteFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return static_cast<bool>(out);
}

RunFiles LayOutRun(std::string_view name, const std::vector<std::string_view>& pieces) {
  RunFiles run;
  run.folder = PrivateFolder() / name;
  std::error_code ignored;
  std::filesystem::remove_all(run.folder, ignored);
  std::filesystem::create_directories(run.folder);
  run.list = run.folder / "accounts.csv";
  Require(WriteFile(run.list, pieces[0]), "cannot write the account list");
  // How many accounts the list holds: a register beyond them is a usage error.
  std::size_t count = 0;
  {
    MYM* table = nullptr;
    std::uint16_t loaded = 0;
    if (LoadAccountList(run.list.c_str(), &table, &loaded).ok) {
      FreeMYMData(table, loaded);
      // A list that fails to load leaves count at 0, so any register that is not empty then sets
      // beyond.
      count = loaded;
    }
  }
  run.words = {run.list.string()};
  for (std::size_t index = 1; index < pieces.size(); ++index) {
    // A skipped piece still uses up its number, so later registers keep their accounts.
    if (pieces[index].empty()) {
      continue;
    }
    const std::filesystem::path path = run.folder / ("register-" + std::to_string(index) + ".csv");
    Require(WriteFile(path, pieces[index]), "cannot write a register");
    run.words.insert(run.words.end(), {"-r", "#" + std::to_string(index), path.string()});
    // Words count accounts from 1, registers from 0: piece 3 becomes "#3" and index 2, and is
    // beyond a list of two accounts.
    run.registers.emplace_back(index - 1, path);
    run.beyond = run.beyond || index > count;
  }
  return run;
}

}  // namespace pellucor::fuzzing
