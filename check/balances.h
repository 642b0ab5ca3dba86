// Writing for MYM's balances (--balances mym): changes to the loaded table, made before it is
// written, so that each account arrives in the chosen program with MYM's balance wherever MYM's
// figures agree with each other.
//
// - a register that does not start at zero gets an opening record ("Opening Balance", naming its
//   own account) before its first entry, which programs take as the account's opening balance;
// - a transfer whose other side no register holds (or names an account the list lacks) is written
//   as a category of the same name without its brackets, so that the program creates no side that
//   MYM lacks; so is a transfer of an account to itself that the program would book as nothing;
// - an entry whose split lines do not add up to its amount gets a split line of the difference;
// - for a program that drops an investment register's own records, the register is written as a
//   bank register;
// - an account without a register gets one opening record that, with the sides the other
//   registers give it, makes the list's balance.
// Every change is returned, so that the report lists it; nothing changes silently. Which figure
// it follows where MYM's figures differ: a register's own amounts and its first stated balance,
// and the list's balance only for an account without a register.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "check/check.h"
#include "check/importers.h"
#include "mym/mym.h"

namespace pellucor {

// A record added to the table, or a text written otherwise than the files hold it.
struct BalanceRewrite {
  std::string file;  // the register (or the account list) it is about
  std::size_t line = 0;
  std::string action;       // "added" or "written as ..."
  std::string text;         // what and why, one sentence
  std::size_t account = 0;  // the account of the table whose balance it is for
};

// The balance --balances mym makes an account arrive at, in hundredths: its register's (opening
// and amounts) when the list's balance and current balance agree with it, the list's balance for
// an account without a register (0 when none is given); none where MYM's figures contradict each
// other or cannot be written.
std::optional<std::int64_t> ConsistentBalance(const AccountCheck& account);

// Changes table (and origin's record lines, for the records added) as above, for the program of
// rules, and sets *rewrites to every change and every change that could not be made ("not
// added"); check is CheckTable's result on the table as loaded. Blocks of the table are replaced
// through AllocBlock and FreeBlock, so FreeMYMData still releases everything. A failure (the
// memory running out) names the file it was at; the table is then only partly changed and must
// not be written.
Status RewriteForBalances(MYM* table, std::uint16_t count, TableOrigin* origin,
                          const TableCheck& check, const ImporterRules& rules,
                          std::vector<BalanceRewrite>* rewrites);

}  // namespace pellucor
