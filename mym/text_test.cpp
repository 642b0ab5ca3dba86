/*
 * Tests the in-place text helpers Split, TrimLeading and TrimTrailing. Split and TrimTrailing
 * write NULs into the text they are given, so the tests work on copies and look at the changed
 * bytes as well as the results. The pieces of Split and the result of TrimLeading point into that
 * copy, which has to outlive them. The array of pieces is a block of its own that the caller
 * releases with FreeBlock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mym/mym.h"
#include "mym/test_support.h"

namespace pellucor {
namespace {

using testing::BlockWatch;

struct SplitCase {
  std::string text;
  std::string separator;
  std::vector<std::string> pieces;
  std::string bytes_after;  // the whole text afterwards, terminating NUL included
};

void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.text) << " at " << ::testing::PrintToString(c.separator);
}

// The leading :: is needed: inside pellucor, plain testing names pellucor::testing, not
// GoogleTest's namespace.
class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, CutsInPlaceAtEveryMatch) {
  const SplitCase& c = GetParam();
  std::string text = c.text;  // the string's own NUL ends the text
  char** pieces = nullptr;
  // Made before the call to Split, so that the block obtained there is counted.
  const BlockWatch blocks;

  const std::int32_t count = Split(text.data(), c.separator.c_str(), &pieces);

  ASSERT_EQ(count, static_cast<std::int32_t>(c.pieces.size()));
  EXPECT_EQ(pieces[0], text.data()) << "the first piece is the start of the text";
  for (std::size_t i = 0; i < c.pieces.size(); ++i) {
    EXPECT_EQ(std::string(pieces[i]), c.pieces[i]) << "piece " << i;
    EXPECT_GE(pieces[i], text.data());
    // Equality is allowed because an empty last piece points at the terminating NUL, as for
    // "a\r\n".
    EXPECT_LE(pieces[i], text.data() + text.size()) << "pieces point into the text";
  }
  // The explicit length takes in the NULs that Split wrote, where a plain C string would stop at
  // the first.
  EXPECT_EQ(std::string(text.c_str(), text.size() + 1), c.bytes_after);
  // The single block is the array of pointers; the pieces themselves are not copied.
  EXPECT_EQ(blocks.Obtained(), 1U);
  FreeBlock(pieces);
  EXPECT_TRUE(blocks.Balanced());
}

using namespace std::string_literals;

// Only the first character of a match becomes NUL, so "a\r\nb" keeps its '\n'. Matches may
// overlap: in "xaaaay" the separator "aa" matches at 1, 2 and 3, and the pieces start at 0, 3, 4
// and 5. An empty separator matches nothing. The s suffix keeps embedded NULs, and \000 is written
// in full before a digit, since "\025" would be one character.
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

TEST(SplitTest, CountsLinesBeyondSixteenBits) {
  std::string text;
  for (int i = 0; i < 70000; ++i) {
    text += "x\r\n";
  }
  char** pieces = nullptr;
  // 70000 separators give 70001 pieces, the last one empty; a 16-bit count would wrap to 4465.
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

TEST_P(TrimLeadingTest, PointsPastLeadingBlanksWithoutChangingTheText) {
  std::string text = GetParam().text;
  const std::string before = text;
  // For a text of blanks the returned pointer is at the terminating NUL, which reads as an empty
  // string.
  EXPECT_EQ(std::string(TrimLeading(text.data())), GetParam().result);
  EXPECT_EQ(text, before);
}

INSTANTIATE_TEST_SUITE_P(Examples, TrimLeadingTest,
                         ::testing::Values(TrimCase{"  a b ", "a b "}, TrimCase{"", ""},
                                           TrimCase{"   ", ""}, TrimCase{"\tx", "\tx"},
                                           TrimCase{"a ", "a "}));

class TrimTrailingTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTrailingTest, CutsTrailingBlanksButNeverTheFirstCharacter) {
  std::string text = GetParam().text;
  EXPECT_EQ(TrimTrailing(text.data()), 0);
  EXPECT_EQ(text.substr(0, text.find('\0')), GetParam().result);
}

// Three blanks leave one here, whereas TrimLeading leaves none; a tab does not count as a blank
// for either.
INSTANTIATE_TEST_SUITE_P(Examples, TrimTrailingTest,
                         ::testing::Values(TrimCase{"a  ", "a"}, TrimCase{"a b  ", "a b"},
                                           TrimCase{" a", " a"}, TrimCase{"   ", " "},
                                           TrimCase{" ", " "}, TrimCase{"", ""},
                                           TrimCase{"a\t", "a\t"}, TrimCase{"  a  ", "  a"}));

TEST(TrimTrailingTest, EmptyTextIsNotWritten) {
  char text[] = {'\0', 'X', '\0'};
  TrimTrailing(text);
  EXPECT_EQ(text[1], 'X');
}

TEST(TrimTrailingTest, HandlesTextsLongerThanSixteenBits) {
  std::string text(40000, 'a');
  text += "   ";
  // 40000 is above 32767, so a signed 16-bit length or index would not reach the blanks.
  TrimTrailing(text.data());
  EXPECT_EQ(text.find('\0'), 40000U);
}

}  // namespace
}  // namespace pellucor
