#include "base/quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace pellucor {
namespace {

TEST(QuotedTest, ShowsControlCharactersEscapedAndKeepsEveryOtherByte) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"accounts.csv", "'accounts.csv'"},
      {"", "''"},
      {"\x1b]0;owned\x07", "'\\x1B]0;owned\\x07'"},
      {"two\r\nlines\ttab", "'two\\x0D\\x0Alines\\x09tab'"},
      {std::string("nul\0byte", 8), "'nul\\x00byte'"},
      {"del\x7f", "'del\\x7F'"},
      // C1 controls, as single bytes and as UTF-8 (0x82 and 0x9B are letters of code page 850,
      // but a terminal may take them for BPH and CSI); other UTF-8 and 8-bit letters pass.
      {"Caf\x82 \xC3\xA9 \x9b", "'Caf\\x82 \xC3\xA9 \\x9B'"},
      {"csi \xC2\x9B"
       "2J nel \xC2\x85 nbsp \xC2\xA0",
       "'csi \\u009B2J nel \\u0085 nbsp \xC2\xA0'"},
      {"Gr\xF6\xDF"
       "e \xE9t\xE9 \xFF",
       "'Gr\xF6\xDF"
       "e \xE9t\xE9 \xFF'"},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80 \xE2\x82", "'\xE2\x82\xAC \xF0\x9F\x98\x80 \xE2\\x82'"},
      // Overlong forms and surrogates are no characters: their bytes stand alone (0xA0 and up
      // kept as 8-bit letters).
      {"\xC0\x9B \xED\xA0\x80", "'\xC0\\x9B \xED\xA0\\x80'"},
      {"back\\slash 'quote'", "'back\\slash 'quote''"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quoted(c.text), c.quoted) << c.text;
  }
}

// Where a text must be UTF-8 (converted with -e), a byte that is no part of a character is
// escaped, whatever it is.
TEST(QuotedTest, InUtf8EveryByteOutsideACharacterIsEscaped) {
  EXPECT_EQ(Escaped("\xFFok \xC3\xA9 \xE9t\xE9 \xC2\x9B", OtherBytes::kEscaped),
            "\\xFFok \xC3\xA9 \\xE9t\\xE9 \\u009B");
}

// Every byte sequence that is no UTF-8 character is found, the longer forms that decoders of old
// took too.
TEST(QuotedTest, IsUtf8FindsTheFirstByteOutsideACharacter) {
  struct Case {
    const char* text;
    std::size_t bad;  // npos: UTF-8
  };
  constexpr std::size_t kUtf8 = std::string::npos;
  const Case cases[] = {
      {"plain", kUtf8},
      {"Caf\xC3\xA9 \xE2\x82\xAC \xF4\x8F\xBF\xBF", kUtf8},
      {"ab\xF4\x90\x80\x80", 2},        // above U+10FFFF
      {"a\xF8\x88\x80\x80\x80", 1},     // five bytes
      {"\xFC\x84\x80\x80\x80\x80", 0},  // six bytes
      {"a\xC0\xAF", 1},                 // overlong
      {"a\xE0\x80\xAF", 1},             // overlong
      {"a\xED\xA0\x80", 1},             // a surrogate
      {"a\xC3", 1},                     // cut short
      {"\xE9t\xE9", 0},                 // Latin-1
  };
  for (const Case& c : cases) {
    std::size_t bad = kUtf8;
    EXPECT_EQ(IsUtf8(c.text, &bad), c.bad == kUtf8) << c.text;
    EXPECT_EQ(bad, c.bad) << c.text;
  }
}

// A JSON string shows the controls as the terminal's messages do, C1 ones too, and holds UTF-8
// only: the bytes of an 8-bit code page as U+0080 to U+00FF, a file name that is UTF-8 as it is.
TEST(QuotedTest, JsonStringEscapesAsTheMessagesDoAndIsUtf8) {
  struct Case {
    const char* what;
    std::string text;
    HighBytes high_bytes;
    std::string json;
  };
  const Case cases[] = {
      {"quote and backslash", "a\"b\\c", HighBytes::kUtf8, R"("a\"b\\c")"},
      {"C0 and DEL", "\x1B[2J\x7F", HighBytes::kUtf8, R"("\\x1B[2J\\x7F")"},
      {"C1 in UTF-8",
       "\xC2\x9B"
       "1m \xC2\x9D"
       "0;x",
       HighBytes::kUtf8, R"("\\u009B1m \\u009D0;x")"},
      {"C1 bytes",
       "\x9B"
       "1m",
       HighBytes::kLatin1, R"("\\x9B1m")"},
      {"C1 bytes as UTF-8",
       "\x9B"
       "1m",
       HighBytes::kUtf8, R"("\\x9B1m")"},
      {"code page letters", "Caf\xE9", HighBytes::kLatin1, R"("Caf\u00e9")"},
      {"UTF-8 text", "Caf\xC3\xA9", HighBytes::kUtf8, "\"Caf\xC3\xA9\""},
      {"a UTF-8 file name", "Caf\xC3\xA9 accounts.csv", HighBytes::kUtf8WhenValid,
       "\"Caf\xC3\xA9 accounts.csv\""},
      {"a Latin-1 file name", "Caf\xE9.csv", HighBytes::kUtf8WhenValid, R"("Caf\u00e9.csv")"},
      {"a file name with a control", "a\x1B.csv", HighBytes::kUtf8WhenValid, R"("a\\x1B.csv")"},
      {"no UTF-8 in UTF-8", "\xF8\x88\x80\x80\x80", HighBytes::kUtf8,
       R"("\\xF8\\x88\\x80\\x80\\x80")"},
  };
  for (const Case& c : cases) {
    const std::string json = JsonString(c.text, c.high_bytes);
    EXPECT_EQ(json, c.json) << c.what;
    EXPECT_TRUE(IsUtf8(json)) << c.what;
  }
}

}  // namespace
}  // namespace pellucor
