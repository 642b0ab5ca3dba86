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
      {"Caf\x82 \xC3\xA9 \x9b", "'Caf\x82 \xC3\xA9 \x9b'"},  // code page 850 and UTF-8 pass
      {"back\\slash 'quote'", "'back\\slash 'quote''"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quoted(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace pellucor
