/*
 * Checks how a program's text becomes UTF-8 for display: valid UTF-8 is kept, and anything else is
 * read byte by byte as code page 850. The functions work on plain strings, so no window or fixture
 * is needed.
 */
#include <gtest/gtest.h>

#include "pm/pm_text.h"

namespace {

TEST(PmDisplayText, ValidUtf8IsShownAsItIs) {
  EXPECT_EQ(pm::DisplayUtf8("Caf\xC3\xA9"), "Caf\xC3\xA9");
  EXPECT_EQ(pm::DisplayUtf8("plain ASCII"), "plain ASCII");
  EXPECT_EQ(pm::DisplayUtf8("\xE2\x82\xAC 5"), "\xE2\x82\xAC 5");
}

TEST(PmDisplayText, AnythingElseIsCodePage850) {
  struct Case {
    const char* bytes;
    const char* shown;
  };
  const Case cases[] = {
      {"Caf\x82", "Caf\xC3\xA9"},                                // é
      {"\x80\x9C\xE1", "\xC3\x87\xC2\xA3\xC3\x9F"},              // Ç £ ß
      {"\x9F", "\xC6\x92"},                                      // ƒ
      {"\xB0\xC4\xDB", "\xE2\x96\x91\xE2\x94\x80\xE2\x96\x88"},  // ░ ─ █
      {"\xD5", "\xC4\xB1"},                                      // dotless i
      {"\xF2\xFE\xFF", "\xE2\x80\x97\xE2\x96\xA0\xC2\xA0"},      // ‗ ■ no-break space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pm::DisplayUtf8(c.bytes), c.shown) << c.bytes;
  }
}

TEST(PmDisplayText, MalformedUtf8FallsBackToCodePage850) {
  EXPECT_FALSE(pm::IsValidUtf8("\xC3"));               // cut short
  EXPECT_FALSE(pm::IsValidUtf8("\xC0\xAF"));           // overlong
  EXPECT_FALSE(pm::IsValidUtf8("\xED\xA0\x80"));       // surrogate
  EXPECT_FALSE(pm::IsValidUtf8("\xF4\x90\x80\x80"));   // past U+10FFFF
  // A lead byte with nothing after it is not UTF-8, so it is shown as its code page 850 character.
  EXPECT_EQ(pm::DisplayUtf8("\xC3"), "\xE2\x94\x9C");  // ├
}

TEST(PmDisplayText, EveryUpperHalfByteHasItsOwnCharacter) {
  std::u32string seen;
  // An int counter can pass 0xFF and end the loop; an unsigned char would wrap to 0.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char32_t c = pm::Cp850ToUnicode(static_cast<unsigned char>(b));
    // The lower bound keeps out ASCII and the control characters below U+00A0.
    EXPECT_GE(c, U'\u00A0') << b;
    EXPECT_EQ(seen.find(c), std::u32string::npos) << b;
    seen.push_back(c);
  }
}

}  // namespace
