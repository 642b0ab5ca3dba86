// Fuzz target: the account-list reader.
//
// Input: the bytes of an account-list file. They are parsed as the reader gets a file's text (a
// NUL-terminated copy) and the table is released again. Checked: every line from the third on
// that holds more than blanks is one account, whatever else it holds (lines end with CR LF, or in
// a text without one with LF or CR alone); every field holds its NUL
// within the field and begins with no blank; a new account has no register; the table and the count
// agree; and the release gives back every block that the parse obtained.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "fuzz/fuzz_support.h"
#include "mym/mym.h"

namespace {

using pellucor::fuzzing::IsTerminatedField;
using pellucor::fuzzing::Require;

bool HoldsText(std::string_view line) {
  return line.find_first_not_of(' ') != line.npos;
}

void CheckField(const char (&field)[kMYMFieldSize]) {
  Require(IsTerminatedField(field), "an account field holds its NUL inside the field");
  Require(field[0] != ' ', "an account field is stored without leading blanks");
}

// The lines after the two header lines that hold something other than blanks.
std::size_t AccountLines(std::string_view text) {
  const std::string_view line_end = pellucor::fuzzing::LineEndOf(text);
  std::size_t accounts = 0;
  std::size_t number = 0;
  std::size_t start = 0;
  for (const std::size_t end : pellucor::fuzzing::MatchPositions(text, line_end)) {
    if (number++ >= 2 && HoldsText(text.substr(start, end - start))) {
      ++accounts;
    }
    start = end + line_end.size();
  }
  if (number >= 2 && HoldsText(text.substr(start))) {
    ++accounts;
  }
  return accounts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<char> text = pellucor::fuzzing::TerminatedCopy(input);
  const std::size_t expected_accounts = AccountLines(pellucor::fuzzing::TextBeforeNul(input));

  const pellucor::fuzzing::BlockBalance balance;
  std::uint16_t count = 0xBEEF;
  pellucor::Status status;
  MYM* table = ParseMYMData(text.data(), &count, &status);

  if (expected_accounts > std::numeric_limits<std::uint16_t>::max()) {
    Require(!status.ok && table == nullptr && count == 0,
            "a table beyond the 16-bit count is refused with a failure");
    balance.Check("a refused account list holds no block");
    return 0;
  }
  Require(status.ok && status.message.empty(), "an account list that fits is read without failure");
  Require(count == expected_accounts,
          "every line from the third on that holds text is one account");
  Require((table == nullptr) == (count == 0), "the table is null exactly when it is empty");

  for (std::size_t index = 0; index < count; ++index) {
    const MYM& account = table[index];
    for (const auto* field : {&account.Account_Name, &account.Account_Number, &account.Type,
                              &account.Last_Chk_Num, &account.Num_Trans, &account.Last_Recon_Date,
                              &account.balance, &account.Credit_Limit, &account.Cur_Bal}) {
      CheckField(*field);
    }
    Require(account.usMYMAcctNum == 0 && account.mymaccount == nullptr,
            "a new account has no register");
  }

  FreeMYMData(table, count);
  balance.Check("FreeMYMData releases every block of the table");
  return 0;
}
