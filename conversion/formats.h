// The output formats, one row each: what --format calls it, the file extension, the file
// dialog's type line and pattern, the words messages use, and the writer. The command line's
// --format, the window's file types and the report all read this one table.
#pragma once

#include <span>
#include <string_view>

namespace pellucor {

// What a conversion writes: a QIF file (the default), a journal that hledger and ledger both
// read, or a beancount file.
enum class OutputFormat { kQif, kHledger, kBeancount };

struct FormatRow {
  OutputFormat format = OutputFormat::kQif;
  std::string_view key;        // as --format names it: "hledger"
  std::string_view extension;  // added to a name without one: ".journal"
  std::string_view type;       // the file dialog's type line: "hledger/ledger journal (*.journal)"
  std::string_view pattern;    // the file dialog's pattern: "*.journal"
  std::string_view what;       // in messages: "journal"
  bool journal = false;        // written by the journal writer (journal/journal.h), not QIF's
};

// The rows, in OutputFormat's order.
std::span<const FormatRow> OutputFormats();
const FormatRow& FormatOf(OutputFormat format);
// The row --format names; none for an unknown key.
const FormatRow* FormatNamed(std::string_view key);

}  // namespace pellucor
