/*
 * Compares Place's text over a table of cases, then AtPlace's with and without a line number.
 */
#include "base/place.h"

#include <gtest/gtest.h>

#include <string>

namespace pellucor {
namespace {

TEST(PlaceTest, NamesTheFileAndLineAsFileColonLine) {
  struct Case {
    std::string file;
    std::size_t line;
    std::string place;
  };
  // The space in a path brings no quotes: Place only escapes.
  const Case cases[] = {
      {"accounts.csv", 12, "accounts.csv:12"},
      {"/tmp/a b/reg.csv", 1, "/tmp/a b/reg.csv:1"},
      {"reg.csv", 0, "reg.csv"},  // the whole file
      {"the register", 5, "the register:5"},
      {"bell\a.csv", 3, "bell\\x07.csv:3"},  // a control character cannot act on a terminal
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Place(c.file, c.line), c.place);
  }
  EXPECT_EQ(AtPlace("x.csv", 12, "a quote is never closed"), "x.csv:12: a quote is never closed");
  EXPECT_EQ(AtPlace("x.csv", 0, "out of memory"), "x.csv: out of memory");
}

}  // namespace
}  // namespace pellucor
