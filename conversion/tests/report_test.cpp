// How the report and standard error show record texts: converted to UTF-8 with --encoding, and
// never with a control character that a terminal would act on.
#include "conversion/report.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion.h"
#include "io/encoding.h"
#include "testing/files.h"

namespace pellucor {
namespace {

std::unique_ptr<CodePageToUtf8> Converter(const std::string& code_page) {
  Status status;
  std::unique_ptr<CodePageToUtf8> converter = CodePageToUtf8::Open(code_page, &status);
  EXPECT_TRUE(status.ok) << status.message;
  return converter;
}

TEST(ShownTextTest, ConvertsEscapesAndShowsWhatCannotBeConverted) {
  const auto cp850 = Converter("CP850");
  const auto cp1252 = Converter("CP1252");
  const auto latin1 = Converter("ISO-8859-1");
  const auto utf8 = Converter("UTF-8");
  struct Case {
    const TextConverter* converter;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      // Without a code page, 0x80-0x9F may be C1 controls (0x82 is BPH in ISO 8859-1): escaped.
      {nullptr, "Caf\x82 \x1B[2J", "Caf\\x82 \\x1B[2J"},
      {nullptr,
       "Gr\xFC\xDF \xC2\x9B"
       "2J \xC3\xA9",
       "Gr\xFC\xDF \\u009B2J \xC3\xA9"},
      // A text converted from UTF-8 is UTF-8: a byte of none of its characters is escaped.
      {utf8.get(), "x\xFF \xC2\x85 \xC3\xA9", "x\\xFF \\u0085 \xC3\xA9"},
      {cp850.get(), "Caf\x82 \x1B[2J", "Caf\xC3\xA9 \\x1B[2J"},
      // 0x81 is no character of code page 1252; the bytes around it are converted still.
      {cp1252.get(),
       "M\x81ller \x84"
       "a\x93",
       "M\\x81ller \xE2\x80\x9E"
       "a\xE2\x80\x9C"},
      // In ISO 8859-1, 0x9B is the C1 control CSI, which some terminals act on.
      {latin1.get(),
       "x\x9B"
       "2Jy \xE9",
       "x\\u009B2Jy \xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(c.text, c.converter), c.shown) << c.text;
  }
}

// Long lines break at blanks within the width, a table row's continuation under its value; lines
// that fit, and a word longer than the width, stay whole.
TEST(WrappedLinesTest, BreaksLongLinesAtBlanksUnderTheirValue) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* wrapped;
  };
  const Case cases[] = {
      {"short line\nanother", 20, "short line\nanother"},
      {"a.csv:3: the balance after this entry is wrong", 20,
       "a.csv:3: the balance\n  after this entry\n  is wrong"},
      {"  verdict     differs: finance programs show", 30,
       "  verdict     differs: finance\n              programs show"},
      {"abcdefghijklmnopqrstuvwxyz and more", 10, "abcdefghijklmnopqrstuvwxyz\n  and more"},
      {"ends with a newline that stays\n", 12, "ends with a\n  newline\n  that stays\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WrappedLines(c.text, c.width), c.wrapped);
  }
}

// The report is written as it is made, in pieces of whole lines: together they are the whole
// text, and the saved report, each piece wrapped on its own, is the whole text wrapped.
TEST(ReportTextTest, WrittenInPiecesOfWholeLinesItIsTheWholeTextWrappedAlike) {
  // 400 accounts, each with a value beyond its columns that the report's finding quotes: far more
  // than one piece, in lines longer than the saved report's width.
  const testing::TempDir folder;
  std::string list =
      "\"Account List\",\"12/31/97\"\r\n"
      "\"Name\",\"Number\",\"Type\",\"Last Check\",\"Bank\",\"Transactions\",\"Opened\","
      "\"Reconciled\",\"Balance\",\"Rate\",\"Credit Limit\",\"Due\",\"Current Balance\"\r\n";
  for (int i = 0; i < 400; ++i) {
    list += "\"Account " + std::to_string(i) +
            "\",\"1\",\"*Checking\",\"\",\"\",\"0\",\"\",\"\",\"0.00\",\"\",\"\",\"\",\"0.00\",\"";
    for (int word = 0; word < 40; ++word) {
      list += "word" + std::to_string(word) + " ";
    }
    list += "\",\r\n";
  }
  testing::WriteFile(folder / "accounts.csv", list);
  Conversion conversion;
  ASSERT_TRUE(conversion.LoadAccountList(folder / "accounts.csv", "accounts.csv"));
  ASSERT_TRUE(conversion.Prepare({}));
  const ReportModel model = conversion.Model();
  const std::string whole = ReportText(model);

  std::vector<std::string> pieces;
  Conversion::WriteReport(model, {}, [&](std::string_view piece) { pieces.emplace_back(piece); });
  ASSERT_GT(pieces.size(), 2U);
  std::string joined;
  for (const std::string& piece : pieces) {
    EXPECT_TRUE(piece.ends_with('\n')) << piece.substr(piece.size() > 80 ? piece.size() - 80 : 0);
    joined += piece;
  }
  EXPECT_EQ(joined, whole);

  constexpr std::size_t kWidth = 100;
  const std::string wrapped = WrappedLines(whole, kWidth);
  ASSERT_NE(wrapped, whole);
  ASSERT_TRUE(conversion.WriteReportFile(model, folder / "report.txt", {.wrap = kWidth}));
  EXPECT_EQ(testing::ReadFile(folder / "report.txt"), wrapped);
  EXPECT_EQ(conversion.Report({.wrap = kWidth}), wrapped);
}

}  // namespace
}  // namespace pellucor
