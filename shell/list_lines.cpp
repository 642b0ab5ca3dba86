// The text lines of the accounts list and the register list.
//
// Fields are shown exactly as stored. Padding only ever adds blanks: a value already as wide as
// its column, or wider, is shown whole.
#include <cstddef>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace pellucor {
namespace {

constexpr std::size_t kLoadedPayeeWidth = 30;
constexpr std::size_t kLoadedAmountWidth = 9;
constexpr std::size_t kViewedPayeeWidth = 31;
constexpr std::size_t kViewedAmountWidth = 7;

// A field's value: its bytes up to the NUL, never beyond the field.
template <std::size_t N>
std::string_view Field(const char (&field)[N]) {
  std::size_t length = 0;
  while (length < N && field[length] != '\0') {
    ++length;
  }
  return {field, length};
}

std::string Blanks(std::size_t text_length, std::size_t width) {
  return std::string(text_length < width ? width - text_length : 0, ' ');
}

// The value followed by blanks up to width.
std::string PadRight(std::string_view text, std::size_t width) {
  return std::string(text) + Blanks(text.size(), width);
}

// The value preceded by blanks up to width.
std::string PadLeft(std::string_view text, std::size_t width) {
  return Blanks(text.size(), width) + std::string(text);
}

}  // namespace

std::string AccountLine(const MYM& account) {
  return std::string(Field(account.Account_Name)) + " - " +
         std::string(Field(account.Account_Number));
}

std::string LoadedRegisterLine(const MYMAccount& entry) {
  return std::string(Field(entry.sDate)) + " - " + PadRight(Field(entry.Payee), kLoadedPayeeWidth) +
         "  " + PadRight(Field(entry.sOut), kLoadedAmountWidth) + "  " +
         PadRight(Field(entry.sIn), kLoadedAmountWidth);
}

std::string ViewedRegisterLine(const MYMAccount& entry) {
  return std::string(Field(entry.sDate)) + " - " + PadRight(Field(entry.Payee), kViewedPayeeWidth) +
         "  " + PadLeft(Field(entry.sOut), kViewedAmountWidth) + "  " +
         PadLeft(Field(entry.sIn), kViewedAmountWidth);
}

}  // namespace pellucor
