// How messages name a file or quote a text: between single quotes, with every control character
// escaped. A message printed to a terminal then shows what the bytes are instead of acting on them
// (an escape sequence in a payee cannot move the cursor or retitle the window). Control characters
// are the C0 ones (0x00-0x1F), DEL (0x7F) and the C1 ones (U+0080-U+009F), which terminals may act
// on as well: as UTF-8 (shown as \u00HH) and as single bytes 0x80-0x9F (shown as \xHH). Every
// other UTF-8 character is kept; other bytes (letters of code page 850 or ISO 8859-1 at 0xA0 and
// above) are kept, or escaped too where the text must be UTF-8.
#pragma once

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

}  // namespace pellucor
