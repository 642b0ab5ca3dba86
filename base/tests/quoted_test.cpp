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

}  // namespace
}  // namespace pellucor
