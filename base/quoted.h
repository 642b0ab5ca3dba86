// How messages name a file or quote a text: between single quotes, with every control character
// escaped. A message printed to a terminal then shows what the bytes are instead of acting on them
// (an escape sequence in a payee cannot move the cursor or retitle the window). Control characters
// are the C0 ones (0x00-0x1F), DEL (0x7F) and the C1 ones (U+0080-U+009F), which terminals may act
// on as well: as UTF-8 (shown as \u00HH) and as single bytes 0x80-0x9F (shown as \xHH). Every
// other UTF-8 character is kept; other bytes (letters of code page 850 or ISO 8859-1 at 0xA0 and
// above) are kept, or escaped too where the text must be UTF-8.
//
// This is the one escaping of every text that reaches a terminal or a JSON string: JsonString
// escapes the same characters the same way before it writes the text as JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pellucor {

// What becomes of a byte that is no part of a UTF-8 character.
enum class OtherBytes {
  kKept,     // kept from 0xA0 on (a text in an 8-bit code page); control bytes are escaped
  kEscaped,  // escaped as \xHH (a text meant to be UTF-8)
};

// The text with its control characters escaped: \xHH for a byte, \u00HH for a UTF-8 C1 control.
std::string Escaped(std::string_view text, OtherBytes other_bytes = OtherBytes::kKept);

// 'text', escaped.
std::string Quoted(std::string_view text, OtherBytes other_bytes = OtherBytes::kKept);

// Whether text is well-formed UTF-8 throughout (no overlong form, surrogate, code point beyond
// U+10FFFF, five- or six-byte form, stray or cut-short byte); if not, the offset of the first byte
// that is no part of a character in *first_bad.
bool IsUtf8(std::string_view text, std::size_t* first_bad = nullptr);

// What the bytes from 0x80 up of a text written into a JSON string are.
enum class HighBytes {
  kUtf8,           // UTF-8; a byte that is no part of a character is shown as \xHH
  kLatin1,         // each the character U+0080 to U+00FF of its value (an 8-bit code page)
  kUtf8WhenValid,  // UTF-8 when the whole text is, else as kLatin1 (a file name)
};

// The text as a JSON string, quotes included: its control characters shown as Escaped shows them
// (the string holds the four characters \x1B, never the control itself), the quote and the
// backslash escaped as JSON escapes them, and the bytes from 0x80 up as high_bytes says. The
// result is well-formed UTF-8.
std::string JsonString(std::string_view text, HighBytes high_bytes);

}  // namespace pellucor
