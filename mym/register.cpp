// The register reader: ParseMYMTransData builds an account's register from the export's text.
//
// Each line after the two header lines is told by its last and first characters (after its
// trailing blanks are cut): an entry line ends with a comma and begins a transaction; a category
// line begins with a comma and ends with a double quote; a memo line ends with a double quote and
// begins with anything else; any other line continues in the manner of the line before it. Empty
// and blank lines are passed over.
//
// The text is walked twice over the same line logic: to count the transactions and the category
// lines of each, and to fill the records. So every array is obtained once and exactly as long as
// it needs to be, and besides the text and the records only the counts (four bytes a transaction,
// in the array that then receives the record lines) are held while parsing.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/place.h"
#include "mym/internal.h"
#include "mym/mym.h"
#include "mym/values.h"

namespace pellucor {
namespace {

constexpr std::size_t kHeaderLines = 2;
constexpr std::size_t kEntryColumns = 7;
constexpr std::size_t kCategoryColumns = 3;

enum class LineKind { kBlank, kEntry, kCategory, kMemo, kContinuation };

// The columns of an entry line and of a category line, with the names that findings give them.
template <typename Record>
struct Column {
  char (Record::*field)[kMYMFieldSize];
  std::string_view name;
};
constexpr Column<MYMAccount> kEntryFields[kEntryColumns] = {
    {&MYMAccount::Num, "Number"},      {&MYMAccount::sDate, "Date"},
    {&MYMAccount::Payee, "Payee"},     {&MYMAccount::sStatus, "Status"},
    {&MYMAccount::sOut, "Payment"},    {&MYMAccount::sIn, "Deposit"},
    {&MYMAccount::sBalance, "Balance"}};
constexpr Column<MYMCATEGORY> kCategoryFields[kCategoryColumns] = {
    {&MYMCATEGORY::Amount, "Category amount"},
    {&MYMCATEGORY::Name, "Category"},
    {&MYMCATEGORY::Type, "Category type"}};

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

// Walks the lines of a register text and tells the visitor, in order, each line with its mode and
// whether it is a continuation line (visitor.Line(text, mode, line_number, continued)) and the
// end of each transaction (visitor.EndEntry()):
// after the line that an entry line follows, and after the last line. Either call returns false
// to stop the walk. Line numbers count from 1 and include the header lines. With TextCut::kCut,
// each line is also cut after its last non-blank as the walk passes it.
// When passed is given, the walk tells it how far it has read.
template <typename Visitor>
void WalkRegister(char* text, char* end, LineEnd line_end, TextCut cut, Visitor& visitor,
                  PassedText* passed = nullptr) {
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
  bool pending_continued = false;
  Mode mode = Mode::kEntry;
  while (lines.Next(&line)) {
    ++number;
    const std::string_view trimmed = WithoutTrailingBlanks({line.text, line.size});
    const LineKind kind = KindOf(trimmed);
    if (kind == LineKind::kBlank) {
      continue;
    }
    if (cut == TextCut::kCut && trimmed.size() < line.size) {
      line.text[trimmed.size()] = '\0';
    }
    if (!pending.empty()) {
      if (!visitor.Line(pending, mode, pending_number, pending_continued)) {
        return;
      }
      if (kind == LineKind::kEntry && !visitor.EndEntry()) {
        return;
      }
    }
    if (passed != nullptr) {
      passed->Passed(line.text);
    }
    mode = ModeOf(kind, mode);
    pending = trimmed;
    pending_number = number;
    pending_continued = kind == LineKind::kContinuation;
  }
  if (!pending.empty() && visitor.Line(pending, mode, pending_number, pending_continued)) {
    visitor.EndEntry();
  }
}

// First walk: the number of transactions and the number of category lines of each, checked
// against the 16-bit counts. The counts go into the array that the second walk fills with the
// entries' record lines, when those are kept: the two never take memory of their own.
class TransactionCounter {
 public:
  // MYM writes an entry in about 100 bytes or more: its entry line of seven values (about 30 bytes
  // with every value empty), mostly with a memo and category lines.
  static constexpr std::size_t kUsualEntryBytes = 64;

  // The array is obtained at once for as many entries as a text of text_bytes holds at
  // kUsualEntryBytes an entry (at most the most a register may hold), so that it is not copied as
  // it grows for a register of the usual kind, and a small register's array stays small. That of a
  // text of 2 MiB or more (32,768 entries reserved, 128 KiB: see RecordLines) is on a mapping
  // marked for huge pages; without huge pages only the pages its entries fill are touched. counts
  // (emptied) receives the counts; the counter's own array when null.
  TransactionCounter(const TextName& name, RecordLines* counts, std::size_t text_bytes)
      : name_(name), categories_per_entry_(counts != nullptr ? *counts : own_counts_) {
    categories_per_entry_.clear();
    categories_per_entry_.reserve(std::min(kMaxRecords, text_bytes / kUsualEntryBytes + 1));
  }

  bool Line(std::string_view, Mode mode, std::size_t number, bool) {
    if (!in_entry_) {
      in_entry_ = true;
      entry_line_ = number;
    }
    if (mode == Mode::kCategory && ++categories_ > kMaxRecords) {
      failure_ = Status::Failure(AtPlace(
          name_.file(), entry_line_,
          "a transaction holds more than " + std::to_string(kMaxRecords) + " category lines"));
      return false;
    }
    return true;
  }

  bool EndEntry() {
    if (categories_per_entry_.size() == kMaxRecords) {
      failure_ = Status::Failure(std::string(name_.quoted()) + " holds more than " +
                                 std::to_string(kMaxRecords) + " transactions");
      return false;
    }
    categories_per_entry_.push_back(static_cast<std::uint32_t>(categories_));
    categories_ = 0;
    in_entry_ = false;
    return true;
  }

  std::size_t entries() const { return categories_per_entry_.size(); }
  // The number of category lines of each transaction, in order (each fits 16 bits).
  const RecordLines& categories_per_entry() const { return categories_per_entry_; }
  const Status& failure() const { return failure_; }

 private:
  const TextName& name_;
  RecordLines own_counts_;
  RecordLines& categories_per_entry_;
  std::size_t categories_ = 0;
  bool in_entry_ = false;
  std::size_t entry_line_ = 0;
  Status failure_;
};

// Second walk: fills the register, whose entries and category arrays are already obtained. Values
// are scanned by the register's rule: text behind a closing quote is dropped. lines, when given,
// holds an element for each entry, which receives the entry's first line.
class RegisterFiller {
 public:
  // Each entry's category array is taken from category_arrays as the walk reaches the entry, so
  // that a large register's arrays are touched in the order they are filled, as the text before
  // them is given back, and never all at once.
  RegisterFiller(MYMAccount* entries, BlockGroup& category_arrays, RecordLines* lines,
                 FindingList& findings)
      : first_(entries),
        entry_(entries),
        category_arrays_(category_arrays),
        lines_(lines),
        findings_(findings) {}

  bool Line(std::string_view line, Mode mode, std::size_t number, bool continued) {
    if (!in_entry_) {
      entry_line_ = number;
      if (entry_->usMYMCatNum > 0) {
        entry_->MYMCat = category_arrays_.TakeArray<MYMCATEGORY>(entry_->usMYMCatNum);
      }
      if (lines_ != nullptr) {
        (*lines_)[static_cast<std::size_t>(entry_ - first_)] = static_cast<std::uint32_t>(number);
      }
      // Only the register's first entry can begin with another kind of line: every later one
      // begins where an entry line comes.
      if (mode != Mode::kEntry && findings_.kept()) {
        findings_.Add(FindingKind::kDropped, number,
                      std::string(mode == Mode::kMemo ? "A memo line" : "A category line") +
                          " where the first entry line should be: it begins an entry without a "
                          "number, date, payee or amount (is the entry line missing?)");
      }
    }
    in_entry_ = true;
    switch (mode) {
      case Mode::kEntry:
        ReadEntryLine(line, number, continued);
        break;
      case Mode::kMemo:
        ReadMemoLine(line, number);
        break;
      case Mode::kCategory:
        ReadCategoryLine(line, number, entry_->MYMCat[next_category_++]);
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
  struct Field {
    char* field;
    std::string_view name;  // measured once, where it is written
  };

  // Stores a value into a field and tells what did not fit.
  void Store(std::size_t number, const Field& field, const ScannedValue& value) {
    StoreField(field.field, kMYMFieldSize, value.text);
    if (findings_.kept()) {
      // What StoreField kept: the text, cut to the field (it holds no NUL).
      const std::string_view stored(field.field, std::min(value.text.size(), kMYMFieldSize - 1));
      findings_.Stored(number, field.name, value, stored);
      findings_.BehindQuote(number, field.name, value);
    }
  }

  // A value of a continuation line read in entry mode, for its column: stored when the column is
  // empty (true), else dropped. What became of it goes into *told.
  bool Continue(std::size_t number, const Field& field, const ScannedValue& value,
                std::string* told) {
    if (field.field[0] == '\0') {
      Store(number, field, value);
      if (!value.text.empty()) {
        told->append(told->empty() ? "" : "; ")
            .append(field.name)
            .append(" '")
            .append(field.field)
            .append("' stored");
      }
      return true;
    }
    const std::string_view held = field.field;
    if (!value.text.empty() && held != value.text.substr(0, kMYMFieldSize - 1)) {
      told->append(told->empty() ? "" : "; ")
          .append(field.name)
          .append(" '")
          .append(value.text)
          .append("' dropped ('")
          .append(held)
          .append("' kept)");
    }
    return false;
  }

  // Values 1 to 7 are Num to sBalance; the rest is not kept.
  //
  // A continuation line read in entry mode (it ends with neither a comma nor a double quote, and
  // follows a line read so) is read into the same columns. Its values go only into columns that
  // are still empty: a column that already holds a value keeps it, and the line's other value is
  // dropped, so that a stray line cannot silently replace the number, date or amount that the
  // entry line gave. Either way the line is told.
  void ReadEntryLine(std::string_view line, std::size_t number, bool continued) {
    MYMAccount& entry = *entry_;
    const auto fields = [&entry](std::size_t column) {
      return Field{entry.*(kEntryFields[column].field), kEntryFields[column].name};
    };
    std::size_t column = 0;
    bool stored[kEntryColumns] = {};
    std::vector<std::string_view> beyond;
    std::string continued_values;  // what became of a continuation line's values
    const ScannedValue tail = scanner_.Scan(line, [&](const ScannedValue& value) {
      if (column < kEntryColumns) {
        if (!continued) [[likely]] {
          Store(number, fields(column), value);
          stored[column] = true;
        } else {
          stored[column] = Continue(number, fields(column), value, &continued_values);
        }
      } else if (findings_.kept() && !value.text.empty()) {
        beyond.push_back(WithoutBlanks(value.raw));
      }
      ++column;
    });
    if (!findings_.kept()) {
      return;
    }
    if (!continued_values.empty()) {
      findings_.Add(
          FindingKind::kDropped, number,
          (entry_line_ == number
               ? std::string("Line read as an entry line")
               : "Line read as more columns of the entry on line " + std::to_string(entry_line_)) +
              ", though it ends with neither a comma nor a double quote: " + continued_values);
    }
    findings_.DroppedValues(number, "beyond the 7 columns of an entry line", beyond);
    findings_.DroppedTail(number, tail);
    if (stored[1]) {
      findings_.Year(number, "Date", entry_->sDate);
    }
    for (std::size_t i = 4; i < kEntryColumns; ++i) {
      if (stored[i]) {
        findings_.Amount(number, fields(i).name, fields(i).field);
      }
    }
  }

  // The memo is the text behind the line's last comma outside quotes, cut to 59 characters and
  // then trimmed. Values before it are not the transaction's columns and are not kept.
  void ReadMemoLine(std::string_view line, std::size_t number) {
    std::vector<std::string_view> before;
    const ScannedValue memo = scanner_.Scan(line, [&](const ScannedValue& value) {
      if (findings_.kept() && !WithoutBlanks(value.raw).empty()) {
        before.push_back(WithoutBlanks(value.raw));
      }
    });
    StoreField(entry_->sMemo, WithoutBlanks(memo.gathered.substr(0, kMYMMemoSize - 1)));
    if (findings_.kept()) {
      findings_.DroppedValues(number, "before the memo", before);
      findings_.Stored(number, "Memo", memo, entry_->sMemo);
      findings_.BehindQuote(number, "Memo", memo);
    }
  }

  // Behind the leading comma, values 1 and 2 are Amount and Name, and Type is value 3, or the
  // line's last value when that is not empty (or when exactly two values came before it).
  void ReadCategoryLine(std::string_view line, std::size_t number, MYMCATEGORY& category) {
    if (!line.empty() && line.front() == ',') {
      line.remove_prefix(1);
    }
    const auto fields = [&category](std::size_t column) {
      return Field{category.*(kCategoryFields[column].field), kCategoryFields[column].name};
    };
    std::size_t column = 0;
    std::vector<std::string_view> beyond;
    const ScannedValue last = scanner_.Scan(line, [&](const ScannedValue& value) {
      if (column < kCategoryColumns) {
        Store(number, fields(column), value);
      } else if (findings_.kept() && !value.text.empty()) {
        beyond.push_back(WithoutBlanks(value.raw));
      }
      ++column;
    });
    if (!last.text.empty() || column == 2) {
      if (findings_.kept() && column >= kCategoryColumns && category.Type[0] != '\0') {
        findings_.Add(FindingKind::kDropped, number,
                      std::string("Category type '") + category.Type +
                          "' dropped for the line's last value '" + std::string(last.text) + "'");
      }
      Store(number, fields(2), last);
    }
    if (findings_.kept()) {
      findings_.DroppedValues(number, "beyond the 3 columns of a category line", beyond);
      if (column > 0) {
        findings_.Amount(number, fields(0).name, category.Amount);
      }
    }
  }

  MYMAccount* first_;
  MYMAccount* entry_;
  BlockGroup& category_arrays_;
  RecordLines* lines_;  // the first line of each entry goes here, when given
  FindingList& findings_;
  bool in_entry_ = false;       // a line of the current entry has been read
  std::size_t entry_line_ = 0;  // the first line of the current entry
  std::size_t next_category_ = 0;
  ValueScanner scanner_{AfterClosingQuote::kDropped};
};

MYMAccount* BuildRegister(char* text, std::uint16_t* count, const TextName& name, Status* status,
                          const ParseOptions& options, FindingList& findings) {
  RecordLines* const lines = options.lines;
  char* const end = text + std::strlen(text);
  const LineEnd line_end = LineEndOf(text, end);
  findings.HeaderLines(text, end, line_end, "an entry line");

  TransactionCounter counter(name, lines, static_cast<std::size_t>(end - text));
  WalkRegister(text, end, line_end, TextCut::kKept, counter);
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

  std::size_t arrays = 0;
  std::size_t categories = 0;
  for (std::size_t i = 0; i < entries; ++i) {
    guard.entries[i].usMYMCatNum = static_cast<std::uint16_t>(counter.categories_per_entry()[i]);
    arrays += guard.entries[i].usMYMCatNum > 0 ? 1 : 0;
    categories += guard.entries[i].usMYMCatNum;
  }
  BlockGroup category_arrays(arrays, categories * sizeof(MYMCATEGORY));
  RegisterFiller filler(guard.entries, category_arrays, lines, findings);
  PassedText passed(text, options);
  WalkRegister(text, end, line_end, TextCut::kCut, filler, &passed);

  MYMAccount* const result = guard.entries;
  guard.entries = nullptr;
  *count = static_cast<std::uint16_t>(entries);
  return result;
}

}  // namespace

MYMAccount* ParseRegister(char* text, std::uint16_t* count, Status* status,
                          const ParseOptions& options) {
  return ParseText<MYMAccount>(
      text, count, status, options, "the register",
      [&](char* all, std::uint16_t* n, Status* outcome, FindingList& found, const TextName& name) {
        return BuildRegister(all, n, name, outcome, options, found);
      });
}

}  // namespace pellucor

MYMAccount* ParseMYMTransData(char* tpszData, std::uint16_t* usMYMLCount, pellucor::Status* status,
                              pellucor::Findings* findings) {
  return pellucor::ParseRegister(tpszData, usMYMLCount, status, {.findings = findings});
}
