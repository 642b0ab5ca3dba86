// The report model: one account of what a conversion wrote, from which the text report, the JSON
// report and the window's boxes are all rendered, so that the three never disagree.
//
// It is filled from the file actually written: after --balances mym has rewritten the table; for a
// QIF file for no program, from what GnuCash and skrooge both show (an account they show
// differently varies); for a journal, from its plan, as hledger, ledger or beancount will show it
// (MYM's balances where the journal asserts them, the journal's own bookings, the assertion the
// tools stop at). Conversion::Model() makes it after Conversion::Prepare. Per account: MYM's
// figures, what the chosen program or tool will show, each difference with its one cause and the
// FILE:LINE it comes from, and what was added or rewritten for it. Whether an account arrives with
// MYM's balance, the count of those that do, and what --strict fails on are the model's alone.
//
// Renderers (conversion/report.h for the text and JSON, shell/check_text.cpp for the boxes,
// conversion/review.h for the review) turn the model into sentences; nothing here composes one
// about an account beyond its causes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/findings.h"
#include "check/balances.h"
#include "check/check.h"
#include "check/importers.h"
#include "conversion/formats.h"
#include "journal/journal.h"
#include "journal/plan.h"
#include "money/sum.h"

namespace pellucor {

// What the report speaks of: the file was written for it.
enum class ReportTarget {
  kFinancePrograms,  // a QIF file for no program in particular
  kProgram,          // a QIF file for one program (--for)
  kJournal,          // a journal: what hledger and ledger, or beancount, will show
};

// Why an account differs, as the boxes put it to a person.
enum class Cause {
  kNoRegister,    // no register was converted: its entries and balance are not in the file
  kOpening,       // the register starts from a balance the file does not carry
  kMissingSide,   // the program creates the side of a transfer that this register lacks
  kMymDisagrees,  // MYM's own figures contradict each other (list, register, running balance)
  kProgramRule,   // the program imports a record otherwise (its model of the importer says how)
  kCreated,       // an account that MYM does not have
  kEntries,       // only the number of entries differs
};

// One place in a file, and what it says there.
struct ReportNote {
  std::string file;                   // as messages name it; empty: not about a file
  std::size_t line = 0;               // 0: not about one line
  std::string text;                   // one sentence, without its place
  Cause cause = Cause::kProgramRule;  // of a cause: its kind
};

// How the written file makes an account appear in the target.
enum class Shown {
  kFigure,       // with `balance` (and `splits` where the program counts them)
  kAbsent,       // the program makes no such account
  kUnpredicted,  // the model of the program cannot tell
  kFileRefused,  // the tool stops at one of MYM's figures that the amounts do not give
  kVaries,       // finance programs differ: each shows its own figure (the report's last section)
};

struct AccountReport {
  std::string name;                    // as the files hold it
  std::optional<std::size_t> account;  // its index in the table; none: the import creates it
  std::string register_file;           // empty: no register was converted
  // MYM's figures (none for an account the import creates): the list's balance (the register's
  // when the list gives none) and the register's entries (the list's count without a register).
  Sum mym_balance;
  std::size_t mym_entries = 0;
  bool mym_given = false;
  // What the written file makes the target show.
  Shown shown = Shown::kFigure;
  Sum balance;                        // exact, 10^15 or more too
  std::optional<std::size_t> splits;  // none where the target does not count them (a journal)
  bool arrives = false;               // the target shows MYM's balance
  std::vector<ReportNote> causes;     // each difference from MYM's figures, one cause each
  std::vector<ReportNote> fixes;      // what was added, rewritten or booked for it
};

struct ReportModel {
  // The version of the JSON report's layout; raised when a field changes its meaning.
  static constexpr int kVersion = 2;

  std::string accounts_file;
  ReportTarget target = ReportTarget::kFinancePrograms;
  OutputFormat format = OutputFormat::kQif;
  const ImporterRules* program = nullptr;  // the row the QIF's figures come from (generic too)
  bool balances_mym = false;               // the file was rewritten for MYM's balances

  std::vector<AccountReport> accounts;  // the list's accounts in order, then those created
  std::size_t listed = 0;               // accounts of MYM's list (the first `listed`)
  // The list's accounts that arrive with MYM's balance.
  std::size_t Arriving() const;

  // The material of the whole report.
  // The readers', the caller's and the check's findings: the conversion's own, which a model does
  // not copy.
  std::shared_ptr<const Findings> findings = std::make_shared<const Findings>();
  // The table as loaded, checked: the conversion's own check, which a model does not copy.
  std::shared_ptr<const TableCheck> check = std::make_shared<const TableCheck>();
  // The programs the report's last section speaks of: the conversion's predictions, which a model
  // does not copy.
  std::shared_ptr<const std::vector<ImportPrediction>> predictions =
      std::make_shared<const std::vector<ImportPrediction>>();
  std::vector<BalanceRewrite> rewrites;  // what --balances mym added and rewrote
  // A journal's account names and choices (the journal's own comments), when one is written.
  std::optional<JournalNotes> journal;
  // Findings the caller added (a file that does not look like what it was given as), also in
  // `findings`.
  Findings caller;

  // What --strict fails on: the findings of the readers and the caller, every difference that
  // remains in the written file, and a change for MYM's balances that could not be made. A
  // disagreement of MYM's figures that the written file resolves (the rewrite's records, the
  // journal's bookings) fails nothing. One line each, "FILE:LINE: what".
  std::vector<std::string> StrictFailures() const;
};

// The target's words in a sentence: "finance programs", "GnuCash", "hledger and ledger",
// "beancount".
std::string TargetName(const ReportModel& model);

// --- Filling the model (Conversion::Model does it; the pieces are here to be tested alone).

// The list's accounts as the QIF file arrives: from the check of the table as written when the
// file is for no program and was not rewritten (the check's figures are finance programs' then),
// otherwise from the prediction of the target's row on the table as written. Accounts that the
// import creates follow the list's.
// generic (when given): the generic row's prediction, whose figures an account without a register
// takes (the transfer sides programs create in it).
void FillFromCheck(const TableOrigin& origin, ReportModel* model,
                   const ImportPrediction* generic = nullptr);
void FillFromPrediction(const TableOrigin& origin, const ImportPrediction& prediction,
                        ReportModel* model);
// For a QIF file for no program: what finance programs show is what every program of
// model->predictions shows (GnuCash's and skrooge's importers, measured); where they differ the
// account varies, and where they add causes of their own those join the account's.
void AgreeWithPrograms(ReportModel* model);
// The list's accounts as hledger, ledger or beancount show the journal: every account ends with
// the balance the journal books for it, MYM's where the journal asserts it; the tools refuse the
// file where an assertion does not hold (MYM's figures contradict the amounts).
void FillFromJournal(const TableOrigin& origin, ReportModel* model);
// The same read from the journal's plan, which is what is written: each account ends with the sum
// of the postings the journal books to it, the tools stop at the first asserted balance that the
// postings before it (in the tools' order: by day, then the plan's) do not give, and what was
// booked for an account (its choices, among them the running balances left unasserted and why)
// are its fixes. After FillFromJournal, whose causes of a refusal it keeps.
void FillFromJournalPlan(const JournalPlan& plan, ReportModel* model);

}  // namespace pellucor
