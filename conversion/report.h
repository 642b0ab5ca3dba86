// The renderers of the report model (conversion/report_model.h) for pellucor-convert and the
// saved report: the findings and one line per account on standard error; the whole report as
// text or JSON (--report). The window's boxes render the same model (shell/).
//
// Record texts are shown with their control characters escaped (\xHH), so that a payee cannot
// act on the terminal. Given the converter of --encoding, they are shown in UTF-8, as the QIF
// file and --list give them; a byte that the code page does not define is shown as \xHH. File
// names are shown as given, never converted.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/findings.h"
#include "check/check.h"
#include "conversion/report_model.h"
#include "io/line_sink.h"

namespace pellucor {

// At most this many findings of one kind are printed to standard error; the rest are counted.
inline constexpr std::size_t kFindingsPerKind = 20;

// Orders the findings by file, the files in the order given (files not given go last), and by
// line within a file; findings of one line keep their order.
void SortInFileOrder(const std::vector<std::string>& files, Findings* findings);

// The findings as standard error shows them: "FILE:LINE: what" each, in the order given, at most
// kFindingsPerKind of each kind, then "and N more ..." for each kind that had more.
std::string FindingsText(const Findings& findings, const TextConverter* converter = nullptr);

// One line per account, then one per account the import creates:
//   "Household Checking: 7 entries, balance 2,110.57; <the check's first disagreement>" (a QIF
//   for no program, as loaded: the check's figures are what arrives),
//   "Household Checking: GnuCash will show 2,050.57 in 8 splits; MYM says 2,110.57 in 7 entries:
//    <the first cause> (FILE:LINE)", "Gold Card: GnuCash will show -312.40 in 3 splits, as MYM",
//   "House: hledger and ledger will show 120,000.00, as MYM".
std::string AccountLinesText(const ReportModel& model, const TextConverter* converter = nullptr);

// The whole report: a heading with how many accounts arrive with MYM's balance, every finding, a
// table per account, what --balances mym changed, how the accounts arrive in the programs of the
// model's predictions, and a journal's names and choices.
std::string ReportText(const ReportModel& model, const TextConverter* converter = nullptr);
// The same text handed to out in pieces as it is made, none held longer than its piece; each piece
// ends with a line end, so that its lines may be wrapped on their own (WrappedLines).
void WriteReportText(const ReportModel& model, const TextConverter* converter,
                     const std::function<void(std::string_view)>& out);

// The whole report as one JSON object (fields in README, "The report as JSON").
std::string ReportJson(const ReportModel& model, const TextConverter* converter = nullptr);
// The same text handed to out in pieces as it is made, none held longer than its piece.
void WriteReportJson(const ReportModel& model, const TextConverter* converter,
                     const std::function<void(std::string_view)>& out);

// A row of an account's table: the label in a column of its own.
void AppendRow(std::string_view label, std::string_view value, std::string* text);

// The text with every line longer than width columns broken at blanks: each piece at most width
// columns where the words allow (a longer word stays whole), the pieces after the first indented
// to where the line's value starts (after "label  " in a table row, else its own indent and two
// more). Lines that fit are left as they are.
std::string WrappedLines(std::string_view text, std::size_t width);

// A text made of record texts and the program's own words, as the report and standard error show
// it: converted to UTF-8 when a converter is given, its control characters escaped.
std::string ShownText(std::string_view text, const TextConverter* converter);

}  // namespace pellucor
