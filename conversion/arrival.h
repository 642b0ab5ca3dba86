// How the accounts will arrive in finance programs, as the report shows it: a block per account
// with MYM's figures and each program's predicted balance and splits (one line where programs
// agree) followed by the causes of every difference; and the whole report as JSON for scripts.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/findings.h"
#include "check/balances.h"
#include "check/check.h"
#include "check/importers.h"
#include "io/line_sink.h"

namespace pellucor {

// The predictions a report shows: GnuCash's and skrooge's, or only the program of --for (none for
// "generic", whose figures the check's table already gives).
std::vector<const ImporterRules*> ReportedPrograms(const ImporterRules* for_program);

// The section the text report ends with: "How the accounts arrive in ...".
std::string ArrivalText(std::string_view accounts_file, const TableCheck& check,
                        std::span<const ImportPrediction> predictions,
                        std::span<const BalanceRewrite> rewrites,
                        const TextConverter* converter = nullptr);

// The line per account on standard error when --for names a program, one line each, then one per
// account the import creates:
//   "Household Checking: GnuCash will show 2,050.57 in 8 splits; MYM says 2,110.57 in 7 entries:
//    <the first cause>"
//   "Gold Card: GnuCash will show -312.40 in 3 splits, as MYM"
std::string ArrivalSummaryText(const TableCheck& check, const ImportPrediction& prediction,
                               const TextConverter* converter = nullptr);

// One of those lines, its record texts as the files hold them.
struct ArrivalLine {
  std::string text;
  bool as_mym = false;  // the program will show MYM's balance and number of entries
  bool listed = true;   // an account of the list (false: one the import creates)
};
std::vector<ArrivalLine> ArrivalSummaryLines(const TableCheck& check,
                                             const ImportPrediction& prediction);

// The whole report as one JSON object (fields in README, "The report as JSON").
// journal, when not empty, is the value of its last member "journal" (JournalNotesJson).
std::string ReportJson(std::string_view accounts_file, const Findings& findings,
                       const TableCheck& check, std::span<const ImportPrediction> predictions,
                       std::span<const BalanceRewrite> rewrites,
                       const TextConverter* converter = nullptr, std::string_view journal = {});

}  // namespace pellucor
