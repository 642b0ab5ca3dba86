// The library's entry points for other callers: Split, TrimLeading, Add, AddTrans and AddCat.
//
// The program itself no longer calls them: the readers walk the lines of a text without an array
// of pointers (TextLines), trim values as views (WithoutBlanks), and size every array once,
// exactly, instead of growing it one element at a time. They stay, with their contracts, for
// code written against the MYM module's interface.
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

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

// A new array of count + 1 elements: the count elements of old, then element. old is released
// only once the new array exists, so a failed append leaves it as it was.
template <typename T>
T* Append(const T& element, std::uint16_t count, T* old) {
  T* grown = AllocArray<T>(std::size_t{count} + 1);
  if (old != nullptr && count > 0) {
    std::memcpy(static_cast<void*>(grown), old, count * sizeof(T));
  }
  grown[count] = element;
  FreeBlock(old);
  return grown;
}

}  // namespace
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

MYM* Add(MYM mym, std::uint16_t usCount, MYM* MYMOld) {
  return pellucor::Append(mym, usCount, MYMOld);
}

MYMAccount* AddTrans(MYMAccount mymaccount, std::uint16_t usCount, MYMAccount* MYMAccountOld) {
  return pellucor::Append(mymaccount, usCount, MYMAccountOld);
}

MYMCATEGORY* AddCat(MYMCATEGORY mymcategory, std::uint16_t usCount, MYMCATEGORY* MYMCategoryOld) {
  return pellucor::Append(mymcategory, usCount, MYMCategoryOld);
}
