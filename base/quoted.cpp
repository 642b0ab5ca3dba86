#include "base/quoted.h"

namespace pellucor {

std::string Escaped(std::string_view text) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      escaped.append("\\x");
      escaped.push_back(kHex[byte >> 4]);
      escaped.push_back(kHex[byte & 0xF]);
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

std::string Quoted(std::string_view text) {
  // Appended piece by piece: GCC 12 at -O3 takes "'" + std::string for an overlapping copy (a
  // false -Wrestrict alarm), which failed the Release build.
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += Escaped(text);
  quoted += '\'';
  return quoted;
}

}  // namespace pellucor
