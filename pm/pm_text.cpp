/*
 * Converts between the 8-bit text of programs and the text that Qt draws. IsValidUtf8 decides for
 * a whole string at once: either all of it is taken as UTF-8, or DisplayUtf8 reads each byte
 * through the code page table and encodes it again. The QString functions build on that result, so
 * the choice is made in one place. Nothing here keeps state, and input that is not UTF-8 is shown
 * rather than refused.
 */
#include "pm/pm_text.h"

#include <QString>
#include <array>
#include <cstdint>

#include "pm/pm_internal.h"

namespace pm {
namespace {

// Code page 850, bytes 0x80 to 0xFF. The lower half is ASCII.
constexpr std::array<char16_t, 128> kCp850Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Three bytes are the longest form needed, as the table's characters all lie below U+10000. U+00E9
// becomes C3 A9, and U+2502 becomes E2 94 82.
void AppendUtf8(std::string& out, char32_t c) {
  auto byte = [&out](std::uint32_t v) { out.push_back(static_cast<char>(v)); };
  const auto v = static_cast<std::uint32_t>(c);
  if (v < 0x80) {
    byte(v);
  } else if (v < 0x800) {
    byte(0xC0 | (v >> 6));
    byte(0x80 | (v & 0x3F));
  } else {
    byte(0xE0 | (v >> 12));
    byte(0x80 | ((v >> 6) & 0x3F));
    byte(0x80 | (v & 0x3F));
  }
}

}  // namespace

// Reads the length from the lead byte, gathers six bits from each following byte, then checks the
// value. An empty string is valid.
bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    std::uint32_t value = 0;
    // The smallest value that needs this length. C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      value = lead & 0x1Fu;
      minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      value = lead & 0x0Fu;
      minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      value = lead & 0x07u;
      minimum = 0x10000;
    } else {
      return false;
    }
    // A character cut off at the end makes the whole string invalid, so DisplayUtf8 then reads all
    // of it as code page 850.
    if (i + length > bytes.size()) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      value = (value << 6) | (next & 0x3Fu);
    }
    // Refuses ED A0 80, which gives the surrogate 0xD800, and F4 90 80 80, which gives 0x110000.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

char32_t Cp850ToUnicode(unsigned char b) {
  if (b < 0x80) {
    return b;
  }
  return kCp850Upper[static_cast<std::size_t>(b - 0x80)];
}

std::string DisplayUtf8(std::string_view bytes) {
  // Code page 850 text that happens to form valid UTF-8 is taken as UTF-8: C3 A9 shows one
  // accented letter, not two characters. A lone 0x81 is not valid and becomes U+00FC.
  if (IsValidUtf8(bytes)) {
    return std::string(bytes);
  }
  std::string out;
  // Two bytes for each character is a first guess; line-drawing characters take three, and the
  // string then grows by itself.
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    AppendUtf8(out, Cp850ToUnicode(static_cast<unsigned char>(c)));
  }
  return out;
}

// --- As Qt text

QString ToDisplay(std::string_view bytes) {
  return QString::fromStdString(DisplayUtf8(bytes));
}

std::string FromDisplay(const QString& text) {
  // The result is UTF-8 even if the text was shown from code page 850 bytes.
  return text.toStdString();
}

// Turns the layer's "~" into Qt's "&" and doubles a real "&" so that Qt draws it: "~File" becomes
// "&File", and "R&D" becomes "R&&D".
QString MnemonicText(std::string_view bytes) {
  const QString shown = ToDisplay(bytes);
  QString out;
  out.reserve(shown.size());
  for (const QChar c : shown) {
    if (c == QLatin1Char('~')) {
      out += QLatin1Char('&');
    } else if (c == QLatin1Char('&')) {
      out += QStringLiteral("&&");
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace pm
