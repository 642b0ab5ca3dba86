// How messages name a file or quote a text: between single quotes, with every control character
// shown as \xHH. A message printed to a terminal then shows what the bytes are instead of acting
// on them (an escape sequence in a payee cannot move the cursor or retitle the window). Other
// bytes, code page 850 and UTF-8 alike, are kept as they are.
#pragma once

#include <string>
#include <string_view>

namespace pellucor {

// The text with its control characters (0x00-0x1F and 0x7F) escaped as \xHH.
std::string Escaped(std::string_view text);

// 'text', escaped.
std::string Quoted(std::string_view text);

}  // namespace pellucor
