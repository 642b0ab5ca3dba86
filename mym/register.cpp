// The register reader: ParseMYMTransData builds an account's register from the export's text.
//
// Each line after the two header lines is told by its last and first characters (after its
// trailing blanks are cut): an entry line ends with a comma and begins a transaction; a category
// line begins with a comma and ends with a double quote; a memo line ends with a double quote and
// begins with anything else; any other line continues in the manner of the line before it. Empty
// and blank lines are passed over.
//
// The text is walked three times over the same line logic: to count the transactions, to count
// the category lines of each, and to fill the records. So every array is obtained once and exactly
// as long as it needs to be, and nothing but the text and the records is held while parsing.
#include <algorithm>
#include <cstring>
#include <new>

#include "mym/internal.h"
#include "mym/mym.h"

namespace pellucor {
namespace {

constexpr std::size_t kHeaderLines = 2;
constexpr std::size_t kEntryColumns = 7;
constexpr std::size_t kCategoryColumns = 3;

enum class LineKind { kBlank, kEntry, kCategory, kMemo, kContinuation };

// How a line is read: its values go into the entry's columns, its text into the memo, or its
// values into a new category line.
enum class Mode { kEntry, kMemo, kCategory };

LineKind KindOf(std::string_view line) {
  if (line.empty()) {
    return LineKind::kBlank;
  }
  if (line.back() == ',') {
    return LineKind::kEntry;
  }
  if (line.back() == '"') {
    return line.front() == ',' ? LineKind::kCategory : LineKind::kMemo;
  }
  return LineKind::kContinuation;
}

// The mode of a line of the given kind that follows a line read in mode.
Mode ModeOf(LineKind kind, Mode mode) {
  switch (kind) {
    case LineKind::kEntry:
      return Mode::kEntry;
    case LineKind::kCategory:
      return Mode::kCategory;
    case LineKind::kMemo:
      return Mode::kMemo;
    case LineKind::kBlank:
    case LineKind::kContinuation:
      break;
  }
  return mode;
}

// Walks the lines of a register text and tells the visitor, in order, each line with its mode
// (visitor.Line(text, mode, line_number)) and the end of each transaction (visitor.EndEntry()):
// after the line that an entry line follows, and after the last line. Either call returns false
// to stop the walk. Line numbers count from 1 and include the header lines.
template <typename Visitor>
void WalkRegister(char* text, char* end, LineEnd line_end, bool cut, Visitor& visitor) {
  TextLines lines(text, end, line_end, cut);
  TextLines::Line line{};
  std::size_t number = 0;
  while (number < kHeaderLines) {
    if (!lines.Next(&line)) {
      return;
    }
    ++number;
  }

  std::string_view pending;
  std::size_t pending_number = 0;
  Mode mode = Mode::kEntry;
  while (lines.Next(&line)) {
    ++number;
    const std::string_view trimmed = WithoutTrailingBlanks({line.text, line.size});
    const LineKind kind = KindOf(trimmed);
    if (kind == LineKind::kBlank) {
      continue;
    }
    if (cut && trimmed.size() < line.size) {
      line.text[trimmed.size()] = '\0';
    }
    if (!pending.empty()) {
      if (!visitor.Line(pending, mode, pending_number)) {
        return;
      }
      if (kind == LineKind::kEntry && !visitor.EndEntry()) {
        return;
      }
    }
    mode = ModeOf(kind, mode);
    pending = trimmed;
    pending_number = number;
  }
  if (!pending.empty() && visitor.Line(pending, mode, pending_number)) {
    visitor.EndEntry();
  }
}

// First walk: the number of transactions, checked, with the category lines of each, against the
// 16-bit counts.
class TransactionCounter {
 public:
  explicit TransactionCounter(std::string_view source) : source_(source) {}

  bool Line(std::string_view, Mode mode, std::size_t number) {
    if (!in_entry_) {
      in_entry_ = true;
      entry_line_ = number;
    }
    if (mode == Mode::kCategory && ++categories_ > kMaxRecords) {
      failure_ = Status::Failure(std::string(source_) + " line " + std::to_string(entry_line_) +
                                 ": a transaction holds more than " + std::to_string(kMaxRecords) +
                                 " category lines");
      return false;
    }
    return true;
  }

  bool EndEntry() {
    if (entries_ == kMaxRecords) {
      failure_ = Status::Failure(std::string(source_) + " holds more than " +
                                 std::to_string(kMaxRecords) + " transactions");
      return false;
    }
    ++entries_;
    categories_ = 0;
    in_entry_ = false;
    return true;
  }

  std::size_t entries() const { return entries_; }
  const Status& failure() const { return failure_; }

 private:
  std::string_view source_;
  std::size_t entries_ = 0;
  std::size_t categories_ = 0;
  bool in_entry_ = false;
  std::size_t entry_line_ = 0;
  Status failure_;
};

// Second walk: the number of category lines of each entry, into its usMYMCatNum. The first walk
// has checked that every count fits.
class CategoryCounter {
 public:
  explicit CategoryCounter(MYMAccount* entries) : entry_(entries) {}

  bool Line(std::string_view, Mode mode, std::size_t) {
    if (mode == Mode::kCategory) {
      ++entry_->usMYMCatNum;
    }
    return true;
  }

  bool EndEntry() {
    ++entry_;
    return true;
  }

 private:
  MYMAccount* entry_;
};

// Scans the values of one line. Each character acts by the quoting state of the value it is in:
//
//   character      unquoted                           quoted       closed
//   double quote   opens (quoted) if nothing is       closes       dropped
//                  gathered yet, else dropped
//   comma          ends the value                     gathered     ends the value
//   other          gathered                           gathered     dropped
//
// A value gathers at most kMaxGathered characters. Each value a comma ends is handed to
// on_value without its surrounding blanks. Returns what was gathered behind the last such comma,
// untrimmed.
template <typename OnValue>
std::string_view ScanValues(std::string_view line, char (&gathered)[kMaxGathered],
                            OnValue on_value) {
  enum class Quoting { kUnquoted, kQuoted, kClosed };
  Quoting quoting = Quoting::kUnquoted;
  std::size_t length = 0;
  const char* next = line.data();
  const char* const end = next + line.size();
  while (next < end) {
    // A run of characters that are neither quote nor comma is gathered, or dropped, as a whole.
    const char* const run = next;
    while (next < end && *next != '"' && *next != ',') {
      ++next;
    }
    if (quoting != Quoting::kClosed) {
      const std::size_t take =
          std::min(static_cast<std::size_t>(next - run), kMaxGathered - length);
      std::memcpy(gathered + length, run, take);
      length += take;
    }
    if (next == end) {
      break;
    }
    if (*next++ == '"') {
      if (quoting == Quoting::kQuoted) {
        quoting = Quoting::kClosed;
      } else if (quoting == Quoting::kUnquoted && length == 0) {
        quoting = Quoting::kQuoted;
      }
    } else if (quoting == Quoting::kQuoted) {
      if (length < kMaxGathered) {
        gathered[length++] = ',';
      }
    } else {
      on_value(WithoutBlanks({gathered, length}));
      length = 0;
      quoting = Quoting::kUnquoted;
    }
  }
  return {gathered, length};
}

// Last walk: fills the register, whose entries and category arrays are already obtained.
class RegisterFiller {
 public:
  RegisterFiller(MYMAccount* entries, RecordLines* lines) : entry_(entries), lines_(lines) {}

  bool Line(std::string_view line, Mode mode, std::size_t number) {
    if (lines_ != nullptr && !in_entry_) {
      lines_->push_back(number);
    }
    in_entry_ = true;
    switch (mode) {
      case Mode::kEntry:
        ReadEntryLine(line);
        break;
      case Mode::kMemo:
        ReadMemoLine(line);
        break;
      case Mode::kCategory:
        ReadCategoryLine(line, entry_->MYMCat[next_category_++]);
        break;
    }
    return true;
  }

  bool EndEntry() {
    ++entry_;
    next_category_ = 0;
    in_entry_ = false;
    return true;
  }

 private:
  // Values 1 to 7 are Num to sBalance; the rest is not kept.
  void ReadEntryLine(std::string_view line) {
    char* const fields[kEntryColumns] = {entry_->Num,     entry_->sDate, entry_->Payee,
                                         entry_->sStatus, entry_->sOut,  entry_->sIn,
                                         entry_->sBalance};
    std::size_t column = 0;
    ScanValues(line, gathered_, [&](std::string_view value) {
      if (column < kEntryColumns) {
        StoreField(fields[column], kMYMFieldSize, value);
      }
      ++column;
    });
  }

  // The memo is the text behind the line's last comma outside quotes, cut to 59 characters and
  // then trimmed. Values before it are not the transaction's columns and are not kept.
  void ReadMemoLine(std::string_view line) {
    const std::string_view memo = ScanValues(line, gathered_, [](std::string_view) {});
    StoreField(entry_->sMemo, WithoutBlanks(memo.substr(0, kMYMMemoSize - 1)));
  }

  // Behind the leading comma, values 1 and 2 are Amount and Name, and Type is value 3, or the
  // line's last value when that is not empty (or when exactly two values came before it).
  void ReadCategoryLine(std::string_view line, MYMCATEGORY& category) {
    if (!line.empty() && line.front() == ',') {
      line.remove_prefix(1);
    }
    char* const fields[kCategoryColumns] = {category.Amount, category.Name, category.Type};
    std::size_t column = 0;
    const std::string_view last =
        WithoutBlanks(ScanValues(line, gathered_, [&](std::string_view value) {
          if (column < kCategoryColumns) {
            StoreField(fields[column], kMYMFieldSize, value);
          }
          ++column;
        }));
    if (!last.empty() || column == 2) {
      StoreField(category.Type, last);
    }
  }

  MYMAccount* entry_;
  RecordLines* lines_;     // the first line of each entry goes here, when given
  bool in_entry_ = false;  // a line of the current entry has been read
  std::size_t next_category_ = 0;
  char gathered_[kMaxGathered];
};

MYMAccount* BuildRegister(char* text, std::uint16_t* count, std::string_view source, Status* status,
                          RecordLines* lines) {
  char* const end = text + std::strlen(text);
  const LineEnd line_end = LineEndOf(text, end);

  TransactionCounter counter(source);
  WalkRegister(text, end, line_end, /*cut=*/false, counter);
  if (!counter.failure()) {
    *status = counter.failure();
    return nullptr;
  }
  const std::size_t entries = counter.entries();
  if (entries == 0) {
    return nullptr;
  }

  // Everything obtained so far is released if a later block cannot be obtained.
  struct Guard {
    MYMAccount* entries;
    std::size_t count;
    ~Guard() { FreeRegister(entries, count); }
  } guard{AllocArray<MYMAccount>(entries), entries};

  CategoryCounter category_counter(guard.entries);
  WalkRegister(text, end, line_end, /*cut=*/false, category_counter);
  for (std::size_t i = 0; i < entries; ++i) {
    if (guard.entries[i].usMYMCatNum > 0) {
      guard.entries[i].MYMCat = AllocArray<MYMCATEGORY>(guard.entries[i].usMYMCatNum);
    }
  }

  if (lines != nullptr) {
    lines->reserve(entries);
  }
  RegisterFiller filler(guard.entries, lines);
  WalkRegister(text, end, line_end, /*cut=*/true, filler);

  MYMAccount* const result = guard.entries;
  guard.entries = nullptr;
  *count = static_cast<std::uint16_t>(entries);
  return result;
}

}  // namespace

MYMAccount* ParseRegister(char* text, std::uint16_t* count, std::string_view source, Status* status,
                          RecordLines* lines) {
  std::uint16_t ignored_count = 0;
  if (count == nullptr) {
    count = &ignored_count;
  }
  *count = 0;
  Status outcome;
  MYMAccount* entries = nullptr;
  if (text != nullptr) {
    try {
      entries = BuildRegister(text, count, source, &outcome, lines);
    } catch (const std::bad_alloc&) {
      outcome = Status::Failure("not enough memory to read " + std::string(source));
    }
  }
  if (!outcome && lines != nullptr) {
    lines->clear();
  }
  SetStatus(status, std::move(outcome));
  return entries;
}

}  // namespace pellucor

MYMAccount* ParseMYMTransData(char* tpszData, std::uint16_t* usMYMLCount,
                              pellucor::Status* status) {
  return pellucor::ParseRegister(tpszData, usMYMLCount, "the register", status);
}
