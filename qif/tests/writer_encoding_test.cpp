/*
 * Renders one-account tables in memory with a code page converter attached to the sink, then
 * compares either the UTF-8 lines or the failure text that RenderQIF returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "io/encoding.h"
#include "testing/code_pages.h"
#include "qif/tests/test_records.h"

namespace pellucor::testing {
namespace {

TEST(EncodingTest, TheWriterConvertsRecordTextsButNotItsOwnLines) {
  auto converter = OpenOrFail("CP850");
  // RenderQIF takes a null converter as no conversion, so going on without one would compare
  // unconverted bytes.
  ASSERT_NE(converter, nullptr);
  // Byte 0x82 is e acute in CP850, which is C3 A9 in UTF-8. Two categories are needed to reach the
  // S and $ lines, since a single one is written as an L line.
  TestTable table({{"Caf\x82",
                    "*Charge",
                    "1,000",
                    {{.num = "N\x82",
                      .date = "1\x82/2/98",
                      .payee = "Pr\x82",
                      .out = "5",
                      .memo = "M\x82\r",
                      .categories = {{"1", "C\x82"}, {"4", "D"}}}}}});
  // The memo's CR, still there after conversion, becomes a blank. The out amount 5 is written
  // negated, and its splits 1 and 4 take the same sign.
  EXPECT_EQ(Lines(RenderQIF(table, converter.get())),
            (std::vector<std::string>{"!Option:AutoSwitch",
                                      "!Account",
                                      "NCaf\xC3\xA9",
                                      "TCCard",
                                      "L1000.00",
                                      "^",
                                      "!Clear:AutoSwitch",
                                      "!Account",
                                      "NCaf\xC3\xA9",
                                      "TCCard",
                                      "L1000.00",
                                      "^",
                                      "!Type:CCard",
                                      "D1\xC3\xA9/2/1998",
                                      "U-5.00",
                                      "T-5.00",
                                      "NN\xC3\xA9",
                                      "PPr\xC3\xA9",
                                      "MM\xC3\xA9 ",
                                      "SC\xC3\xA9",
                                      "$-1.00",
                                      "SD",
                                      "$-4.00",
                                      "^"}));
}

TEST(EncodingTest, AConversionFailureFailsTheOutputNamingTheRecord) {
  auto converter = OpenOrFail("CP1252");
  ASSERT_NE(converter, nullptr);
  // CP1252 assigns no character to 0x81. The date line converts first, so the payee is what fails,
  // and the message shows its stored byte escaped.
  TestTable table({{"Bank", "*Checking", "", {{.date = "1/2/98", .payee = "Caf\x81"}}}});
  EXPECT_EQ(RenderQIF(table, converter.get()),
            "failed: cannot write the output: account \"Bank\", entry of 1/2/98 to \"Caf\\x81\": "
            "cannot convert the payee: byte 0x81 is not a CP1252 character");
}

}  // namespace
}  // namespace pellucor::testing
