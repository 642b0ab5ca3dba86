// What pellucor-convert tells about a run: the findings of the readers and of the check, and one
// line per account, on standard error; the whole report in a file (--report).
//
// Record texts are shown with their control characters escaped (\xHH), so that a payee cannot
// act on the terminal. Given the converter of --encoding, they are shown in UTF-8, as the QIF
// file and --list give them; a byte that the code page does not define is shown as \xHH. File
// names are shown as given, never converted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/findings.h"
#include "check/check.h"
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

// One summary line per account.
std::string SummaryText(const TableCheck& check, const TextConverter* converter = nullptr);

// The whole report: every finding, then a table per account.
std::string ReportText(std::string_view accounts_file, const Findings& findings,
                       const TableCheck& check, const TextConverter* converter = nullptr);

// The text with every line longer than width columns broken at blanks: each piece at most width
// columns where the words allow (a longer word stays whole), the pieces after the first indented
// to where the line's value starts (after "label  " in a table row, else its own indent and two
// more). Lines that fit are left as they are.
std::string WrappedLines(std::string_view text, std::size_t width);

// A text made of record texts and the program's own words, as the report and standard error show
// it: converted to UTF-8 when a converter is given, its control characters escaped.
std::string ShownText(std::string_view text, const TextConverter* converter);

}  // namespace pellucor
