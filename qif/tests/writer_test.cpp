// The QIF text the writer makes of account tables: file structure, account entries, register
// sections and transaction records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qif/qif.h"
#include "qif/tests/test_records.h"

namespace pellucor::testing {
namespace {

using LineList = std::vector<std::string>;

// Every line gets its own CR LF, the last one too, so callers pass bare lines and an expected text
// ends with a line break. An empty list gives an empty string.
std::string Joined(const LineList& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

// The output has two passes over the table. The accounts are first listed between the option line
// and the clear line, then each account's entry is repeated as the heading of its section. Card
// has no records but still gets its section, which ends at the type line. The text is spelled out
// with its line ends instead of going through Joined, so an error in that helper cannot hide here.
TEST(WriterTest, WritesTheHouseholdAndCardExampleByteForByte) {
  TestTable table({
      {"Household",
       "*Checking",
       "",
       {{.num = "1001",
         .date = "01/15/98",
         .payee = "Grocer",
         .status = "R",
         .out = "45.20",
         .categories = {{"45.20", "Food"}}}}},
      {"Card", "*Charge", "-2500", {}},
  });
  const std::string expected =
      "!Option:AutoSwitch\r\n"
      "!Account\r\nNHousehold\r\nTBank\r\n^\r\n"
      "!Account\r\nNCard\r\nTCCard\r\nL2500.00\r\n^\r\n"
      "!Clear:AutoSwitch\r\n"
      "!Account\r\nNHousehold\r\nTBank\r\n^\r\n!Type:Bank\r\n"
      "D01/15/1998\r\nU-45.20\r\nT-45.20\r\nCX\r\nN1001\r\nPGrocer\r\nLFood\r\n^\r\n"
      "!Account\r\nNCard\r\nTCCard\r\nL2500.00\r\n^\r\n!Type:CCard\r\n";
  EXPECT_EQ(RenderQIF(table), expected);
}

TEST(WriterTest, AnEmptyTableGivesTheOptionAndClearLinesOnly) {
  TestTable table({});
  EXPECT_EQ(RenderQIF(table), "!Option:AutoSwitch\r\n!Clear:AutoSwitch\r\n");
}

// All three entries must come before the clear line. Since no account has records, each section
// consists of the repeated entry and its type line alone.
TEST(WriterTest, WritesEveryAccountEntryThenEveryRegisterSectionInTableOrder) {
  TestTable table({{"A", "*Cash", "", {}}, {"B", "*Savings", "", {}}, {"C", "Noncash", "", {}}});
  EXPECT_EQ(RenderQIF(table), Joined({"!Option:AutoSwitch",
                                      "!Account",
                                      "NA",
                                      "TCash",
                                      "^",
                                      "!Account",
                                      "NB",
                                      "TBank",
                                      "^",
                                      "!Account",
                                      "NC",
                                      "TOth A",
                                      "^",
                                      "!Clear:AutoSwitch",
                                      "!Account",
                                      "NA",
                                      "TCash",
                                      "^",
                                      "!Type:Cash",
                                      "!Account",
                                      "NB",
                                      "TBank",
                                      "^",
                                      "!Type:Bank",
                                      "!Account",
                                      "NC",
                                      "TOth A",
                                      "^",
                                      "!Type:Oth A"}));
}

// The whole text must match a row, apart from ASCII case: a trailing blank, a mere prefix such as
// "*Char" or a missing asterisk leads to the bank row. Noncash is the reverse, matching only
// without the asterisk. In "*Ch\xC4rge" the escape ends before the r, which is no hex digit, so
// the text holds one non-ASCII byte where the a would be.
TEST(WriterTest, TypeTextSelectsItsRowWithoutRegardToAsciiCase) {
  struct Case {
    const char* type;
    const char* type_line;
    const char* section_line;
    // What IsChargeAccount must answer; it has to agree with the writer's choice of row, so it is
    // true exactly where the type line is TCCard.
    bool charge;
  };
  const Case cases[] = {
      {"*Checking", "TBank", "!Type:Bank", false},
      {"*CHECKING", "TBank", "!Type:Bank", false},
      {"*checking", "TBank", "!Type:Bank", false},
      {"*Charge", "TCCard", "!Type:CCard", true},
      {"*cHARGE", "TCCard", "!Type:CCard", true},
      {"*Cash", "TCash", "!Type:Cash", false},
      {"*Savings", "TBank", "!Type:Bank", false},
      {"*IRA/Keogh/401K", "TInvst", "!Type:Invst", false},
      {"*ira/keogh/401k", "TInvst", "!Type:Invst", false},
      {"Noncash", "TOth A", "!Type:Oth A", false},
      {"NONCASH", "TOth A", "!Type:Oth A", false},
      // Texts that select no row get the bank row.
      {"*Noncash", "TBank", "!Type:Bank", false},
      {"*Checking ", "TBank", "!Type:Bank", false},
      {"*Charge ", "TBank", "!Type:Bank", false},
      {"*Char", "TBank", "!Type:Bank", false},
      {"Charge", "TBank", "!Type:Bank", false},
      {"", "TBank", "!Type:Bank", false},
      {"*Ch\xC4rge", "TBank", "!Type:Bank", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type '") + c.type + "'");
    TestTable table({{"X", c.type, "", {}}});
    EXPECT_EQ(IsChargeAccount(table.account(0)), c.charge);
    EXPECT_EQ(RenderQIF(table),
              Joined({"!Option:AutoSwitch", "!Account", "NX", c.type_line, "^", "!Clear:AutoSwitch",
                      "!Account", "NX", c.type_line, "^", c.section_line}));
  }
}

// The test for zero looks at the value before rounding: 0.001 still gets a line, which reads 0.00,
// while "0.00" gets none. Text that holds no number counts as zero. The sign is dropped and the
// amount is padded on the left to six characters, so 50 becomes " 50.00" and 0.5 becomes "  0.50",
// while 2500.00 is already longer and gets no blank.
TEST(WriterTest, ChargeAccountsCarryTheAbsoluteCreditLimitInBothSectionsWhenNotZero) {
  struct Case {
    const char* credit_limit;
    const char* line;  // empty: no credit-limit line
  };
  const Case cases[] = {
      {"2500", "L2500.00"},
      {"-2500", "L2500.00"},
      {"500", "L500.00"},
      {"50", "L 50.00"},
      {"0.5", "L  0.50"},
      {"-0.5", "L  0.50"},
      {"131072.01", "L131072.01"},
      {"2,500.00", "L2500.00"},
      // An exponent is read as in every amount.
      {"1e3", "L1000.00"},
      {"2.5E+3", "L2500.00"},
      {"-5e2", "L500.00"},
      {"1e", "L  1.00"},
      {"0.001", "L  0.00"},
      {"-0.001", "L  0.00"},
      {"0.125", "L  0.13"},
      {"0", ""},
      {"-0", ""},
      {"0.00", ""},
      {"", ""},
      {"none", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("credit limit '") + c.credit_limit + "'");
    TestTable table({{"Card", "*Charge", c.credit_limit, {}}});
    // Built once and inserted twice below, because the list and the register section must show the
    // same entry, with or without the limit line.
    LineList entry = {"!Account", "NCard", "TCCard"};
    if (*c.line != '\0') {
      entry.push_back(c.line);
    }
    entry.push_back("^");
    LineList expected = {"!Option:AutoSwitch"};
    expected.insert(expected.end(), entry.begin(), entry.end());
    expected.push_back("!Clear:AutoSwitch");
    expected.insert(expected.end(), entry.begin(), entry.end());
    expected.push_back("!Type:CCard");
    EXPECT_EQ(RenderQIF(table), Joined(expected));
  }
}

// The limit of 2500 is not zero, so only the account type can be the reason that the line is
// missing. Searching for L right after a line break finds a line that begins with it, not an L
// inside some other line.
TEST(WriterTest, OnlyChargeAccountsGetACreditLimitLine) {
  for (const char* type : {"*Checking", "*Cash", "*Savings", "*IRA/Keogh/401K", "Noncash", ""}) {
    TestTable table({{"X", type, "2500", {}}});
    EXPECT_EQ(RenderQIF(table).find("\r\nL"), std::string::npos) << type;
  }
}

// Only the third piece is read as a number; the first two are copied as text, even when empty.
// Years 0 to 79 get 2000 added and 80 to 99 get 1900, so 79 becomes 2079 and 80 becomes 1980.
// Larger and negative years stay as they are. Reading skips leading blanks, a plus sign and zeros
// and stops at the first character that does not fit: "99.5" gives 99, and "xx" gives 0, hence
// 2000.
TEST(WriterTest, RebuildsThreePieceDatesWithAFourDigitYearAndKeepsOthersAsStored) {
  struct Case {
    const char* date;
    const char* line;
  };
  const Case cases[] = {
      {"01/15/98", "D01/15/1998"},
      {"1/5/98", "D1/5/1998"},
      {"12/31/79", "D12/31/2079"},
      {"12/31/80", "D12/31/1980"},
      {"7/4/0", "D7/4/2000"},
      {"2/1/2003", "D2/1/2003"},
      {"01/02/098", "D01/02/1998"},
      {"3/2/100", "D3/2/100"},
      {"1/2/xx", "D1/2/2000"},
      {"1//98", "D1//1998"},
      {"1/2/", "D1/2/2000"},
      {"1/2/ 98", "D1/2/1998"},
      {"1/2/+05", "D1/2/2005"},
      {"1/2/99.5", "D1/2/1999"},
      {"1/2/1998xyz", "D1/2/1998"},
      {"1/2/00002003", "D1/2/2003"},
      // The year is read whole, never cut to 16 bits.
      {"1/2/70000", "D1/2/70000"},
      {"1/2/-5", "D1/2/-5"},
      {"1/2/-0", "D1/2/2000"},
      {"1/2/123456789012345678901234", "D1/2/123456789012345678901234"},
      // Long pieces are kept whole.
      {"Sept/30th of/97", "DSept/30th of/1997"},
      {"123456789/987654321/12345", "D123456789/987654321/12345"},
      // Not three pieces: as stored.
      {"", "D"},
      {"12-31-97", "D12-31-97"},
      {"12/31", "D12/31"},
      {"1/2/3/4", "D1/2/3/4"},
      {"a very long date text of 29", "Da very long date text of 29"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecordLines({.date = c.date}).at(0), c.line) << "date '" << c.date << "'";
  }
}

// A payment text that is not empty decides the amount, even when it is no number: "x" reads as
// zero and gives -0.00, and the deposit of 5 beside it is ignored. Negating keeps the sign of
// zero, so "0" gives -0.00 and "-0" gives 0.00. Halves round away from zero as the decimal text
// has them: 1.005 gives 1.01, although the nearest double lies just below 1.005. A comma counts
// only before a full group of three digits, so "1,23" reads as 1.
TEST(WriterTest, AmountComesFromThePaymentNegatedOrElseFromTheDeposit) {
  struct Case {
    const char* out;
    const char* in;
    const char* amount;
  };
  const Case cases[] = {
      {"12.5", "", "-12.50"},
      {"", "100", "100.00"},
      {"", "", "0.00"},
      {"12.5", "100", "-12.50"},
      {"-5", "", "5.00"},
      {"0", "", "-0.00"},
      {"-0", "", "0.00"},
      {"1,234.56", "", "-1234.56"},
      {"", "1,600.00", "1600.00"},
      {"", "0.125", "0.13"},
      {"0.125", "", "-0.13"},
      {"", "99999.99", "99999.99"},
      {"", "131072.01", "131072.01"},
      {"", "1.005", "1.01"},
      {"", "-0.001", "-0.00"},
      {"x", "5", "-0.00"},
      {"1,23", "", "-1.00"},
      {"", "2.5e2", "250.00"},
  };
  for (const Case& c : cases) {
    const LineList lines = RecordLines({.date = "1/2/98", .out = c.out, .in = c.in});
    SCOPED_TRACE(std::string("out '") + c.out + "', in '" + c.in + "'");
    // The U and T lines follow the date line and must carry the same amount.
    EXPECT_EQ(lines.at(1), std::string("U") + c.amount);
    EXPECT_EQ(lines.at(2), std::string("T") + c.amount);
  }
}

// The designated initializers must name the fields in the order the struct declares them, which is
// not the order of the written lines.
TEST(WriterTest, WritesTheRecordLinesInOrderAndLeavesOutEmptyOnes) {
  EXPECT_EQ(RecordLines({.num = "1041",
                         .date = "12/03/97",
                         .payee = "Grocer",
                         .status = "R",
                         .out = "45.20",
                         .memo = "Weekly shopping",
                         .categories = {{"45.20", "Food"}}}),
            (LineList{"D12/03/1997", "U-45.20", "T-45.20", "CX", "N1041", "PGrocer",
                      "MWeekly shopping", "LFood", "^"}));
  // The payee line is the exception to leaving out empty lines: a record with nothing but a date
  // still gets a bare P. The status, number, memo and category lines disappear.
  EXPECT_EQ(RecordLines({.date = "12/03/97"}),
            (LineList{"D12/03/1997", "U0.00", "T0.00", "P", "^"}));
  // The status text itself does not matter, only that there is one. Its line comes right after the
  // two amounts, at index 3.
  for (const char* status : {"R", "*", "c", "x", "Cleared"}) {
    EXPECT_EQ(RecordLines({.date = "1/2/98", .status = status}).at(3), "CX") << status;
  }
}

// A status of one blank still gives CX, so the status is tested as stored, before trailing blanks
// are dropped.
TEST(WriterTest, WritesTextsWithoutTrailingBlanksAndLeavesTheRecordsAsTheyWere) {
  TestTable table(
      {{"Name  ",
        "*Checking",
        "",
        {{.num = "7  ", .date = "1/2/98", .payee = "Shop ", .status = " ", .memo = "m  "}}}});
  EXPECT_EQ(RenderQIF(table),
            Joined({"!Option:AutoSwitch", "!Account", "NName", "TBank", "^", "!Clear:AutoSwitch",
                    "!Account", "NName", "TBank", "^", "!Type:Bank", "D1/2/1998", "U0.00", "T0.00",
                    "CX", "N7", "PShop", "Mm", "^"}));
  // Writing only reads the table: the check or a second export sees the same records.
  const MYMAccount& entry = table.account(0).mymaccount[0];
  EXPECT_STREQ(table.account(0).Account_Name, "Name  ");
  EXPECT_STREQ(entry.Num, "7  ");
  EXPECT_STREQ(entry.Payee, "Shop ");
  EXPECT_STREQ(entry.sStatus, " ");
  EXPECT_STREQ(entry.sMemo, "m  ");
}

// A line break inside a value would end its line early and make the rest look like a line of its
// own. Each character becomes one blank, so CR LF gives two. The replacement comes after trailing
// blanks are dropped, which is why "Shop\r" keeps a blank at its end. A date is still split into
// its pieces and gets its full year.
TEST(WriterTest, WritesEachLoneCarriageReturnOrLineFeedInAValueAsABlank) {
  EXPECT_EQ(
      RecordLines({.num = "1\r2",
                   .date = "1/2\n/98",
                   .payee = "Shop\r",
                   .memo = "two\nlines\r\n",
                   .categories = {{"1", "Food\n"}}}),
      (LineList{"D1/2 /1998", "U0.00", "T0.00", "N1 2", "PShop ", "Mtwo lines  ", "LFood ", "^"}));
  EXPECT_EQ(RecordLines({.date = "1\r\n98"}).at(0), "D1  98");
  TestTable table({{"Bank\r", "*Cash", "", {}}});
  // The name is at index 2, after the option line and the first !Account line.
  EXPECT_EQ(Lines(RenderQIF(table)).at(2), "NBank ");
}

// With one category the amount of the record says everything, so only an L line is written. With
// several, each gives an S line followed by its $ amount.
TEST(WriterTest, OneCategoryLineGivesTheCategoryAndSeveralGiveSplits) {
  EXPECT_EQ(RecordLines({.date = "1/2/98", .out = "45.20", .categories = {{"45.20", "Food"}}}),
            (LineList{"D1/2/1998", "U-45.20", "T-45.20", "P", "LFood", "^"}));
  // A single category's amount is not written, so it is not read either.
  EXPECT_EQ(RecordLines({.date = "1/2/98", .in = "5", .categories = {{"1e99", "Gift"}}}).at(4),
            "LGift");
  // Under a deposit the split amounts keep their sign.
  EXPECT_EQ(RecordLines({.date = "12/15/97",
                         .in = "1,600.00",
                         .categories = {{"1,900.00", "Wages"}, {"-300.00", "Tax"}}}),
            (LineList{"D12/15/1997", "U1600.00", "T1600.00", "P", "SWages", "$1900.00", "STax",
                      "$-300.00", "^"}));
  // Under a payment they follow it: each is negated.
  EXPECT_EQ(RecordLines({.date = "12/05/97",
                         .out = "288.45",
                         .categories = {{"250.00", "Home Repair"}, {"38.45", "Supplies"}}}),
            (LineList{"D12/05/1997", "U-288.45", "T-288.45", "P", "SHome Repair", "$-250.00",
                      "SSupplies", "$-38.45", "^"}));
  // Negation applies to zero and to negative splits as well: "0" and the empty text give -0.00,
  // and -10 turns into 10.00. The 0.005 is rounded away from zero to -0.01. These splits do not
  // add up to the payment, and they are written all the same.
  EXPECT_EQ(RecordLines({.date = "1/2/98",
                         .out = "10",
                         .categories = {{"0", "A"}, {"-10", "B"}, {"", "C"}, {"0.005", "D"}}}),
            (LineList{"D1/2/1998", "U-10.00", "T-10.00", "P", "SA", "$-0.00", "SB", "$10.00", "SC",
                      "$-0.00", "SD", "$-0.01", "^"}));
}

// The limit applies to the size without the sign. The message quotes the value, date and payee as
// stored, so that a person can find the entry in the source file. 999999999999999.99 must pass:
// doubles of that size are 0.125 apart, so held in a plain double it would already have become
// 10^15.
TEST(WriterTest, FailsOnAWrittenValueOfTenToTheFifteenthOrMoreNamingWhereItIs) {
  struct Case {
    AccountData account;
    const char* message;  // empty: written
  };
  const Case cases[] = {
      {{"Card", "*Charge", "1e15", {}},
       "cannot write the output: account \"Card\": the credit limit \"1e15\" is too large to be "
       "written exactly (10^15 or more)"},
      {{"Card", "*Charge", "-1,000,000,000,000,000", {}},
       "cannot write the output: account \"Card\": the credit limit \"-1,000,000,000,000,000\" "
       "is too large to be written exactly (10^15 or more)"},
      {{"Bank", "*Checking", "", {{.date = "12/05/97", .payee = "Hardware Store", .out = "1e15"}}},
       "cannot write the output: account \"Bank\", entry of 12/05/97 to \"Hardware Store\": the "
       "payment \"1e15\" is too large to be written exactly (10^15 or more)"},
      {{"Bank", "*Checking", "", {{.date = "1/2/98", .payee = "P", .in = "9999999999999999"}}},
       "cannot write the output: account \"Bank\", entry of 1/2/98 to \"P\": the deposit "
       "\"9999999999999999\" is too large to be written exactly (10^15 or more)"},
      {{"Bank",
        "*Checking",
        "",
        {{.date = "1/2/98", .payee = "P", .in = "1", .categories = {{"1", "A"}, {"2e15", "B"}}}}},
       "cannot write the output: account \"Bank\", entry of 1/2/98 to \"P\": the split amount "
       "\"2e15\" is too large to be written exactly (10^15 or more)"},
      // Values that are not written are not checked.
      {{"Bank", "*Checking", "1e99", {{.date = "1/2/98", .out = "1", .in = "1e99"}}}, ""},
      {{"Bank", "*Checking", "", {{.date = "1/2/98", .categories = {{"1e99", "A"}}}}}, ""},
      {{"Card", "*Charge", "999999999999999.99", {}}, ""},
  };
  for (const Case& c : cases) {
    TestTable table({c.account});
    const std::string qif = RenderQIF(table);
    if (*c.message == '\0') {
      // Searching backwards from position 0 can match only at the very start, so this tests for
      // the prefix that marks a failed rendering. The text itself is not compared for these cases.
      EXPECT_EQ(qif.rfind("failed: ", 0), std::string::npos) << qif;
    } else {
      EXPECT_EQ(qif, std::string("failed: ") + c.message);
    }
  }
}

// The limit of account A fails after its type line has gone out, so the text ends there, without
// the closing ^ and without anything of account B.
TEST(WriterTest, StopsWritingAtTheFirstFailure) {
  TestTable table({{"A", "*Charge", "1e20", {}}, {"B", "*Cash", "", {}}});
  StringSink sink;
  EXPECT_NE(WriteQIF(sink, table.data(), table.count()), 0);
  EXPECT_EQ(sink.text(), "!Option:AutoSwitch\r\n!Account\r\nNA\r\nTCCard\r\n");
  // Account B could be written on its own, but the sink has already seen a failure: the call must
  // report failure too and add nothing to the text.
  EXPECT_NE(WriteAccount_Info(sink, &table.account(1)), 0);
  EXPECT_EQ(sink.text(), "!Option:AutoSwitch\r\n!Account\r\nNA\r\nTCCard\r\n");
}

}  // namespace
}  // namespace pellucor::testing
