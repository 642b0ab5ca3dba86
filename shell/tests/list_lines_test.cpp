// The three line formats of the window's lists: padding adds blanks and never cuts.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>

#include "shell/shell.h"

namespace pellucor {
namespace {

// N is deduced from the array, so one helper serves fields of different sizes and the copy is
// bounded by the real field, not by a length the caller passes.
template <std::size_t N>
void Set(char (&field)[N], const std::string& value) {
  // Clearing first ends a shorter value with a NUL and wipes what an earlier call left, which
  // matters where one account is set twice.
  std::memset(field, 0, N);
  // A value of N or more characters fills the field and leaves no NUL. The last register case
  // relies on this with 30 X's.
  std::memcpy(field, value.data(), value.size() < N ? value.size() : N);
}

MYMAccount Entry(const std::string& date, const std::string& payee, const std::string& out,
                 const std::string& in) {
  MYMAccount entry{};
  Set(entry.sDate, date);
  Set(entry.Payee, payee);
  Set(entry.sOut, out);
  Set(entry.sIn, in);
  return entry;
}

std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

// A leading blank is kept, an empty number still leaves the separator with its trailing blank, and
// the byte 0x82 passes through unconverted.
TEST(AccountLineTest, JoinsNameAndNumberAsStored) {
  MYM account{};
  Set(account.Account_Name, " Gold Card");
  Set(account.Account_Number, "");
  EXPECT_EQ(AccountLine(account), " Gold Card - ");
  Set(account.Account_Name, "Caf\x82");
  Set(account.Account_Number, "4000 1234");
  EXPECT_EQ(AccountLine(account), "Caf\x82 - 4000 1234");
}

// One entry with the line each format must give. Loaded lines pad the payee to 30 and set amounts
// left in 9 columns; viewed lines pad it to 31 and set amounts right in 7. So 45.20 gets four
// blanks after it in the first and two before it in the second, besides the two blanks between
// columns.
struct RegisterCase {
  const char* what;
  MYMAccount entry;
  std::string loaded;
  std::string viewed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RegisterCase; failures then show the case's description.
void PrintTo(const RegisterCase& c, std::ostream* os) {
  *os << c.what;
}

class RegisterLineTest : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(RegisterLineTest, PadsWithoutCutting) {
  const RegisterCase& c = GetParam();
  EXPECT_EQ(LoadedRegisterLine(c.entry), c.loaded);
  EXPECT_EQ(ViewedRegisterLine(c.entry), c.viewed);
}

// The parentheses matter: with braces this would be a string of two characters, not 29 P's.
const std::string k29(29, 'P');
const std::string k12Amount = "1,234,567.89";

INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterLineTest,
    ::testing::Values(
        RegisterCase{"six-character payee, five-character payment",
                     Entry("12/03/97", "Grocer", "45.20", ""),
                     "12/03/97 - Grocer" + Blanks(24) + "  45.20" + Blanks(4) + "  " + Blanks(9),
                     "12/03/97 - Grocer" + Blanks(25) + "    45.20  " + Blanks(7)},
        RegisterCase{"deposit only", Entry("1/2/98", "Bank", "", "2,000.00"),
                     "1/2/98 - Bank" + Blanks(26) + "  " + Blanks(9) + "  2,000.00 ",
                     "1/2/98 - Bank" + Blanks(27) + "  " + Blanks(7) + "  2,000.00"},
        RegisterCase{"amounts wider than their columns are shown whole",
                     Entry("12/15/97", "Employer", k12Amount, k12Amount),
                     "12/15/97 - Employer" + Blanks(22) + "  " + k12Amount + "  " + k12Amount,
                     "12/15/97 - Employer" + Blanks(23) + "  " + k12Amount + "  " + k12Amount},
        RegisterCase{"longest payee a field holds", Entry("", k29, "9", "10"),
                     " - " + k29 + "   9" + Blanks(8) + "  10" + Blanks(7),
                     " - " + k29 + Blanks(2) + "  " + Blanks(6) + "9  " + Blanks(5) + "10"},
        RegisterCase{"empty entry", Entry("", "", "", ""),
                     " - " + Blanks(30) + "  " + Blanks(9) + "  " + Blanks(9),
                     " - " + Blanks(31) + "  " + Blanks(7) + "  " + Blanks(7)},
        RegisterCase{
            "a payee filling its whole field without an end is not read beyond it",
            Entry("d", std::string(30, 'X'), "", ""),
            "d - " + std::string(30, 'X') + "  " + Blanks(9) + "  " + Blanks(9),
            "d - " + std::string(30, 'X') + Blanks(1) + "  " + Blanks(7) + "  " + Blanks(7)}),
    [](const ::testing::TestParamInfo<RegisterCase>& case_info) {
      // GoogleTest wants names of letters, digits and underscores, without duplicates, so "deposit
      // only" becomes "depositonly". Two descriptions that differ only in blanks or punctuation
      // would collide.
      std::string name;
      for (const char* p = case_info.param.what; *p != '\0'; ++p) {
        // The cast keeps a negative char out of isalnum, where it would be undefined behaviour.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
          name += *p;
        }
      }
      return name;
    });

}  // namespace
}  // namespace pellucor
