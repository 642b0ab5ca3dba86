// The account-list reader: ParseMYMData builds the account table from the export's text.
//
// The text is walked twice: once to count the accounts, so that the table is obtained once and
// exactly as long as it needs to be, and once to fill it.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "mym/internal.h"
#include "mym/mym.h"
#include "mym/values.h"

namespace pellucor {
namespace {

constexpr std::size_t kHeaderLines = 2;

// The columns of an account line (counted from 0) that are kept, with the name findings give
// them; the others (bank, opened, rate, due) are not kept.
struct Column {
  std::size_t index;
  char (MYM::*field)[kMYMFieldSize];
  std::string_view name;
  bool amount;  // read as a number by the writer or the check
};
constexpr Column kColumns[] = {
    {0, &MYM::Account_Name, "Account name", false},
    {1, &MYM::Account_Number, "Account number", false},
    {2, &MYM::Type, "Type", false},
    {3, &MYM::Last_Chk_Num, "Last check number", false},
    {5, &MYM::Num_Trans, "Transactions", false},
    {7, &MYM::Last_Recon_Date, "Reconcile date", false},
    {8, &MYM::balance, "Balance", true},
    {10, &MYM::Credit_Limit, "Credit limit", true},
    {12, &MYM::Cur_Bal, "Current balance", true},
};
constexpr std::size_t kAccountColumns = 13;

const Column* ColumnOf(std::size_t index) {
  for (const Column& column : kColumns) {
    if (column.index == index) {
      return &column;
    }
  }
  return nullptr;
}

bool IsBlankLine(const TextLines::Line& line) {
  return WithoutTrailingBlanks({line.text, line.size}).empty();
}

// Fills one account from its line (values scanned by the account list's rule: text behind a
// closing quote still belongs to the value). What follows the last comma is no field.
void ScanAccountLine(std::string_view line, std::size_t number, MYM& account, ValueScanner& scanner,
                     FindingList& findings) {
  std::size_t index = 0;
  std::vector<std::string_view> beyond;
  const ScannedValue tail = scanner.Scan(line, [&](const ScannedValue& value) {
    if (const Column* column = ColumnOf(index)) {
      char* const field = account.*(column->field);
      StoreField(field, kMYMFieldSize, value.text);
      if (findings.kept()) {
        // What StoreField kept: the text, cut to the field (it holds no NUL).
        findings.Stored(number, column->name, value,
                        {field, std::min(value.text.size(), kMYMFieldSize - 1)});
      }
    } else if (index >= kAccountColumns && findings.kept() && !value.text.empty()) {
      beyond.push_back(WithoutBlanks(value.raw));
    }
    ++index;
  });
  if (!findings.kept()) {
    return;
  }
  findings.DroppedValues(number, "beyond the 13 columns of an account line", beyond);
  findings.DroppedTail(number, tail);
  for (const Column& column : kColumns) {
    if (column.amount && column.index < index) {
      findings.Amount(number, column.name, account.*(column.field));
    }
  }
}

MYM* BuildTable(char* text, std::uint16_t* count, std::string_view source, Status* status,
                const ParseOptions& options, FindingList& findings) {
  RecordLines* const lines = options.lines;
  char* const end = text + std::strlen(text);
  const LineEnd line_end = LineEndOf(text, end);
  findings.HeaderLines(text, end, line_end, "an account line");

  // Every line after the two header lines is an account, unless it is empty or only blanks.
  std::size_t accounts = 0;
  TextLines counting(text, end, line_end, TextCut::kKept);
  TextLines::Line line{};
  for (std::size_t number = 0; counting.Next(&line); ++number) {
    if (number >= kHeaderLines && !IsBlankLine(line)) {
      ++accounts;
    }
  }
  if (accounts > kMaxRecords) {
    *status = Status::Failure(std::string(source) + " holds more than " +
                              std::to_string(kMaxRecords) + " accounts");
    return nullptr;
  }

  BlockPtr<MYM> table(accounts > 0 ? AllocArray<MYM>(accounts) : nullptr);
  if (lines != nullptr) {
    lines->reserve(accounts);
  }
  std::size_t filled = 0;
  ValueScanner scanner(AfterClosingQuote::kGathered);
  TextLines cutting(text, end, line_end, TextCut::kCut);
  PassedText passed(text, options);
  for (std::size_t number = 0; cutting.Next(&line); ++number) {
    passed.Passed(line.text);
    if (number >= kHeaderLines && !IsBlankLine(line)) {
      ScanAccountLine({line.text, line.size}, number + 1, table.get()[filled++], scanner, findings);
      if (lines != nullptr) {
        lines->push_back(static_cast<std::uint32_t>(number + 1));
      }
    }
  }
  *count = static_cast<std::uint16_t>(accounts);
  return table.release();
}

}  // namespace

MYM* ParseAccountList(char* text, std::uint16_t* count, Status* status,
                      const ParseOptions& options) {
  return ParseText<MYM>(
      text, count, status, options, "the account list",
      [&](char* all, std::uint16_t* n, Status* outcome, FindingList& found, const TextName& name) {
        return BuildTable(all, n, name.quoted(), outcome, options, found);
      });
}

}  // namespace pellucor

MYM* ParseMYMData(char* tpszData, std::uint16_t* usMYMLCount, pellucor::Status* status,
                  pellucor::Findings* findings) {
  return pellucor::ParseAccountList(tpszData, usMYMLCount, status, {.findings = findings});
}
