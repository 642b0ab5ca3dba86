/*
 * Keeps one constant row per output format and looks it up two ways: by enum value, used directly
 * as the index, or by key, by scanning the rows.
 */
#include "conversion/formats.h"

#include <array>
#include <cstddef>

namespace pellucor {
namespace {

// Row order must match the enum, since FormatOf indexes without a check: kHledger is 1 and takes
// the second row.
constexpr std::array<FormatRow, 3> kFormats = {{
    {OutputFormat::kQif, "qif", ".qif", "QIF file (*.qif)", "*.qif", "QIF file", false},
    {OutputFormat::kHledger, "hledger", ".journal", "hledger/ledger journal (*.journal)",
     "*.journal", "journal", true},
    {OutputFormat::kBeancount, "beancount", ".beancount", "beancount file (*.beancount)",
     "*.beancount", "beancount file", true},
}};

}  // namespace

std::span<const FormatRow> OutputFormats() {
  return kFormats;
}

const FormatRow& FormatOf(OutputFormat format) {
  return kFormats[static_cast<std::size_t>(format)];
}

const FormatRow* FormatNamed(std::string_view key) {
  for (const FormatRow& row : kFormats) {
    if (row.key == key) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace pellucor
