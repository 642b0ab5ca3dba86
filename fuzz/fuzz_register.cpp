// Fuzz target: the transaction-register reader.
//
// Input: the bytes of a register file. They are parsed as the reader gets a file's text (a
// NUL-terminated copy); the register is then handed to an account and released with the account
// table, as the program does. Checked: no more entries, and no more category lines, than the text
// has lines after the two header lines; every text field holds its NUL inside the field and begins
// with no blank (a memo ends with none either); arrays and counts agree; and the release gives
// back every block that the parse obtained.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "fuzz/fuzz_support.h"
#include "mym/mym.h"

namespace {

using pellucor::fuzzing::IsTerminatedField;
using pellucor::fuzzing::Require;

template <std::size_t N>
void CheckField(const char (&field)[N]) {
  Require(IsTerminatedField(field), "a register field holds its NUL inside the field");
  Require(field[0] != ' ', "a register field is stored without leading blanks");
}

void CheckEntry(const MYMAccount& entry) {
  for (const auto* field : {&entry.Num, &entry.sDate, &entry.Payee, &entry.sStatus, &entry.sOut,
                            &entry.sIn, &entry.sBalance}) {
    CheckField(*field);
  }
  CheckField(entry.sMemo);
  const std::size_t memo_length = std::strlen(entry.sMemo);
  Require(memo_length == 0 || entry.sMemo[memo_length - 1] != ' ',
          "a memo is stored without trailing blanks");
  Require((entry.MYMCat == nullptr) == (entry.usMYMCatNum == 0),
          "an entry's category array is null exactly when it is empty");
  for (std::size_t index = 0; index < entry.usMYMCatNum; ++index) {
    const MYMCATEGORY& category = entry.MYMCat[index];
    CheckField(category.Amount);
    CheckField(category.Name);
    CheckField(category.Type);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<char> text = pellucor::fuzzing::TerminatedCopy(input);
  const std::string_view visible = pellucor::fuzzing::TextBeforeNul(input);
  const std::size_t lines =
      pellucor::fuzzing::MatchPositions(visible, pellucor::fuzzing::LineEndOf(visible)).size() + 1;
  const std::size_t body_lines = lines > 2 ? lines - 2 : 0;

  const pellucor::fuzzing::BlockBalance balance;
  std::uint16_t count = 0xBEEF;
  pellucor::Status status;
  MYMAccount* entries = ParseMYMTransData(text.data(), &count, &status);

  if (body_lines > std::numeric_limits<std::uint16_t>::max() && !status.ok) {
    // A register this long may be refused; then nothing may be left behind.
    Require(entries == nullptr && count == 0, "a refused register hands back nothing");
    balance.Check("a refused register holds no block");
    return 0;
  }
  Require(status.ok && status.message.empty(), "a register that fits is read without failure");
  Require((entries == nullptr) == (count == 0), "the register is null exactly when it is empty");
  Require(count <= body_lines, "no more entries than lines after the header lines");

  std::size_t categories = 0;
  for (std::size_t index = 0; index < count; ++index) {
    CheckEntry(entries[index]);
    categories += entries[index].usMYMCatNum;
  }
  Require(categories <= body_lines, "no more category lines than lines after the header lines");

  // Attach the register to an account and release it with the table, as the program does.
  MYM* table = Add(MYM{}, 0, nullptr);
  table[0].mymaccount = entries;
  table[0].usMYMAcctNum = count;
  FreeMYMData(table, 1);
  balance.Check("FreeMYMData releases the register with all its category arrays");
  return 0;
}
