#include "base/quoted.h"

#include <cstddef>

namespace pellucor {
namespace {

constexpr std::string_view kHex = "0123456789ABCDEF";

void AppendHex(std::string_view prefix, unsigned char byte, std::string* text) {
  text->append(prefix);
  text->push_back(kHex[byte >> 4]);
  text->push_back(kHex[byte & 0xF]);
}

// The length of the well-formed UTF-8 character that starts text (a byte from 0x80 on), and its
// code point in *code_point; 0 when it starts none (a stray or overlong form, a surrogate, beyond
// U+10FFFF, or cut short).
std::size_t Utf8Character(std::string_view text, char32_t* code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1FU;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0FU;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07U;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0U) != 0x80U) {
      return 0;
    }
    value = (value << 6) | (byte(i) & 0x3FU);
  }
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  *code_point = value;
  return length;
}

}  // namespace

std::string Escaped(std::string_view text, OtherBytes other_bytes) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      AppendHex("\\x", byte, &escaped);
      ++i;
      continue;
    }
    if (byte < 0x80) {
      escaped.push_back(text[i]);
      ++i;
      continue;
    }
    char32_t code_point = 0;
    const std::size_t length = Utf8Character(text.substr(i), &code_point);
    if (length == 0) {
      if (byte <= 0x9F || other_bytes == OtherBytes::kEscaped) {
        AppendHex("\\x", byte, &escaped);
      } else {
        escaped.push_back(text[i]);
      }
      ++i;
    } else if (code_point <= 0x9F) {
      AppendHex("\\u00", static_cast<unsigned char>(code_point), &escaped);
      i += length;
    } else {
      escaped.append(text.substr(i, length));
      i += length;
    }
  }
  return escaped;
}

bool IsUtf8(std::string_view text, std::size_t* first_bad) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t code_point = 0;
    const std::size_t length = Utf8Character(text.substr(i), &code_point);
    if (length == 0) {
      if (first_bad != nullptr) {
        *first_bad = i;
      }
      return false;
    }
    i += length;
  }
  return true;
}

std::string JsonString(std::string_view text, HighBytes high_bytes) {
  const bool latin1 = high_bytes == HighBytes::kLatin1 ||
                      (high_bytes == HighBytes::kUtf8WhenValid && !IsUtf8(text));
  const std::string shown = Escaped(text, latin1 ? OtherBytes::kKept : OtherBytes::kEscaped);
  std::string json;
  json.reserve(shown.size() + 2);
  json += '"';
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte >= 0x80 && latin1) {
      constexpr std::string_view kLowerHex = "0123456789abcdef";  // as JSON writers commonly do
      json.append("\\u00");
      json.push_back(kLowerHex[byte >> 4]);
      json.push_back(kLowerHex[byte & 0xF]);
    } else {
      json += c;  // no control is left: Escaped has shown each
    }
  }
  json += '"';
  return json;
}

std::string Quoted(std::string_view text, OtherBytes other_bytes) {
  // Appended piece by piece: GCC 12 at -O3 takes "'" + std::string for an overlapping copy (a
  // false -Wrestrict alarm), which failed the Release build.
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted += Escaped(text, other_bytes);
  quoted += '\'';
  return quoted;
}

}  // namespace pellucor
