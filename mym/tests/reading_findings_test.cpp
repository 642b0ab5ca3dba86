// What the readers tell about the text they read: each finding with its file, line and sentence.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mym/mym.h"
#include "mym/tests/test_support.h"

namespace pellucor {
namespace {

using namespace std::string_literals;

// A Finding without its file, which Simplified checks by itself. The defaulted comparison lets
// whole vectors be compared, so a missing, extra or misplaced finding fails the test.
struct Expected {
  FindingKind kind;
  std::size_t line;
  std::string what;
  bool operator==(const Expected&) const = default;
};

void PrintTo(const Expected& e, std::ostream* out) {
  *out << "{" << static_cast<int>(e.kind) << ", line " << e.line << ", \"" << e.what << "\"}";
}

// A wrong file name is reported, but the finding is still kept, so the caller's comparison of
// kind, line and sentence runs as well.
std::vector<Expected> Simplified(const Findings& findings, const std::string& file) {
  std::vector<Expected> simple;
  for (const Finding& f : findings) {
    EXPECT_EQ(f.file, file);
    simple.push_back({f.kind, f.line, f.what});
  }
  return simple;
}

// The text is taken by value because the parser needs a writable buffer. Null is passed for the
// Status, so these helpers show findings only. A text parsed without a path is named "the account
// list" in its findings.
std::vector<Expected> AccountListFindings(std::string text) {
  Findings findings;
  std::uint16_t count = 0;
  MYM* const table = ParseMYMData(text.data(), &count, nullptr, &findings);
  FreeMYMData(table, count);
  return Simplified(findings, "the account list");
}

// Works as AccountListFindings does, but the entries belong to no account here, so ReleaseRegister
// releases them instead of FreeMYMData.
std::vector<Expected> RegisterFindings(std::string text) {
  Findings findings;
  std::uint16_t count = 0;
  MYMAccount* const entries = ParseMYMTransData(text.data(), &count, nullptr, &findings);
  testing::ReleaseRegister(entries, count);
  return Simplified(findings, "the register");
}

// Every field of a register, one entry to a line.
std::string Described(const MYMAccount* entries, std::uint16_t count) {
  // The bars keep empty fields visible: number "1" without a date gives "1||" and date "1" without
  // a number gives "|1|", which would look alike without them.
  std::string text;
  for (std::uint16_t i = 0; i < count; ++i) {
    const MYMAccount& e = entries[i];
    for (const char* field : {e.Num, e.sDate, e.Payee, e.sStatus, e.sOut, e.sIn, e.sBalance,
                              static_cast<const char*>(e.sMemo)}) {
      text.append(field).append("|");
    }
    for (std::uint16_t c = 0; c < e.usMYMCatNum; ++c) {
      text.append(e.MYMCat[c].Amount).append("/").append(e.MYMCat[c].Name).append("/");
      text.append(e.MYMCat[c].Type).append("|");
    }
    text += "\n";
  }
  return text;
}

constexpr FindingKind kCut = FindingKind::kCut;
constexpr FindingKind kDropped = FindingKind::kDropped;
constexpr FindingKind kNumber = FindingKind::kNumber;

struct Case {
  std::string name;
  std::string text;  // below the two header lines
  std::vector<Expected> findings;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class RegisterFindingsTest : public ::testing::TestWithParam<Case> {};

// An empty list is a check too: quoted commas in amounts, blank lines, a date without leading
// zeros and 5e2 must draw no finding.
TEST_P(RegisterFindingsTest, AreTheseInFileOrder) {
  EXPECT_EQ(RegisterFindings("H1\r\nH2\r\n" + GetParam().text), GetParam().findings);
}

// The first 29 characters end within "Supply", which shows that a value is cut at the field's
// length and not at a word. Account names are cut to the same length, so the account list test
// uses this value too.
const std::string kLongPayee = "Acme Hardware and Garden Supply of Springfield";  // 46

// How a line ends decides how it is read: a comma marks an entry line, a double quote a memo or
// category line. Line "102" ends with x, so it is read as more columns of the entry above: its
// payee fills an empty column, while its number is dropped for "101". Amounts are read as far as
// they form a number and told with two decimals: "1.234.56" stops at the second point, so 1.234 is
// shown as 1.23 and ".56" as ignored. A comma needs exactly three digits behind it, so "1,2345"
// reads as 1.00.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterFindingsTest,
    ::testing::Values(
        Case{"WellFormedLinesGiveNone",
             "\"1041\",\"12/03/97\",\"Grocer\",\"R\",\"1,045.20\",\"\",\"1,954.80\",\r\n"
             ",\"45.20\",\"Food\",\"E\"\r\n\"Weekly shopping\"\r\n\r\n   \r\n"
             "\"\",\"1/2/98\",\"Payee\",\"\",\"\",\"5e2\",\"\",\r\n",
             {}},
        Case{"ValuesCutToTheirFields",
             "1,12/01/97,\"" + kLongPayee +
                 "\",R,5.00,,,\r\n"
                 ",1.00,\"" +
                 std::string(40, 'c') +
                 "\",\"E\"\r\n"
                 "\"" +
                 std::string(70, 'm') + "\"\r\n",
             {{kCut, 3,
               "Payee cut to 29 characters (46 given), kept 'Acme Hardware and Garden Supp'"},
              {kCut, 4,
               "Category cut to 29 characters (40 given), kept '" + std::string(29, 'c') + "'"},
              {kCut, 5,
               "Memo cut to 59 characters (70 given), kept '" + std::string(59, 'm') + "'"}}},
        // A value gathers 255 characters, but its length is told as the line holds it.
        Case{"LengthBeyondTheGatheringLimit",
             "1,12/01/97," + std::string(300, 'p') + "   ,\r\n",
             {{kCut, 3,
               "Payee cut to 29 characters (300 given), kept '" + std::string(29, 'p') + "'"}}},
        Case{"TextBehindAClosingQuote",
             "\"1\"x,\"12/01/97\" ,\"Pay\"ee\",R,\r\n\"memo\" tail\"\r\n,\"1.00\"0,Food,\"E\"\r\n",
             {{kDropped, 3, "Text behind the closing quote of Number dropped: 'x'"},
              {kDropped, 3, "Text behind the closing quote of Payee dropped: 'ee\"'"},
              {kDropped, 4, "Text behind the closing quote of Memo dropped: 'tail\"'"},
              {kDropped, 5, "Text behind the closing quote of Category amount dropped: '0'"}}},
        Case{"ValuesBeyondTheColumns",
             "1,12/01/97,P,R,5.00,,6.00,extra, ,\"more\",\r\n"
             ",1.00,Food,E,X,\"\"\r\n"
             "\"a\",\"the memo\"\r\n"
             ",1.00,Food,E,\"T\"\r\n",
             {{kDropped, 3,
               "2 values beyond the 7 columns of an entry line dropped: 'extra', '\"more\"'"},
              {kDropped, 4, "A value beyond the 3 columns of a category line dropped: 'X'"},
              {kDropped, 5, "A value before the memo dropped: '\"a\"'"},
              {kDropped, 6, "Category type 'E' dropped for the line's last value 'T'"}}},
        // A continuation line read in entry mode: what follows its last comma goes nowhere, and
        // a quote that never closes takes the rest of the line with it; the values before it
        // do not replace the entry line's.
        Case{"TextThatGoesIntoNoField",
             "1,12/01/97,P,R,5.00,,,\r\nnot a field\r\n2,12/02/97,\"open, never closed\r\n",
             {{kDropped, 4, "Text behind the last comma dropped: 'not a field'"},
              {kDropped, 5,
               "Line read as more columns of the entry on line 3, though it ends with neither a "
               "comma nor a double quote: Number '2' dropped ('1' kept); Date '12/02/97' dropped "
               "('12/01/97' kept)"},
              {kDropped, 5,
               "Quote never closed, the rest of the line dropped: '\"open, never closed'"}}},
        // A continuation line that follows an entry line is read into the same columns, but
        // only where they are empty: the entry line's number, date and amounts stay.
        Case{"AContinuationLineReadAsColumnsOfTheEntry",
             "\"101\",\"1/2/98\",\"\",\"\",\"5.00\",\"\",\"-5.00\",\r\n"
             "\"102\",\"1/3/98\",\"Baker\",\"\",\"7.00\",\"\",\"-12.00\",x\r\n",
             {{kDropped, 4,
               "Line read as more columns of the entry on line 3, though it ends with neither a "
               "comma nor a double quote: Number '102' dropped ('101' kept); Date '1/3/98' "
               "dropped ('1/2/98' kept); Payee 'Baker' stored; Payment '7.00' dropped ('5.00' "
               "kept); Balance '-12.00' dropped ('-5.00' kept)"},
              {kDropped, 4, "Text behind the last comma dropped: 'x'"}}},
        Case{"AContinuationLineThatBeginsTheRegister",
             "A1,1/5/98,Start,,,1.00,1.00,x\r\n",
             {{kDropped, 3,
               "Line read as an entry line, though it ends with neither a comma nor a double "
               "quote: Number 'A1' stored; Date '1/5/98' stored; Payee 'Start' stored; Deposit "
               "'1.00' stored; Balance '1.00' stored"},
              {kDropped, 3, "Text behind the last comma dropped: 'x'"}}},
        // Memo and category lines before the first entry line make an entry of their own, with
        // nothing of an entry line in it.
        Case{"AMemoOrCategoryLineThatBeginsTheRegister",
             "\"A stray memo\"\r\n,\"5.00\",\"Food\",\"E\"\r\n1,12/01/97,P,R,5.00,,,\r\n",
             {{kDropped, 3,
               "A memo line where the first entry line should be: it begins an entry without a "
               "number, date, payee or amount (is the entry line missing?)"}}},
        Case{"ACategoryLineThatBeginsTheRegister",
             ",\"5.00\",\"Food\",\"E\"\r\n1,12/01/97,P,R,5.00,,,\r\n",
             {{kDropped, 3,
               "A category line where the first entry line should be: it begins an entry without "
               "a number, date, payee or amount (is the entry line missing?)"}}},
        Case{"NumbersThatStopEarly",
             "1,12/01/97,P,R,$12,,(12.00),\r\n"
             "2,12/02/97,P,R,12-,,12.00 CR,\r\n"
             "3,12/03/97,P,R,,1 234.56,1.234.56,\r\n"
             ",12abc,Food,\"E\"\r\n"
             "4,12/04/97x,P,R,,1e3,,\r\n"
             "5,1/2/ 98 B,P,R,,,,\r\n",
             {{kNumber, 3, "Payment '$12' read as 0.00, ignoring '$12'"},
              {kNumber, 3, "Balance '(12.00)' read as 0.00, ignoring '(12.00)'"},
              {kNumber, 4, "Payment '12-' read as 12.00, ignoring '-'"},
              {kNumber, 4, "Balance '12.00 CR' read as 12.00, ignoring ' CR'"},
              {kNumber, 5, "Deposit '1 234.56' read as 1.00, ignoring ' 234.56'"},
              {kNumber, 5, "Balance '1.234.56' read as 1.23, ignoring '.56'"},
              {kNumber, 6, "Category amount '12abc' read as 12.00, ignoring 'abc'"},
              {kNumber, 7, "Date '12/04/97x': the year reads as 97, ignoring 'x'"},
              {kNumber, 8, "Date '1/2/ 98 B': the year reads as 98, ignoring ' B'"}}},
        // Forms close to the plain ones that exports hold: only what the number leaves is told.
        Case{"NumbersNearlyPlain",
             "1,12/01/97,P,R,\"1,23\",,\"1,2345\",\r\n"
             "2,12/02/97,P,R,-,,\"12,345,67\",\r\n"
             ",\"1,234.5.\",Food,\"E\"\r\n"
             "3,12/03/97,P,R,\"-1,234,567.\",,+5,\r\n"
             ",\"1234,567.891\",Food,\"E\"\r\n",
             {{kNumber, 3, "Payment '1,23' read as 1.00, ignoring ',23'"},
              {kNumber, 3, "Balance '1,2345' read as 1.00, ignoring ',2345'"},
              {kNumber, 4, "Payment '-' read as 0.00, ignoring '-'"},
              {kNumber, 4, "Balance '12,345,67' read as 12345.00, ignoring ',67'"},
              {kNumber, 5, "Category amount '1,234.5.' read as 1234.50, ignoring '.'"}}},
        Case{"QuotedCommaInAnAmount",
             "1,12/01/97,P,R,\"1.234,56\",,,\r\n",
             {{kNumber, 3, "Payment '1.234,56' read as 1.23, ignoring ',56'"}}}),
    [](const auto& param_info) { return param_info.param.name; });

// What a continuation line read in entry mode leaves in the entry: the entry line's values, and
// the continuation's only where the entry line left a column empty.
TEST(RegisterFindingsTest, AContinuationLineDoesNotReplaceTheEntrysValues) {
  // The second line below the headers ends with x, so it joins the entry above; the third ends
  // with a comma and opens the next one. Three lines therefore give two entries.
  std::string text =
      "H1\r\nH2\r\n"
      "\"101\",\"1/2/98\",\"\",\"\",\"5.00\",\"\",\"-5.00\",\r\n"
      "\"102\",\"1/3/98\",\"Baker\",\"\",\"7.00\",\"\",\"-12.00\",x\r\n"
      "\"103\",\"1/4/98\",\"Grocer\",\"\",\"1.00\",\"\",\"-6.00\",\r\n";
  std::uint16_t count = 0;
  MYMAccount* const entries = ParseMYMTransData(text.data(), &count, nullptr, nullptr);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(entries[0].Num, "101");
  EXPECT_STREQ(entries[0].sDate, "1/2/98");
  // Of the columns checked here, this is the one that the entry line left empty, and so the one
  // taken from the line below it.
  EXPECT_STREQ(entries[0].Payee, "Baker");
  EXPECT_STREQ(entries[0].sOut, "5.00");
  EXPECT_STREQ(entries[0].sBalance, "-5.00");
  EXPECT_STREQ(entries[1].Num, "103");
  testing::ReleaseRegister(entries, count);
}

// The two header lines are never read. One that ends with a comma, as record lines do, is told:
// the file has probably lost its header, and a record goes unread.
TEST(HeaderFindingsTest, AHeaderLineThatLooksLikeARecordIsTold) {
  EXPECT_EQ(RegisterFindings("1,12/01/97,P,R,5.00,,,\r\n\"Num\",\"Date\"\r\n"
                             "3,12/03/97,P,R,5.00,,,\r\n"),
            (std::vector<Expected>{
                {FindingKind::kSkippedLine, 1,
                 "Header line passed over, though it ends with a comma as an entry line does (is "
                 "the file's header missing?): '1,12/01/97,P,R,5.00,,,'"}}));
  // Both lines are headers by their place, so no account is read. The blanks behind the first
  // line's last comma do not hide it: they are passed over when the line's end is judged, and the
  // quoted text stops at the comma.
  EXPECT_EQ(AccountListFindings("\"A\",\"1\",\"*Cash\",  \r\n\"B\",\"2\",\"*Cash\",\r\n"),
            (std::vector<Expected>{
                {FindingKind::kSkippedLine, 1,
                 "Header line passed over, though it ends with a comma as an account line does "
                 "(is the file's header missing?): '\"A\",\"1\",\"*Cash\",'"},
                {FindingKind::kSkippedLine, 2,
                 "Header line passed over, though it ends with a comma as an account line does "
                 "(is the file's header missing?): '\"B\",\"2\",\"*Cash\",'"}}));
}

// Besides the two header lines, the readers pass over blank lines only: every other line is read
// into the records or told. So taking any such line out of a file changes what is read or what
// is told (the findings' sentences, whatever their line numbers).
TEST(HeaderFindingsTest, NoNonBlankLineIsPassedOverSilently) {
  // Names, dates and memos differ from line to line, so text lost with one line cannot be made up
  // by another. The tab and the lone comma hold no value, yet must leave a trace as well.
  const std::vector<std::string> register_lines = {
      "H1",
      "H2",
      "\"1\",\"1/1/98\",\"Payee A\",\"\",\"1.00\",\"\",\"-1.00\",",
      "\"Memo A\"",
      ",\"1.00\",\"Food\",\"E\"",
      "   ",
      "\"2\",\"1/2/98\",\"Payee B\",\"\",\"2.00\",\"\",\"-3.00\",",
      "continued text",
      "\"3\",\"1/3/98\",\"Payee C\",\"\",\"3.00\",\"\",\"-6.00\",",
      ",\"1.50\",\"Split 1\",\"E\"",
      ",\"1.50\",\"Split 2\",\"E\"",
      "more, split",
      "\"Memo C\"",
      "\t",
      "",
      "\"4\",\"1/4/98\",\"Payee D\",\"\",\"4.00\",\"\",\"-10.00\",",
      "\"Memo D\"",
      ",",
  };
  // left_out is an index into lines; an index past the end, such as lines.size(), matches none and
  // gives the whole text.
  const auto joined = [](const std::vector<std::string>& lines, std::size_t left_out) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i != left_out) {
        text += lines[i] + "\r\n";
      }
    }
    return text;
  };
  // Puts records and findings into one string, so a line leaves its mark whether it was stored or
  // told. finding.line stays out: removing a line moves the later ones up, and the numbers alone
  // would then make the strings differ.
  const auto register_read = [](std::string text) {
    Findings findings;
    std::uint16_t count = 0;
    MYMAccount* const entries = ParseMYMTransData(text.data(), &count, nullptr, &findings);
    std::string read = Described(entries, count);
    for (const Finding& finding : findings) {
      read += "\n" + finding.what;
    }
    testing::ReleaseRegister(entries, count);
    return read;
  };
  const std::string whole = register_read(joined(register_lines, register_lines.size()));
  // Starts behind H1 and H2, which are passed over by their place and, with no comma at the end,
  // draw no finding.
  for (std::size_t i = 2; i < register_lines.size(); ++i) {
    // Blank means empty or spaces only here, so the empty line and the line of three spaces are
    // exempt, while the tab line is checked.
    if (register_lines[i].find_first_not_of(' ') != std::string::npos) {
      EXPECT_NE(register_read(joined(register_lines, i)), whole)
          << "register line " << i + 1 << " '" << register_lines[i] << "' is passed over";
    }
  }
}

TEST(AccountListFindingsTest, CutsDropsAndNumbersOfAccountLines) {
  const std::string text =
      "H1\r\nH2\r\n"
      "\"Household Checking\",\"1234-5678\",\"*Checking\",\"\",\"Bank\",\"6\",\"\",\"\","
      "\"2,110.57\",\"0\",\"\",\"\",\"2,110.57\",\r\n"
      "\r\n"
      "\"" +
      kLongPayee +
      "\",1,*Charge,,,,,,$5,,1e3,,5 CR,x,,\"y\",\r\n"
      "A,1,*Cash\r\n"
      "B,\"open, never closed\r\n";
  EXPECT_EQ(
      AccountListFindings(text),
      (std::vector<Expected>{
          {kCut, 5,
           "Account name cut to 29 characters (46 given), kept 'Acme Hardware and Garden "
           "Supp'"},
          {kDropped, 5, "2 values beyond the 13 columns of an account line dropped: 'x', '\"y\"'"},
          {kNumber, 5, "Balance '$5' read as 0.00, ignoring '$5'"},
          {kNumber, 5, "Current balance '5 CR' read as 5.00, ignoring ' CR'"},
          {kDropped, 6, "Text behind the last comma dropped: '*Cash'"},
          {kDropped, 7, "Quote never closed, the rest of the line dropped: '\"open, never closed'"},
      }));
}

class LoadFindingsTest : public testing::TempDirTest {};

// The loads name the file by its path, and add to what the list already holds.
TEST_F(LoadFindingsTest, LoadsAddFindingsUnderThePath) {
  const std::string accounts = WriteFile("accounts.csv", "H1\r\nH2\r\nA,1,*Cash,,,,,,$1,\r\n");
  const std::string reg = WriteFile("reg.csv", "H1\r\nH2\r\n1,12/01/97,P,R,12-,,,\r\n");
  // A finding put in beforehand shows that the loads append: this one, one from the account list
  // and one from the register make 3.
  Findings findings = {{FindingKind::kCheck, "before", 0, "kept"}};
  MYM* table = nullptr;
  std::uint16_t count = 0;
  ASSERT_TRUE(LoadAccountList(accounts.c_str(), &table, &count, {.findings = &findings}).ok);
  ASSERT_TRUE(LoadRegister(reg.c_str(), &table[0], {.findings = &findings}).ok);
  ASSERT_EQ(findings.size(), 3U);
  EXPECT_EQ(findings[0].what, "kept");
  EXPECT_EQ(findings[1].file, accounts);
  EXPECT_EQ(findings[1].line, 3U);
  EXPECT_EQ(findings[1].what, "Balance '$1' read as 0.00, ignoring '$1'");
  EXPECT_EQ(findings[2].file, reg);
  EXPECT_EQ(findings[2].line, 3U);
  EXPECT_EQ(findings[2].what, "Payment '12-' read as 12.00, ignoring '-'");
  FreeMYMData(table, count);
}

// A load that fails adds nothing; the readers without a list behave as before.
TEST_F(LoadFindingsTest, FailedLoadAddsNothing) {
  // This entry and the 65536 below make 65537, two more than a register may hold. The load is
  // refused only after many lines have been read, and the list must still come back empty.
  std::string text = "H1\r\nH2\r\n$1,\r\n";
  for (int i = 0; i < 65536; ++i) {
    text += "$1,\r\n";
  }
  const std::string reg = WriteFile("reg.csv", text);
  MYM account{};
  Findings findings;
  EXPECT_FALSE(LoadRegister(reg.c_str(), &account, {.findings = &findings}).ok);
  EXPECT_TRUE(findings.empty());
}

TEST(SampleFindingsTest, TheSamplesGiveNone) {
  Findings findings;
  MYM* table = nullptr;
  std::uint16_t count = 0;
  // The macro must expand to a string literal, because the compiler joins it with the slash before
  // the string is made.
  const std::string samples = PELLUCOR_SAMPLES_DIR "/";
  ASSERT_TRUE(
      LoadAccountList((samples + "accounts.csv").c_str(), &table, &count, {.findings = &findings})
          .ok);
  // Place i belongs to account i of accounts.csv, so the order here must follow that file, which
  // must hold at least four accounts. The null marks the second account, for which no register is
  // loaded.
  const char* registers[] = {"household-checking.csv", nullptr, "gold-card.csv", "wallet.csv"};
  for (std::size_t i = 0; i < 4; ++i) {
    if (registers[i] != nullptr) {
      ASSERT_TRUE(
          LoadRegister((samples + registers[i]).c_str(), &table[i], {.findings = &findings}).ok);
    }
  }
  // GoogleTest evaluates the streamed message only when the check fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(findings.empty()) << findings.front().file << ":" << findings.front().line << ": "
                                << findings.front().what;
  FreeMYMData(table, count);
}

}  // namespace
}  // namespace pellucor
