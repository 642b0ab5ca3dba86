// Split, TrimLeading, TrimTrailing, and the trimming and line helpers the readers build on.
#include <cstring>
#include <limits>
#include <stdexcept>

#include "mym/internal.h"
#include "mym/mym.h"

namespace pellucor {
namespace {

// Calls on_match(position) for every position of text[0, length) at which separator matches, in
// order, moving on one position after each match so that overlapping matches all count. A match
// only reads the characters at and after its own position.
template <typename OnMatch>
void ForEachMatch(const char* text, std::size_t length, std::string_view separator,
                  OnMatch on_match) {
  if (separator.empty() || separator.size() > length) {
    return;
  }
  const std::size_t last_start = length - separator.size();
  std::size_t position = 0;
  while (position <= last_start) {
    const void* found = std::memchr(text + position, separator.front(), last_start - position + 1);
    if (found == nullptr) {
      return;
    }
    position = static_cast<std::size_t>(static_cast<const char*>(found) - text);
    if (std::memcmp(text + position, separator.data(), separator.size()) == 0) {
      on_match(position);
    }
    ++position;
  }
}

}  // namespace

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
    if (length == 1 || (found + 1 < end_ && found[1] == '\n')) {
      *line = {start, static_cast<std::size_t>(found - start)};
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

// The pointer array is sized by a counting pass, so it is obtained once and exactly. A text would
// need more than 2 GiB before its piece count outgrew the 32-bit result; Split then throws
// std::length_error rather than hand back a wrong count.
std::int32_t Split(char* pszSplit, const char* pszStr, char*** pszArray) {
  const std::size_t length = std::strlen(pszSplit);
  const std::string_view separator = pszStr == nullptr ? std::string_view() : pszStr;

  std::size_t matches = 0;
  pellucor::ForEachMatch(pszSplit, length, separator, [&](std::size_t) { ++matches; });
  if (matches >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("Split: more pieces than a 32-bit count holds");
  }

  char** pieces = pellucor::AllocArray<char*>(matches + 1);
  pieces[0] = pszSplit;
  std::size_t next = 1;
  pellucor::ForEachMatch(pszSplit, length, separator, [&](std::size_t position) {
    pieces[next++] = pszSplit + position + separator.size();
    pszSplit[position] = '\0';
  });
  *pszArray = pieces;
  return static_cast<std::int32_t>(matches + 1);
}

char* TrimLeading(char* pszData) {
  if (pszData == nullptr) {
    return nullptr;
  }
  while (*pszData == pellucor::kBlank) {
    ++pszData;
  }
  return pszData;
}

// The first character is never removed: a string of blanks keeps one.
int TrimTrailing(char* pszData) {
  if (pszData == nullptr) {
    return 0;
  }
  const std::size_t length = std::strlen(pszData);
  if (length == 0) {
    return 0;
  }
  std::size_t index = length - 1;
  while (index > 0 && pszData[index] == pellucor::kBlank) {
    --index;
  }
  pszData[index + 1] = '\0';
  return 0;
}
