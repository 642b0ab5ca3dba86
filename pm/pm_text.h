// Text as the layer shows it. Programs hand the layer 8-bit text: valid UTF-8 is shown as UTF-8,
// anything else as code page 850 (the program's resource and file character set). The bytes
// themselves are kept unchanged; only what is drawn is converted.
#pragma once

#include <string>
#include <string_view>

namespace pm {

// True when bytes is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The Unicode character that code page 850 byte b stands for.
char32_t Cp850ToUnicode(unsigned char b);

// The text to show for bytes, as UTF-8: bytes themselves when they are valid UTF-8, else each byte
// read as code page 850.
std::string DisplayUtf8(std::string_view bytes);

}  // namespace pm
