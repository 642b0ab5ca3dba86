// How finance programs import the QIF file: a small model of each program's QIF importer, and what
// it predicts each account will show there.
//
// The QIF file carries every register as written; a finance program then makes its own accounts
// and transactions of it, by rules of its own. The rules that change an account's balance or its
// number of splits are held in one table, a row per program (`ImporterRules`):
//
//  1. a `[Name]` that no register of the file holds becomes an account of its own, with the sides
//     the registers give it (names compared with regard to case, or not);
//  2. several split lines naming one account pair with one entry of their sum on the other side;
//  3. a register's first record naming its own account opens it; a later one adds nothing (or
//     every one nets to zero);
//  4. `[A/B]` names account A (class B); a `[Name` cut before its `]` is still a transfer;
//  5. the split lines of an entry that do not add up to its amount: their sum is booked;
//  6. an investment register's own records (without action lines) do not arrive, nor (KMyMoney)
//     any transfer to or from one;
//  7. same-day, same-amount transfers between the same two accounts are merged to one; of
//     identical entries of one account only the last arrives;
//  8. accounts of one name are one account there, with the records of all of them;
//  9. amounts are kept to a number of significant digits (skrooge: 10), not to the cent;
// 10. a split line naming an account is a category of that text (HomeBank): no account gets it;
// and whether the halves of a transfer pair at all, and only where their payees agree.
//
// Every row was measured with the program's own importer (scripts/importers/).
// `PredictImport` plays the file through one row: each account's balance and number of splits
// there, and every difference from the file's registers as one cause with the file and line that
// causes it. Reads the table only; knows nothing of a window or a command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "money/decimal.h"
#include "mym/mym.h"

namespace pellucor {

enum class Program { kGeneric, kGnuCash, kSkrooge, kKMyMoney, kHomeBank };

// How a program's self-transfers (an entry naming its own account) arrive.
enum class SelfTransfers {
  kKept,              // as any entry: its amount in the account
  kFirstRecordOpens,  // the section's first record opens the account; a later one adds nothing
  kNetsToZero,        // booked, and its counterpart booked in the account too: it adds nothing
};

// 11. a record whose payee is "Opening Balance" (in any case) books its amount in its own account
//     and makes no side for the account its category names.
enum class OpeningPayee {
  kAsAnyPayee,   // as any record
  kFirstRecord,  // the first such record of each register (KMyMoney), one of 0.00 books nothing
  kEveryRecord,  // every such record (skrooge)
};

// One row of the model: what a program does with each of the cases above.
struct ImporterRules {
  Program program = Program::kGeneric;
  std::string_view key;                // as --for names it: "gnucash"
  std::string_view name;               // "GnuCash"
  std::string_view version;            // the version measured ("4.13"); empty when not measured
  bool lists_every_account = false;    // accounts of the list without records still appear
  bool creates_named_accounts = true;  // 1: a [Name] without a register becomes an account
  bool names_ignore_case = false;      // 1: [wallet] names the account Wallet
  bool pairs_transfers = true;         // the two halves of a transfer make one transaction
  bool pairs_need_payees = false;      // only halves whose payees are equal (or one empty)
  bool pairs_by_landing = false;       // in the file's order, an entry merges into a split that an
                                       // earlier register's transfer put into its account (same day
                                       // and amount, agreeing payees), whatever it names itself
  bool pairs_by_sums = false;          // 2
  SelfTransfers self_transfers = SelfTransfers::kKept;  // 3
  bool slash_names_class = false;                       // 4: [A/B] is account A, class B
  bool unclosed_bracket_is_transfer = false;            // 4: [Name without ] is a transfer
  bool books_split_sum = false;             // 5: the sum of the split lines, not the amount
  bool drops_investment_records = false;    // 6
  bool drops_investment_transfers = false;  // 6: and every transfer to or from such an account
  bool merges_twins = false;                // 7
  bool drops_identical_entries = false;     // 7: of identical entries of an account, the last only
  bool pairs_split_lines = true;  // whether split lines that name accounts are modelled; when not,
                                  // the accounts they touch are left unpredicted
  bool split_lines_are_categories = false;  // 10: a split line's [Name] is a category there
  bool merges_same_names = false;  // 8: the accounts of one name arrive as the first of them
  int significant_digits = 0;      // 9: each amount rounded to this many digits (halves away
                                   // from zero); 0: kept to the cent
  OpeningPayee opening_payee = OpeningPayee::kAsAnyPayee;  // 11
  bool moves_years_before_1970 = false;  // a year before 1970 is read as 1900 years later (dates
                                         // only: the amounts arrive all the same)

  bool operator==(const ImporterRules&) const = default;
};

// The rows, one per program, generic first.
std::span<const ImporterRules> AllImporterRules();
// The row of a program; the row of a key as --for names it (none when no program has it).
const ImporterRules& RulesFor(Program program);
const ImporterRules* RulesNamed(std::string_view key);
// "GnuCash 4.13", "KMyMoney (not measured)".
std::string ProgramTitle(const ImporterRules& rules);

// One account as the program will show it.
struct ArrivingAccount {
  std::string name;
  std::optional<std::size_t> account;  // its index in the table; none: the import creates it
  bool appears = true;                 // false: the program makes no such account
  bool predicted = true;               // false: the model cannot tell (see pairs_split_lines)
  Sum balance;                         // with the file's signs
  std::size_t splits = 0;              // its splits (transactions touching it)
};

// Why an account will differ from its register: one change, located where it comes from.
struct ArrivalCause {
  std::size_t account = 0;  // index into ImportPrediction::accounts
  std::string file;         // as messages name it
  std::size_t line = 0;     // 0: not about one line
  std::string text;         // plain words, one sentence
  Sum balance_change;
  std::int64_t splits_change = 0;
};

// A category line whose other side the program creates, no register of the file holding it.
// Of 4-byte indexes, for a large register makes millions.
struct CreatedSide {
  std::uint32_t account = 0;   // the table's account whose register holds the line
  std::uint32_t entry = 0;     // its entry there
  std::uint32_t category = 0;  // the line among the entry's categories
  std::uint32_t target = 0;    // index into ImportPrediction::accounts: where the side is created
};

// A category line that names the account of its own register.
struct SelfTransfer {
  std::size_t account = 0;
  std::size_t entry = 0;
  std::size_t category = 0;
  bool opens = false;  // the program takes it as the account's opening balance
};

// The causes a prediction lists one by one for an account; those after them are summed up in one
// cause (their number, balance and splits), so that a register of millions of lines that each
// change an account makes a report of a few pages, not of millions of sentences.
constexpr std::size_t kListedCauses = 100;

struct ImportPrediction {
  const ImporterRules* rules = nullptr;
  std::vector<ArrivingAccount> accounts;   // the table's accounts in order, then those created
  std::vector<ArrivalCause> causes;        // in account order, then in file order (kListedCauses an
                                           // account at most, then one that sums up the others)
  std::vector<CreatedSide> created_sides;  // in file order (none when made with SidesKept::kNone)
  std::vector<SelfTransfer> self_transfers;  // in file order
};

// The causes of one account (an index into its accounts), found by its place in the order.
std::span<const ArrivalCause> CausesOf(const ImportPrediction& prediction, std::size_t account);

// What a prediction holds beside its accounts, causes and self-transfers: the created sides are
// read by the rewrite for MYM's balances alone, and a large register makes one for each of
// millions of lines.
enum class SidesKept { kCreatedSides, kNone };

// Plays the table, as the QIF writer writes it, through the rules of one program.
ImportPrediction PredictImport(const MYM* table, std::uint16_t count, const TableOrigin& origin,
                               const ImporterRules& rules,
                               SidesKept kept = SidesKept::kCreatedSides);
// The same for each of several programs, in their order; their predictions one after another
// fill the same working memory.
std::vector<ImportPrediction> PredictImports(const MYM* table, std::uint16_t count,
                                             const TableOrigin& origin,
                                             std::span<const ImporterRules* const> programs,
                                             SidesKept kept = SidesKept::kCreatedSides);

// MYM's figures of one account as the report compares them: the list's balance (the computed one
// when the list gives none) and the register's entries.
struct MymFigures {
  Sum balance;
  std::size_t entries = 0;
  bool has_register = false;
};
MymFigures FiguresOf(const AccountCheck& account);

// The accounts that appear and are predicted, as scripts/importers/import-qif.sh prints what a
// program shows: "NAME<TAB>BALANCE<TAB>SPLITS" each (balance with two decimals, no digit groups),
// sorted by name byte for byte. In names: the accounts the model leaves unpredicted.
std::string ImportLines(const ImportPrediction& prediction,
                        std::vector<std::string>* unpredicted = nullptr);

// "2,050.57 in 8 splits", "does not appear", "not predicted".
std::string ArrivalWords(const ArrivingAccount& account);

}  // namespace pellucor
