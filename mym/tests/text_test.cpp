/*
 * Runs TrimTrailing on short examples, on an empty buffer and on a text longer than a signed
 * 16-bit count can hold, each time on a writable buffer of the test's own, because the cut is made
 * in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mym/mym.h"
#include "mym/tests/test_support.h"

namespace pellucor {
namespace {

struct TrimCase {
  std::string text;
  std::string result;
};

void PrintTo(const TrimCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.text);
}

class TrimTrailingTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTrailingTest, CutsTrailingBlanksButNeverTheFirstCharacter) {
  std::string text = GetParam().text;
  EXPECT_EQ(TrimTrailing(text.data()), 0);
  // The string object keeps its old size, so the result is read up to the first NUL; where nothing
  // was cut, find gives npos and the whole text is compared.
  EXPECT_EQ(text.substr(0, text.find('\0')), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Examples, TrimTrailingTest,
                         ::testing::Values(TrimCase{"a  ", "a"}, TrimCase{"a b  ", "a b"},
                                           TrimCase{" a", " a"}, TrimCase{"   ", " "},
                                           TrimCase{" ", " "}, TrimCase{"", ""},
                                           TrimCase{"a\t", "a\t"}, TrimCase{"  a  ", "  a"}));

TEST(TrimTrailingTest, EmptyTextIsNotWritten) {
  // Ending the text behind a supposed first character would overwrite the X.
  char text[] = {'\0', 'X', '\0'};
  TrimTrailing(text);
  EXPECT_EQ(text[1], 'X');
}

TEST(TrimTrailingTest, HandlesTextsLongerThanSixteenBits) {
  std::string text(40000, 'a');
  text += "   ";
  TrimTrailing(text.data());
  EXPECT_EQ(text.find('\0'), 40000U);
}

}  // namespace
}  // namespace pellucor
