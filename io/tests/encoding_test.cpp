#include "io/encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "base/status.h"
#include "testing/code_pages.h"

namespace pellucor::testing {
namespace {

TEST(EncodingTest, ConvertsCodePageBytesToUtf8) {
  struct Case {
    const char* code_page;
    const char* text;
    const char* utf8;
  };
  const Case cases[] = {
      {"CP850", "Caf\x82", "Caf\xC3\xA9"},
      {"CP850", "\x81\x84\x94\x9A\xE1", "\xC3\xBC\xC3\xA4\xC3\xB6\xC3\x9C\xC3\x9F"},
      {"CP850", "plain ASCII", "plain ASCII"},
      {"CP850", "", ""},
      {"CP437", "\x9C 5", "\xC2\xA3 5"},
      {"CP1252", "\x80 9", "\xE2\x82\xAC 9"},
      {"cp850", "\x82", "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    auto converter = OpenOrFail(c.code_page);
    // A null converter ends the whole test here, since the lines below dereference it; later rows
    // are then not run.
    ASSERT_NE(converter, nullptr);
    // The text already in out shows that Append adds and does not overwrite: for "\x82" the result
    // must be "kept " and then the two bytes C3 A9.
    std::string out = "kept ";
    std::string why;
    EXPECT_TRUE(converter->Append(c.text, &out, &why)) << why;
    EXPECT_EQ(out, std::string("kept ") + c.utf8) << c.code_page << " '" << c.text << "'";
  }
}

TEST(EncodingTest, NamesAByteThatTheCodePageDoesNotDefine) {
  auto converter = OpenOrFail("CP1252");
  ASSERT_NE(converter, nullptr);
  std::string out = "kept";
  std::string why;
  // The bad byte comes last on purpose: "ab" converts, yet out must stay "kept", not become
  // "keptab".
  EXPECT_FALSE(converter->Append("ab\x81", &out, &why));
  EXPECT_EQ(why, "byte 0x81 is not a CP1252 character");
  EXPECT_EQ(out, "kept");
  // The converter is usable again afterwards.
  EXPECT_TRUE(converter->Append("ok", &out, &why));
  EXPECT_EQ(out, "keptok");
}

// UTF-8 is a code page like any other: a byte sequence that is no UTF-8 character fails the text,
// naming its first byte, also the forms that iconv passes through as they are.
TEST(EncodingTest, Utf8RefusesWhatIsNoUtf8) {
  auto converter = OpenOrFail("UTF-8");
  ASSERT_NE(converter, nullptr);
  struct Case {
    const char* what;
    std::string text;
    const char* byte;
  };
  const Case cases[] = {
      {"above U+10FFFF", "a\xF4\x90\x80\x80", "0xF4"},
      {"the highest four-byte form", "a\xF7\xBF\xBF\xBF", "0xF7"},
      {"a five-byte form", "a\xF8\x88\x80\x80\x80", "0xF8"},
      {"a six-byte form", "a\xFC\x84\x80\x80\x80\x80", "0xFC"},
      {"an overlong slash", "a\xC0\xAF", "0xC0"},
      {"an overlong three-byte form", "a\xE0\x80\xAF", "0xE0"},
      {"a surrogate", "a\xED\xA0\x80", "0xED"},
      {"a stray continuation byte", "a\x80", "0x80"},
  };
  for (const Case& c : cases) {
    std::string out = "kept";
    std::string why;
    EXPECT_FALSE(converter->Append(c.text, &out, &why)) << c.what;
    EXPECT_EQ(why, "byte " + std::string(c.byte) + " is not a UTF-8 character") << c.what;
    EXPECT_EQ(out, "kept") << c.what;
  }
  std::string out;
  std::string why;
  EXPECT_TRUE(converter->Append("Caf\xC3\xA9 \xF4\x8F\xBF\xBF", &out, &why)) << why;
  EXPECT_EQ(out, "Caf\xC3\xA9 \xF4\x8F\xBF\xBF");
}

TEST(EncodingTest, RefusesAnUnknownEncoding) {
  Status status;
  EXPECT_EQ(CodePageToUtf8::Open("NO-SUCH-PAGE", &status), nullptr);
  EXPECT_EQ(status.message, "unknown encoding 'NO-SUCH-PAGE'");
}

// The exports are cut at ASCII bytes before texts are converted: a code page that gives ASCII
// other meanings is refused with the ones that fit; those that keep ASCII are taken.
TEST(EncodingTest, RefusesCodePagesThatDoNotKeepAscii) {
  for (const char* page :
       {"IBM037", "EBCDIC-US", "UTF-16", "UTF-16LE", "UCS-2", "UTF-32", "UCS-4", "UTF-7"}) {
    Status status;
    EXPECT_EQ(CodePageToUtf8::Open(page, &status), nullptr) << page;
    EXPECT_EQ(status.message, "encoding '" + std::string(page) +
                                  "' does not keep ASCII as it is, so it cannot be the code page "
                                  "of MYM's exports; give one that does, such as CP850, CP437, "
                                  "CP1252, ISO-8859-1 or UTF-8")
        << page;
  }
  // These include all five encodings that the refusal message above recommends, so its advice is
  // tested too.
  for (const char* page : {"CP850", "CP437", "CP1252", "ISO-8859-1", "ISO-8859-15", "UTF-8"}) {
    Status status;
    EXPECT_NE(CodePageToUtf8::Open(page, &status), nullptr) << page << ": " << status.message;
  }
}

}  // namespace
}  // namespace pellucor::testing
