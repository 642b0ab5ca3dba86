// The check of a loaded account table against MYM's own figures.
//
// MYM's exports carry figures of their own: the account list gives each account's number of
// transactions, balance and current balance; a register gives the running balance after every
// entry. The check recomputes them exactly from the amounts, read and rounded as the QIF writer
// writes them, so that it speaks of what arrives in a finance program:
//
// - each register's number of entries against the list's Num_Trans;
// - the running balance (payments out, deposits in) against the register's sBalance after every
//   entry that gives one; a register that does not start at zero starts from its first entry's
//   stated balance less that entry's amount;
// - the final balance against the list's balance and Cur_Bal;
// - the split amounts of every entry with two or more category lines against the entry's amount;
// - every transfer (a category "[Account Name]"): the account exists in the list, and when its
//   register is loaded it holds the other side (same date, opposite amount, naming this account
//   back); finance programs create a side that the file holds only once;
// - an account without a register: its balance in the list will not arrive.
// A figure of 10^100 or more is too large to check: it is told, and compared with nothing.
//
// Each disagreement is a finding (kind kCheck) with the file and line it is about, and each
// account gets a summary that the fronts show. Nothing here prints or shows anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/findings.h"
#include "base/status.h"
#include "money/decimal.h"
#include "money/format.h"
#include "money/sum.h"
#include "mym/mym.h"

namespace pellucor {

// Where the records of the table came from, so that findings name a file and a line.
struct TableOrigin {
  struct File {
    std::string name;   // the file as messages name it; empty when none was loaded
    RecordLines lines;  // the line of each record; records beyond it have line 0
  };
  File account_list;
  std::vector<File> registers;  // by account index; an account beyond it has no register file
};

enum class Verdict {
  kAgrees,      // what arrives agrees with every figure of MYM's
  kDiffers,     // something disagrees; reason says the first thing
  kNoRegister,  // no register was loaded: the account arrives empty
};

// What the check found for one account.
struct AccountCheck {
  std::string name;           // Account_Name
  std::string register_file;  // as messages name it; empty when no register was loaded
  Verdict verdict = Verdict::kAgrees;
  std::string reason;  // the first disagreement, one sentence; empty when the account agrees

  std::size_t entries = 0;
  std::optional<std::size_t> listed_entries;  // Num_Trans, when it holds a whole number
  Decimal payments;  // total of the payment texts (a payment of 45.20 adds 45.20)
  Decimal deposits;  // total of the deposit texts
  Decimal opening;   // the balance before the first entry, as the register implies it
  Decimal computed;  // opening + deposits - payments: the balance after the last entry
  Decimal arriving;  // the balance that finance programs will show: from zero, with the
                     // transfer sides they create for this account
  std::optional<Decimal> balance;          // the list's balance, when given
  std::optional<Decimal> current_balance;  // the list's Cur_Bal, when given
  // The register line of the first entry whose stated running balance the amounts do not give;
  // 0 when every stated one follows from them.
  std::size_t running_differs_at = 0;
};

// A transfer, a category line "[Name]" naming an account, and the other side the check paired
// it with: the entry of the named account's register with the same date, the opposite amount and
// naming this account back. Of several such sides (twins: same day, amount and pair of accounts)
// the first unpaired one in register order is taken, so twins pair one to one in order.
// Of 4-byte indexes: a register at the size limit holds some 10 million transfers.
struct TransferLink {
  static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
  std::uint32_t account = 0;      // the account whose register holds it
  std::uint32_t entry = 0;        // its entry in that register
  std::uint32_t category = 0;     // its category line in that entry
  std::uint32_t names = kNone;    // the account it names (the first of the list with that name)
  std::uint32_t partner = kNone;  // the other side, an index into TableCheck::transfers; kNone
                                  // when no register holds one (or it names its own account)
};

// The one-sided transfers of a register that the check tells one by one; those after them are
// told in one finding (their number), so that a register of millions of transfers to an account
// without a register makes a few pages of findings, not millions.
constexpr std::size_t kListedOneSided = 100;

struct TableCheck {
  std::vector<AccountCheck> accounts;   // in table order
  std::vector<TransferLink> transfers;  // every transfer, by account and entry, with its pairing
  std::size_t Agreeing() const;         // accounts whose verdict is kAgrees
};

// Checks the table; appends a finding for each disagreement to *findings (when given), in
// account order, within an account in entry order. Reads the table only.
TableCheck CheckTable(const MYM* table, std::uint16_t count, const TableOrigin& origin,
                      Findings* findings);

// The same for the fronts, which must go on whatever happens: throws nothing. When the check
// cannot be completed (the memory runs out), the status names the file and line it was at
// ("x.csv:12: cannot check: out of memory") and *check is left as it was.
Status CheckTable(const MYM* table, std::uint16_t count, const TableOrigin& origin,
                  Findings* findings, TableCheck* check);

// One line about an account, as both fronts show it:
//   "Household Checking: 7 entries, balance 2,110.57 agrees with MYM"
//   "Gold Card: 3 entries, balance -300.00; MYM says -312.40: <reason>"
//   "House: no register; <reason>"
std::string SummaryLine(const AccountCheck& account);

// "FILE:LINE: what" (no ":LINE" when the line is 0), as findings are shown one to a line.
std::string FindingLine(const Finding& finding);

}  // namespace pellucor
