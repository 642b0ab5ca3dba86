// The entry points for other callers: Split, TrimLeading, Add, AddTrans, AddCat.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mym/block_usage.h"
#include "mym/mym.h"
#include "mym/tests/test_support.h"

namespace pellucor {
namespace {

using namespace std::string_literals;
using testing::BlockWatch;

// A text with n matches of the separator gives n + 1 pieces, so even an empty text has one piece,
// the empty one.
struct SplitCase {
  std::string text;
  std::string separator;
  std::vector<std::string> pieces;
  std::string bytes_after;  // the whole text afterwards, terminating NUL included
};

void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.text) << " at " << ::testing::PrintToString(c.separator);
}

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

// Matches are compared by the pieces returned and by the bytes left in the text, since cutting
// writes NULs into the caller's own buffer.
TEST_P(SplitTest, CutsInPlaceAtEveryMatch) {
  const SplitCase& c = GetParam();
  std::string text = c.text;  // the string's own NUL ends the text
  char** pieces = nullptr;
  const BlockWatch blocks;

  const std::int32_t count = Split(text.data(), c.separator.c_str(), &pieces);

  // A wrong count must stop the test here, because the loop below indexes pieces by the expected
  // number.
  ASSERT_EQ(count, static_cast<std::int32_t>(c.pieces.size()));
  EXPECT_EQ(pieces[0], text.data()) << "the first piece is the start of the text";
  for (std::size_t i = 0; i < c.pieces.size(); ++i) {
    EXPECT_EQ(std::string(pieces[i]), c.pieces[i]) << "piece " << i;
    EXPECT_GE(pieces[i], text.data());
    EXPECT_LE(pieces[i], text.data() + text.size()) << "pieces point into the text";
  }
  // Built with an explicit length, so the NULs written by the cuts and the terminating one take
  // part in the comparison instead of ending it early.
  EXPECT_EQ(std::string(text.c_str(), text.size() + 1), c.bytes_after);
  EXPECT_EQ(blocks.Obtained(), 1U);
  // Only the pointer array is a block to release; the pieces themselves lie in text, which the
  // string owns.
  FreeBlock(pieces);
  EXPECT_TRUE(blocks.Balanced());
}

// Each match gets a NUL on its first byte only, and the next piece starts one separator length
// further on. The search resumes one byte after a match, so matches may overlap: "xaaaay" at "aa"
// matches at offsets 1, 2 and 3, which makes pieces start at 0, 3, 4 and 5, giving "x", "", "ay"
// and "y". An empty separator cuts nothing. In the date case the NULs are spelled \000, because \0
// followed by 25 would be read as the single octal escape \025.
INSTANTIATE_TEST_SUITE_P(
    Examples, SplitTest,
    ::testing::Values(SplitCase{"a\r\nb", "\r\n", {"a", "b"}, "a\0\nb\0"s},
                      SplitCase{"a\r\n", "\r\n", {"a", ""}, "a\0\n\0"s},
                      SplitCase{"\r\n\r\n", "\r\n", {"", "", ""}, "\0\n\0\n\0"s},
                      SplitCase{"", "\r\n", {""}, "\0"s}, SplitCase{"a,b", "", {"a,b"}, "a,b\0"s},
                      SplitCase{"12/25/97", "/", {"12", "25", "97"}, "12\00025\00097\0"s},
                      SplitCase{"a,,b", ",", {"a", "", "b"}, "a\0\0b\0"s},
                      SplitCase{"ab\r", "\r\n", {"ab\r"}, "ab\r\0"s},
                      SplitCase{"a\nb\rc", "\r\n", {"a\nb\rc"}, "a\nb\rc\0"s},
                      SplitCase{"aaa", "aa", {"", "a", ""}, "\0\0a\0"s},
                      SplitCase{"xaaaay", "aa", {"x", "", "ay", "y"}, "x\0\0\0ay\0"s},
                      SplitCase{"ab", "abc", {"ab"}, "ab\0"s}));

// 70000 line ends give 70001 pieces, the last one empty; held in 16 bits, that count would come
// out as 4465.
TEST(SplitTest, CountsLinesBeyondSixteenBits) {
  std::string text;
  for (int i = 0; i < 70000; ++i) {
    text += "x\r\n";
  }
  char** pieces = nullptr;
  ASSERT_EQ(Split(text.data(), "\r\n", &pieces), 70001);
  EXPECT_STREQ(pieces[69999], "x");
  EXPECT_STREQ(pieces[70000], "");
  FreeBlock(pieces);
}

struct TrimCase {
  std::string text;
  std::string result;
};

void PrintTo(const TrimCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.text);
}

class TrimLeadingTest : public ::testing::TestWithParam<TrimCase> {};

// Only blanks are skipped: a leading tab stays, and so do trailing blanks.
TEST_P(TrimLeadingTest, PointsPastLeadingBlanksWithoutChangingTheText) {
  std::string text = GetParam().text;
  const std::string before = text;
  EXPECT_EQ(std::string(TrimLeading(text.data())), GetParam().result);
  EXPECT_EQ(text, before);
}

INSTANTIATE_TEST_SUITE_P(Examples, TrimLeadingTest,
                         ::testing::Values(TrimCase{"  a b ", "a b "}, TrimCase{"", ""},
                                           TrimCase{"   ", ""}, TrimCase{"\tx", "\tx"},
                                           TrimCase{"a ", "a "}));

// The array reference supplies N, so longer text is cut to N - 1 characters and the field is
// always terminated.
template <std::size_t N>
void SetText(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

MYM AccountNamed(const char* name) {
  MYM account{};
  SetText(account.Account_Name, name);
  return account;
}

TEST(AddTest, AppendsIntoANewExactBlockAndReleasesTheOld) {
  const BlockWatch blocks;
  MYM* table = nullptr;
  std::uint16_t count = 0;
  for (const char* name : {"A", "B", "C"}) {
    // The result has to replace table, since the block passed in is released; count is still the
    // number of entries before the append.
    table = Add(AccountNamed(name), count, table);
    ++count;
  }
  EXPECT_STREQ(table[0].Account_Name, "A");
  EXPECT_STREQ(table[1].Account_Name, "B");
  EXPECT_STREQ(table[2].Account_Name, "C");
  EXPECT_EQ(blocks.Obtained(), 3U);
  EXPECT_EQ(blocks.Released(), 2U) << "each append releases the block before it";
  EXPECT_EQ(CurrentBlockUsage().live_bytes, 3 * sizeof(MYM));
  FreeMYMData(table, count);
  EXPECT_TRUE(blocks.Balanced());
}

// Moving an entry moves the ownership of its category lines: they are released once, with the
// register that holds the entry last.
TEST(AddTest, AppendsMoveCategoryArraysWithTheirEntries) {
  const BlockWatch blocks;
  MYMAccount* entries = nullptr;
  for (std::uint16_t i = 0; i < 3; ++i) {
    MYMAccount entry{};
    SetText(entry.Num, std::to_string(i));
    // Entry i gets i category lines, so entry 0 keeps a null array and entry 2 holds the amounts
    // "0" and "1".
    for (std::uint16_t j = 0; j < i; ++j) {
      MYMCATEGORY category{};
      SetText(category.Amount, std::to_string(j));
      entry.MYMCat = AddCat(category, entry.usMYMCatNum, entry.MYMCat);
      ++entry.usMYMCatNum;
    }
    entries = AddTrans(entry, i, entries);
  }
  EXPECT_STREQ(entries[2].Num, "2");
  ASSERT_EQ(entries[2].usMYMCatNum, 2);
  EXPECT_STREQ(entries[2].MYMCat[1].Amount, "1");
  EXPECT_EQ(entries[0].MYMCat, nullptr);
  testing::ReleaseRegister(entries, 3);
  EXPECT_TRUE(blocks.Balanced());
}

}  // namespace
}  // namespace pellucor
