// The account-list reader: ParseMYMData builds the account table from the export's text.
//
// The text is walked twice: once to count the accounts, so that the table is obtained once and
// exactly as long as it needs to be, and once to fill it.
#include <cstring>
#include <new>

#include "mym/internal.h"
#include "mym/mym.h"

namespace pellucor {
namespace {

constexpr std::size_t kHeaderLines = 2;

// The field that a column (counted from 0) of the account list fills; null for the columns that
// are not kept.
char* FieldOfColumn(MYM& account, std::size_t column) {
  switch (column) {
    case 0:
      return account.Account_Name;
    case 1:
      return account.Account_Number;
    case 2:
      return account.Type;
    case 3:
      return account.Last_Chk_Num;
    case 5:
      return account.Num_Trans;
    case 7:
      return account.Last_Recon_Date;
    case 8:
      return account.balance;
    case 10:
      return account.Credit_Limit;
    case 12:
      return account.Cur_Bal;
    default:
      return nullptr;
  }
}

bool IsBlankLine(const TextLines::Line& line) {
  return WithoutTrailingBlanks({line.text, line.size}).empty();
}

// Fills one account from its line. A quote that opens a field (one met while nothing has been
// gathered) starts a quoted value in which commas are text; the next quote closes it. Any other
// quote is dropped. A comma outside quotes ends a field; what follows the last such comma is not
// a field. Text behind a closing quote still belongs to the value ('"abc"def,' gives 'abcdef').
void ScanAccountLine(std::string_view line, MYM& account) {
  char gathered[kMaxGathered];
  std::size_t length = 0;
  bool quoted = false;
  std::size_t column = 0;
  for (const char c : line) {
    if (c == '"') {
      if (quoted) {
        quoted = false;
      } else if (length == 0) {
        quoted = true;
      }
    } else if (c == ',' && !quoted) {
      if (char* field = FieldOfColumn(account, column)) {
        StoreField(field, kMYMFieldSize, WithoutBlanks({gathered, length}));
      }
      ++column;
      length = 0;
    } else if (length < kMaxGathered) {
      gathered[length++] = c;
    }
  }
}

MYM* BuildTable(char* text, std::uint16_t* count, std::string_view source, Status* status,
                RecordLines* lines) {
  char* const end = text + std::strlen(text);
  const LineEnd line_end = LineEndOf(text, end);

  // Every line after the two header lines is an account, unless it is empty or only blanks.
  std::size_t accounts = 0;
  TextLines counting(text, end, line_end, /*cut=*/false);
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
  TextLines cutting(text, end, line_end, /*cut=*/true);
  for (std::size_t number = 0; cutting.Next(&line); ++number) {
    if (number >= kHeaderLines && !IsBlankLine(line)) {
      ScanAccountLine({line.text, line.size}, table.get()[filled++]);
      if (lines != nullptr) {
        lines->push_back(number + 1);
      }
    }
  }
  *count = static_cast<std::uint16_t>(accounts);
  return table.release();
}

}  // namespace

MYM* ParseAccountList(char* text, std::uint16_t* count, std::string_view source, Status* status,
                      RecordLines* lines) {
  std::uint16_t ignored_count = 0;
  if (count == nullptr) {
    count = &ignored_count;
  }
  *count = 0;
  Status outcome;
  MYM* table = nullptr;
  if (text != nullptr) {
    try {
      table = BuildTable(text, count, source, &outcome, lines);
    } catch (const std::bad_alloc&) {
      outcome = Status::Failure("not enough memory to read " + std::string(source));
    }
  }
  if (!outcome && lines != nullptr) {
    lines->clear();
  }
  SetStatus(status, std::move(outcome));
  return table;
}

}  // namespace pellucor

MYM* ParseMYMData(char* tpszData, std::uint16_t* usMYMLCount, pellucor::Status* status) {
  return pellucor::ParseAccountList(tpszData, usMYMLCount, "the account list", status);
}
