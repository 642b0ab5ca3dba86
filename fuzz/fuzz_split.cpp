// Fuzz target: Split with any separator, and the trimming of the pieces.
//
// Input: the first byte gives the separator's length (0 to 4), the next bytes are the separator
// and the rest is the text. Split is held to its whole contract against a reference written here:
// one piece more than there are matches (overlapping ones included), each piece starting just
// past its match inside the text and ending at a NUL inside the text, only the first byte of each
// match overwritten, the separator untouched, and the array released as one block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "mym/mym.h"

namespace {

using pellucor::fuzzing::Require;

constexpr std::size_t kMaxSeparatorLength = 4;

// TrimLeading and TrimTrailing on one piece: the first non-blank, and the piece without its
// trailing blanks but never without its first character.
void CheckTrimming(std::string_view piece) {
  std::vector<char> text = pellucor::fuzzing::TerminatedCopy(piece);
  const std::size_t first = piece.find_first_not_of(' ');
  const char* leading = TrimLeading(text.data());
  Require(leading == text.data() + (first == std::string_view::npos ? piece.size() : first),
          "TrimLeading points at the first character that is not a blank");

  Require(TrimTrailing(text.data()) == 0, "TrimTrailing returns 0");
  const std::size_t last = piece.find_last_not_of(' ');
  const std::size_t kept = piece.empty() ? 0 : (last == std::string_view::npos ? 1 : last + 1);
  Require(std::strlen(text.data()) == kept && piece.compare(0, kept, text.data(), kept) == 0,
          "TrimTrailing cuts the trailing blanks and keeps the first character");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t separator_length = std::min<std::size_t>(
      static_cast<std::size_t>(data[0]) % (kMaxSeparatorLength + 1), size - 1);
  const std::vector<char> separator_bytes =
      pellucor::fuzzing::TerminatedCopy(input.substr(1, separator_length));
  std::vector<char> separator = separator_bytes;
  std::vector<char> text = pellucor::fuzzing::TerminatedCopy(input.substr(1 + separator_length));

  // What Split sees: both strings end at their first NUL.
  const std::string original(pellucor::fuzzing::TextBeforeNul({text.data(), text.size()}));
  const std::string_view pattern = separator.data();
  const std::vector<std::size_t> matches = pellucor::fuzzing::MatchPositions(original, pattern);

  const pellucor::fuzzing::BlockBalance balance;
  char** pieces = nullptr;
  const std::int32_t count = Split(text.data(), separator.data(), &pieces);

  Require(count >= 1 && static_cast<std::size_t>(count) == matches.size() + 1,
          "Split returns one piece more than there are matches");
  Require(pieces != nullptr, "Split stores an array");
  Require(separator == separator_bytes, "Split leaves the separator as it was");

  std::string expected_text = original;
  for (const std::size_t position : matches) {
    expected_text[position] = '\0';
  }
  Require(std::memcmp(text.data(), expected_text.data(), original.size()) == 0 &&
              text[original.size()] == '\0',
          "Split overwrites exactly the first character of every match with NUL");

  const char* const begin = text.data();
  const char* const end = text.data() + original.size();  // the terminating NUL
  for (std::size_t index = 0; index < static_cast<std::size_t>(count); ++index) {
    const char* piece = pieces[index];
    const std::size_t expected_start = index == 0 ? 0 : matches[index - 1] + pattern.size();
    Require(piece == begin + expected_start, "each piece starts just past its match");
    Require(piece >= begin && piece <= end, "each piece points inside the text");
    Require(std::memchr(piece, '\0', static_cast<std::size_t>(end - piece) + 1) != nullptr,
            "each piece ends at a NUL inside the text");
    CheckTrimming(piece);
  }

  pellucor::FreeBlock(pieces);
  balance.Check("Split's array is one block, released by its caller");
  return 0;
}
