// The QIF checker must accept the file the exporter writes for a table, and reject each way a
// file can be broken: a line end out of place, a missing or extra line, a text that differs from
// the record, a section that does not match its account.
#include "fuzz/qif_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

// N is deduced from the field, and a value may have at most N - 1 characters, leaving room for the
// NUL. A failed ASSERT_LT leaves only this function, not the test that called it.
template <std::size_t N>
void Set(char (&field)[N], std::string_view value) {
  ASSERT_LT(value.size(), N);
  std::memcpy(field, value.data(), value.size());
  field[value.size()] = '\0';
}

// Household (a checking account with one entry) and Card (a charge account with a credit limit
// of -2500 and no entries), and the file written for them.
class QifCheckTest : public testing::Test {
 protected:
  // table_ points at entry_ and entry_ at category_, so a test can change either member and Check
  // sees it. Fields not set stay zero: no memo line is expected, and Card has no entries.
  void SetUp() override {
    Set(category_.Name, "Food");
    Set(category_.Amount, "45.20");
    Set(entry_.Num, "1001");
    Set(entry_.sDate, "01/15/98");
    Set(entry_.Payee, "Grocer");
    Set(entry_.sStatus, "R");
    Set(entry_.sOut, "45.20");
    entry_.MYMCat = &category_;
    entry_.usMYMCatNum = 1;
    Set(table_[0].Account_Name, "Household");
    Set(table_[0].Type, "*Checking");
    table_[0].mymaccount = &entry_;
    table_[0].usMYMAcctNum = 1;
    Set(table_[1].Account_Name, "Card");
    Set(table_[1].Type, "*Charge");
    Set(table_[1].Credit_Limit, "-2500");
  }

  std::string Check(std::string_view qif) const {
    return pellucor::fuzzing::CheckQifFile(qif, table_, 2);
  }

  // Changes only the first occurrence: "NHousehold" stands in both the account list and the
  // register, and the one in the list is altered. A text that is not found is reported, and
  // replace then throws, as npos lies past the end.
  static std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  }

  // Card's limit is "L2500.00" in the list and "L-2500.00" in the register, so a test can pick one
  // of the two by its text; CheckQifFile accepts both, as it tests only their form.
  static constexpr std::string_view kGood =
      "!Option:AutoSwitch\r\n"
      "!Account\r\nNHousehold\r\nTBank\r\n^\r\n"
      "!Account\r\nNCard\r\nTCCard\r\nL2500.00\r\n^\r\n"
      "!Clear:AutoSwitch\r\n"
      "!Account\r\nNHousehold\r\nTBank\r\n^\r\n!Type:Bank\r\n"
      "D01/15/1998\r\nU-45.20\r\nT-45.20\r\nCX\r\nN1001\r\nPGrocer\r\nLFood\r\n^\r\n"
      "!Account\r\nNCard\r\nTCCard\r\nL-2500.00\r\n^\r\n!Type:CCard\r\n";

  MYMCATEGORY category_{};
  MYMAccount entry_{};
  MYM table_[2]{};
};

TEST_F(QifCheckTest, AcceptsTheFileWrittenForTheTable) {
  EXPECT_EQ(Check(kGood), "");
}

// With a count of 0 the null table is never read.
TEST_F(QifCheckTest, AcceptsAnEmptyTable) {
  EXPECT_EQ(
      pellucor::fuzzing::CheckQifFile("!Option:AutoSwitch\r\n!Clear:AutoSwitch\r\n", nullptr, 0),
      "");
}

TEST_F(QifCheckTest, AcceptsAListEntryWithoutCreditLimitAndSplits) {
  MYMCATEGORY splits[2]{};
  Set(splits[0].Name, "Wages");
  Set(splits[1].Name, "Tax");
  entry_.MYMCat = splits;
  entry_.usMYMCatNum = 2;
  std::string qif = Replaced(std::string(kGood), "L2500.00\r\n", "");
  // The split amounts need not add up to the -45.20 of the U line; only their form is checked.
  qif = Replaced(qif, "LFood\r\n", "SWages\r\n$1600.00\r\nSTax\r\n$-100.00\r\n");
  EXPECT_EQ(Check(qif), "");
}

TEST_F(QifCheckTest, AcceptsALineBreakInsideATextOnlyAsABlank) {
  Set(entry_.Payee, "Gro\ncer\r");
  EXPECT_EQ(Check(Replaced(std::string(kGood), "PGrocer", "PGro cer ")), "");
  // Leaves the file as it was, which no longer fits the changed payee.
  EXPECT_NE(Check(Replaced(std::string(kGood), "PGrocer", "PGrocer")), "");
}

// Each case makes one change and names part of the fault it must cause, so a rejection for another
// reason fails the test.
TEST_F(QifCheckTest, RejectsBrokenFiles) {
  const struct {
    std::string_view from;
    std::string_view to;
    std::string_view fault;
  } cases[] = {
      {"PGrocer\r\n", "PGro\ncer\r\n", "an LF without CR"},
      {"PGrocer\r\n", "PGro\rcer\r\n", "a CR without LF"},
      {"PGrocer\r\n", std::string_view("PGro\0cer\r\n", 11), "a NUL byte"},
      {"!Type:CCard\r\n", "!Type:CCard", "does not end with CR LF"},
      {"LFood\r\n^\r\n", "LFood\r\n", "the \"^\" that ends the record"},
      {"^\r\n!Type:Bank\r\n", "^\r\n", "the section type line"},
      {"!Type:Bank", "!Type:Cash", "the section type line"},
      {"U-45.20\r\nT-45.20", "U-45.20\r\nT-45.21", "the T line repeating U"},
      {"U-45.20", "U-45.2", "the U line"},
      {"PGrocer", "PGrocer ", "the payee line"},
      {"CX\r\n", "", "the cleared line"},
      {"NCard\r\nTCCard\r\nL2500.00", "NCard\r\nTCCard\r\nL2500", "the credit limit"},
      {"NHousehold\r\nTBank\r\n^", "NHousehold\r\nTBank\r\nL  0.00\r\n^", "ends the account entry"},
      {"NHousehold\r\nTBank", "NHousehold\r\nTCCard", "the type line"},
      {"!Clear:AutoSwitch\r\n", "", "the clear line"},
      {"!Type:CCard\r\n", "!Type:CCard\r\n^\r\n", "the end of the file"},
  };
  for (const auto& c : cases) {
    const std::string fault = Check(Replaced(std::string(kGood), c.from, c.to));
    EXPECT_NE(fault.find(c.fault), std::string::npos)
        << "changing " << c.from << " gave: " << (fault.empty() ? "no fault" : fault);
  }
}

TEST_F(QifCheckTest, RejectsAFileWithASectionMissing) {
  // The cut falls before Card's register, found by its "L-"; the list entry has no minus. What
  // remains ends with CR LF, so the byte checks pass and the reader runs out of lines.
  const std::string_view qif = kGood.substr(0, kGood.find("!Account\r\nNCard\r\nTCCard\r\nL-"));
  EXPECT_NE(Check(qif).find("the file ends early"), std::string::npos) << Check(qif);
}

}  // namespace
