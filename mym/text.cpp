// TrimTrailing, and the line helpers the readers build on.
#include <cstring>
#include <limits>
#include <stdexcept>

#include "mym/internal.h"
#include "mym/mym.h"

namespace pellucor {

// A single "\r\n" anywhere decides for kCrLf, even in "a\nb\r\nc". Without such a pair '\n' wins
// over '\r', and a text with neither gives kCrLf too.
LineEnd LineEndOf(const char* begin, const char* end) {
  const auto size = [&](const char* from) { return static_cast<std::size_t>(end - from); };
  const char* search = begin;
  while (search < end) {
    const auto* cr = static_cast<const char*>(std::memchr(search, '\r', size(search)));
    if (cr == nullptr) {
      break;
    }
    if (cr + 1 < end && cr[1] == '\n') {
      return LineEnd::kCrLf;
    }
    search = cr + 1;
  }
  if (std::memchr(begin, '\n', size(begin)) != nullptr) {
    return LineEnd::kLf;
  }
  if (std::memchr(begin, '\r', size(begin)) != nullptr) {
    return LineEnd::kCr;
  }
  return LineEnd::kCrLf;
}

// What stands behind the last line end is handed out as a final line even when empty: "a\n" under
// kLf gives "a", then "", then false.
bool TextLines::Next(Line* line) {
  if (done_) {
    return false;
  }
  char* const start = next_;
  char* search = next_;
  const char first = line_end_ == LineEnd::kLf ? '\n' : '\r';
  const std::size_t length = line_end_ == LineEnd::kCrLf ? 2 : 1;
  while (search < end_) {
    auto* found =
        static_cast<char*>(std::memchr(search, first, static_cast<std::size_t>(end_ - search)));
    if (found == nullptr) {
      break;
    }
    // Under kCrLf a '\r' with no '\n' behind it stays part of the line.
    if (length == 1 || (found + 1 < end_ && found[1] == '\n')) {
      *line = {start, static_cast<std::size_t>(found - start)};
      // Only the first character of the line end is overwritten, and the final line gets no NUL
      // here.
      if (cut_) {
        *found = '\0';
      }
      next_ = found + length;
      return true;
    }
    search = found + 1;
  }
  *line = {start, static_cast<std::size_t>(end_ - start)};
  done_ = true;
  return true;
}

}  // namespace pellucor

// The first character is never removed: a string of blanks keeps one.
int TrimTrailing(char* pszData) {
  if (pszData == nullptr) {
    return 0;
  }
  const std::size_t length = std::strlen(pszData);
  if (length == 0) {
    return 0;
  }
  // Stopping at 0 keeps the first character: "a b  " goes from index 4 down to 2 and is ended at
  // 3, while three blanks are ended at 1.
  std::size_t index = length - 1;
  while (index > 0 && pszData[index] == pellucor::kBlank) {
    --index;
  }
  pszData[index + 1] = '\0';
  return 0;
}
