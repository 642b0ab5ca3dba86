// The journal writer: the table laid out as transactions in the order the tools read them, then
// written in hledger/ledger's or beancount's form.

#include "journal/journal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <queue>
#include <span>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/place.h"
#include "base/quoted.h"
#include "io/encoding.h"
#include "money/decimal.h"
#include "money/sum.h"
#include "mym/entry.h"

namespace pellucor {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t kNone = TransferLink::kNone;
constexpr std::string_view kCurrency = "USD";  // beancount needs one; MYM's figures have none

// A record field as text: up to its NUL, never past the field. (Fields are short: a loop here
// costs less than a call of strlen.)
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  std::size_t length = 0;
  while (length < N && field[length] != '\0') {
    ++length;
  }
  return {field, length};
}

// --- Days -----------------------------------------------------------------------------------

// Days since 1970-01-01 of a day of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::string DayText(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  return text;
}

// A piece of a date: digits alone, blanks around them allowed.
std::optional<unsigned> DatePiece(std::string_view piece) {
  const std::size_t first = piece.find_first_not_of(' ');
  const std::size_t last = piece.find_last_not_of(' ');
  if (first == std::string_view::npos || last - first >= 6) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (char c : piece.substr(first, last - first + 1)) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// The day of a register date, month/day/year, its pieces and its year read as the QIF writer
// writes them (mym/entry.h: 0 to 79 are 2000 to 2079, 80 to 99 are 1980 to 1999); none when the
// text is no day of the years 1 to 9999.
std::optional<std::int64_t> ReadDay(std::string_view date) {
  const std::optional<DateParts> parts = SplitDate(date);
  if (!parts) {
    return std::nullopt;
  }
  const std::optional<unsigned> month = DatePiece(parts->month);
  const std::optional<unsigned> day = DatePiece(parts->day);
  const std::optional<unsigned> year = DatePiece(CompletedYear(parts->year));
  if (!month || !day || !year || *month < 1 || *month > 12 || *day < 1 || *year < 1 ||
      *year > 9999 || DatePiece(parts->year) == std::nullopt) {
    return std::nullopt;
  }
  constexpr unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  if (*day > kDays[*month - 1] || (*month == 2 && *day == 29 && !leap)) {
    return std::nullopt;
  }
  return DaysFromCivil(*year, *month, *day);
}

// --- Amounts --------------------------------------------------------------------------------

// Appends value, in hundredths, with two decimals ("-1250.00").
void AppendHundredths(std::int64_t value, std::string* out) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char digits[32];
  char* end = std::to_chars(digits, digits + sizeof digits, magnitude / 100).ptr;
  *end++ = '.';
  *end++ = static_cast<char>('0' + magnitude % 100 / 10);
  *end++ = static_cast<char>('0' + magnitude % 10);
  if (negative) {
    out->push_back('-');
  }
  out->append(digits, end);
}

std::string Money(std::int64_t value) {
  return FormatMoney(Sum::OfHundredths(value));
}

std::string Money(const Sum& value) {
  return FormatMoney(value);
}

// --- Texts ----------------------------------------------------------------------------------

bool IsUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t length = c < 0x80           ? 1
                         : (c >> 5) == 0x6  ? 2
                         : (c >> 4) == 0xE  ? 3
                         : (c >> 3) == 0x1E ? 4
                                            : 0;
    if (length == 0 || i + length > bytes.size() || (length == 2 && c < 0xC2)) {
      return false;
    }
    std::uint32_t point = length == 1 ? c : c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      point = (point << 6) | (next & 0x3F);
    }
    if ((length == 3 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) ||
        (length == 4 && (point < 0x10000 || point > 0x10FFFF))) {
      return false;
    }
    i += length;
  }
  return true;
}

// Record texts in UTF-8, on one line: through the converter given, or kept when UTF-8 already
// and otherwise read as code page 850. A control character becomes a blank.
class Texts {
 public:
  explicit Texts(const TextConverter* converter) : converter_(converter) {}

  bool ToUtf8(std::string_view bytes, std::string* out, std::string* why) {
    out->clear();
    if (converter_ == nullptr &&
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
      out->assign(bytes);  // printable ASCII, the most of texts: kept as it is
      return true;
    }
    const TextConverter* converter = converter_;
    if (converter == nullptr && !IsUtf8(bytes)) {
      if (!cp850_) {
        Status status;
        cp850_ = CodePageToUtf8::Open("CP850", &status);
        if (!cp850_) {
          *why = status.message;
          return false;
        }
      }
      converter = cp850_.get();
    }
    if (converter == nullptr) {
      out->assign(bytes);
    } else if (!converter->Append(bytes, out, why)) {
      return false;
    }
    BlankControls(out);
    return true;
  }

  // Every control character a blank: C0, DEL and the C1 controls (U+0080-U+009F), which a
  // terminal showing the journal or the report may act on.
  static void BlankControls(std::string* text) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text->size(); ++i) {
      const auto c = static_cast<unsigned char>((*text)[i]);
      if (c == 0xC2 && i + 1 < text->size() && static_cast<unsigned char>((*text)[i + 1]) >= 0x80 &&
          static_cast<unsigned char>((*text)[i + 1]) <= 0x9F) {
        (*text)[kept++] = ' ';
        ++i;
      } else {
        (*text)[kept++] = c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
      }
    }
    text->resize(kept);
  }

 private:
  const TextConverter* converter_;
  std::unique_ptr<CodePageToUtf8> cp850_;
};

// A text as hledger and ledger read it inside a comment, and nothing more: a ":" after a character
// other than a blank gets a blank before it, so that no word of the text is a tag name ("tip: 5",
// "date:2030-01-01", ":food:"), and a "[" before a digit or "=" a blank after it, so that no part
// is a date ("[12/5]", "[=2030/01/01]").
std::string CommentText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':' && i > 0 && text[i - 1] != ' ') {
      out += ' ';
    }
    out += c;
    if (c == '[' && i + 1 < text.size() &&
        ((text[i + 1] >= '0' && text[i + 1] <= '9') || text[i + 1] == '=')) {
      out += ' ';
    }
  }
  return out;
}

// --- Account names --------------------------------------------------------------------------

struct TypePrefix {
  const char* ledger;
  const char* beancount;
};

// The prefix of an account of MYM's Type (a Type that names no kind is a checking account).
TypePrefix PrefixOf(std::string_view type) {
  switch (AccountKindOf(type)) {
    case AccountKind::kChecking:
    case AccountKind::kSavings:
      break;
    case AccountKind::kCharge:
      return {"liabilities:credit-card", "Liabilities:Credit-Card"};
    case AccountKind::kCash:
      return {"assets:cash", "Assets:Cash"};
    case AccountKind::kRetirement:
      return {"assets:retirement", "Assets:Retirement"};
    case AccountKind::kNoncash:
      return {"assets:other", "Assets:Other"};
  }
  return {"assets:bank", "Assets:Bank"};
}

// The length of the character at text[i] when it is one that hledger takes for a blank (Haskell's
// isSpace: the blank, tab to carriage return, and the Unicode spaces U+00A0, U+1680,
// U+2000-U+200A, U+202F, U+205F, U+3000); 0 for any other.
std::size_t SpaceAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) {
    return i + k < text.size() ? static_cast<unsigned>(static_cast<unsigned char>(text[i + k]))
                               : 0U;
  };
  const unsigned c = byte(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
    return 1;
  }
  if (c == 0xC2 && byte(1) == 0xA0) {
    return 2;
  }
  if ((c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) ||
      (c == 0xE2 && byte(1) == 0x80 && (byte(2) <= 0x8A || byte(2) == 0xAF) && byte(2) >= 0x80) ||
      (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) ||
      (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80)) {
    return 3;
  }
  return 0;
}

// One component of an account name in hledger/ledger's form: the text with ":" (which would make
// a sub-account) made "-" and ";" (which begins a comment) made ",", every kind of blank (the
// no-break space too, which hledger counts as one, so that beside a blank it ends the name)
// made one blank, none at the ends. Both tools take every other character inside a name.
std::string LedgerComponent(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (const std::size_t space = SpaceAt(text, i); space != 0) {
      c = ' ';
      i += space - 1;
    }
    if (c == ':') {
      c = '-';
    } else if (c == ';') {
      c = ',';
    }
    if (c == ' ' && (out.empty() || out.back() == ' ')) {
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') {
    out.pop_back();
  }
  return out.empty() ? "unnamed" : out;
}

// The code point of the UTF-8 character at text[i] and its length (a byte that begins none: that
// byte as a code point above U+10FFFF, length 1).
std::pair<std::uint32_t, std::size_t> CodePointAt(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
  if (c >= 0x80 && i + length <= text.size() && IsUtf8(text.substr(i, length))) {
    std::uint32_t point = c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    return {point, length};
  }
  return {c < 0x80 ? c : 0x110000 + c, 1};
}

// Whether beancount takes a code point inside an account name's component (its letters and
// digits, \p{L} and \p{Nd}): ASCII letters and digits, and the letters of Latin-1, Latin
// Extended-A and -B, basic Greek and basic Cyrillic. Other characters, letters of other scripts
// too, are left out rather than guessed at.
bool BeancountLetter(std::uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0xAA ||
         c == 0xB5 || c == 0xBA || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x3B1 && c <= 0x3C9) ||
         (c >= 0x400 && c <= 0x45F);
}

// The capital of a small letter that has one in the ranges above; 0 for any other.
std::uint32_t Capital(std::uint32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
      (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F)) {
    return c - 0x20;
  }
  if (c >= 0x450 && c <= 0x45F) {
    return c - 0x50;
  }
  return 0;
}

bool IsCapitalOrDigit(std::uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9) ||
         (c >= 0x400 && c <= 0x42F);
}

void AppendUtf8(std::uint32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// One component in beancount's form: its letters and digits (BeancountLetter), every run of
// other characters one "-", none at the ends; it begins with a capital or a digit (a small letter
// made capital, or "X-" in front where it has none).
std::string BeancountComponent(std::string_view text) {
  std::string out;
  std::uint32_t first = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto [point, length] = CodePointAt(text, i);
    if (BeancountLetter(point)) {
      if (out.empty()) {
        first = point;
      }
      out.append(text.substr(i, length));
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
    i += length;
  }
  while (!out.empty() && out.back() == '-') {
    out.pop_back();
  }
  if (out.empty()) {
    return "Unnamed";
  }
  if (IsCapitalOrDigit(first)) {
    return out;
  }
  if (const std::uint32_t capital = Capital(first); capital != 0) {
    std::string small;
    AppendUtf8(first, &small);
    std::string head;
    AppendUtf8(capital, &head);
    return head + out.substr(small.size());
  }
  return "X-" + out;
}

// What a ":" in a name made into a journal account is: part of the name (an account's own name is
// one component) or the mark between components (a category "Auto:Fuel" is two).
enum class Colons { kInName, kBetweenComponents };

// The accounts of the journal: each has a name no other one has, found again by a key.
class Accounts {
 public:
  explicit Accounts(JournalFormat format) : format_(format) {}

  // The account of key, made with the name base (or base and a number, when another account
  // has that name) when there is none yet.
  std::size_t Slot(const std::string& key, const std::string& base, std::string label = {}) {
    const auto found = by_key_.find(key);
    if (found != by_key_.end()) {
      return found->second;
    }
    std::string name = base;
    for (int n = 2; used_.count(name) != 0; ++n) {
      name = base + (format_ == JournalFormat::kBeancount ? "-" : " ") + std::to_string(n);
    }
    used_.insert(name);
    names_.push_back(name);
    labels_.push_back(std::move(label));
    by_key_.emplace(key, names_.size() - 1);
    return names_.size() - 1;
  }

  // A name made of a root and the components of text.
  std::string Name(std::string_view root, std::string_view text, Colons colons) const {
    std::string name(root);
    std::size_t start = 0;
    do {
      std::size_t end =
          colons == Colons::kBetweenComponents ? text.find(':', start) : std::string_view::npos;
      if (end == std::string_view::npos) {
        end = text.size();
      }
      const std::string_view piece = text.substr(start, end - start);
      if (piece.find_first_not_of(' ') != std::string_view::npos || start == 0) {
        name += ':';
        name += format_ == JournalFormat::kBeancount ? BeancountComponent(piece)
                                                     : LedgerComponent(piece);
      }
      start = end + 1;
    } while (start <= text.size());
    return name;
  }

  const std::string& operator[](std::size_t slot) const { return names_[slot]; }
  // What the account books, as the notes list it: an MYM account or category.
  const std::string& label(std::size_t slot) const { return labels_[slot]; }
  std::size_t size() const { return names_.size(); }

 private:
  JournalFormat format_;
  std::vector<std::string> names_;
  std::vector<std::string> labels_;
  std::unordered_set<std::string> used_;
  std::unordered_map<std::string, std::size_t> by_key_;
};

// --- The layout -----------------------------------------------------------------------------

struct Posting {
  std::size_t slot = 0;       // the journal account
  std::int64_t amount = 0;    // in hundredths
  std::size_t entry = kNone;  // the register entry it books, for the entry's own posting
  bool asserted = false;      // whether it carries MYM's running balance of that entry
  std::int64_t assertion = 0;
  std::size_t note = kNone;  // the program's words about it, in the layout's posting notes
};

// The postings of all transactions in one array, each transaction's in a block of it: a block
// grows in place while it is the last one (as it is while an entry is booked) and moves to the
// end when it must grow otherwise. So a transaction costs no allocation of its own.
class PostingStore {
 public:
  struct Block {
    std::size_t begin = 0;
    std::size_t size = 0;
    std::size_t room = 0;
  };

  void Reserve(std::size_t count) { all_.reserve(count); }

  // Makes room in block for extra more postings.
  void MakeRoom(Block* block, std::size_t extra) {
    const std::size_t room = block->size + extra;
    if (room <= block->room) {
      return;
    }
    if (block->room == 0 || block->begin + block->room != all_.size()) {
      const std::size_t begin = all_.size();
      all_.resize(begin + room);
      std::copy_n(all_.begin() + static_cast<std::ptrdiff_t>(block->begin), block->size,
                  all_.begin() + static_cast<std::ptrdiff_t>(begin));
      block->begin = begin;
    } else {
      all_.resize(block->begin + room);
    }
    block->room = room;
  }

  void Add(Block* block, const Posting& posting) {
    if (block->size == block->room) {
      MakeRoom(block, std::max<std::size_t>(block->size, 1));
    }
    all_[block->begin + block->size++] = posting;
  }

  std::span<Posting> Of(const Block& block) { return {all_.data() + block.begin, block.size}; }
  std::span<const Posting> Of(const Block& block) const {
    return {all_.data() + block.begin, block.size};
  }

 private:
  std::vector<Posting> all_;
};

// What the journal says of a transaction beyond its entries.
struct Words {
  std::string title;                  // of the program's own transactions
  std::vector<std::string> comments;  // the choices made in it
};

struct Transaction {
  std::int64_t day = 0;
  int rank = 1;                  // 0: opening balances, 1: register entries, 2: the list's balances
  std::size_t lead = kNone;      // the entry whose date, payee, number and memo head it
  std::size_t first = kNone;     // its first entry in table order (the order within a day)
  std::size_t words = kNone;     // its title and comments, in the layout's words (most have none)
  PostingStore::Block postings;  // in the layout's store
};

// One register entry, as the layout reads it.
struct Entry {
  std::size_t account = 0;
  std::size_t index = 0;  // in its register
  const MYMAccount* record = nullptr;
  std::int64_t day = 0;
  std::int64_t amount = 0;             // as the QIF writes it: a payment negative
  std::optional<std::int64_t> stated;  // MYM's running balance after it
  std::int64_t running = 0;            // the running balance after it by the amounts, in
                                       // register order
  std::size_t transaction = kNone;
};

class Layout {
 public:
  Layout(const MYM* table, std::uint16_t count, const TableCheck& check, const TableOrigin& origin,
         const JournalOptions& options)
      : table_(table),
        count_(table == nullptr ? 0 : count),
        check_(check),
        origin_(origin),
        format_(options.format),
        texts_(options.converter),
        accounts_(options.format) {}

  Status Run() {
    if (check_.accounts.size() != count_) {
      return Status::Failure("the check does not belong to this account table");
    }
    if (Status status = NameAccounts(); !status) {
      return status;
    }
    if (Status status = ReadEntries(); !status) {
      return status;
    }
    if (Status status = BuildTransactions(); !status) {
      return status;
    }
    entry_transactions_ = transactions_.size();
    if (Status status = AddOpenings(); !status) {
      return status;
    }
    if (Status status = AddClosing(); !status) {
      return status;
    }
    Order();
    Assert();
    return Status::Success();
  }

  void Notes(JournalNotes* notes) const {
    notes->names.clear();
    for (std::size_t slot = 0; slot < accounts_.size(); ++slot) {
      notes->names.push_back({accounts_.label(slot), accounts_[slot]});
    }
    notes->choices = choices_;
  }

  void Write(LineSink& sink) {
    if (format_ == JournalFormat::kBeancount) {
      WriteBeancount(sink);
    } else {
      WriteLedger(sink);
    }
  }

 private:
  bool Beancount() const { return format_ == JournalFormat::kBeancount; }

  std::string RootName(std::string_view ledger, std::string_view beancount) const {
    return std::string(Beancount() ? beancount : ledger);
  }

  std::string Where(const Entry& entry) const {
    const TableOrigin::File* file =
        entry.account < origin_.registers.size() ? &origin_.registers[entry.account] : nullptr;
    if (file == nullptr || file->name.empty()) {
      return utf8_names_[entry.account] + "'s entry " + std::to_string(entry.index + 1);
    }
    std::string where = Escaped(file->name, OtherBytes::kEscaped);
    if (entry.index < file->lines.size()) {
      where += ":" + std::to_string(file->lines[entry.index]);
    }
    return where;
  }

  // "FILE:LINE: cannot write the journal: account ..., entry of ...: reason", the place when the
  // entry's register file and line are known.
  Status Failure(const Entry* entry, std::size_t account, const std::string& reason) const {
    std::string where = "account \"" + Escaped(table_[account].Account_Name) + "\"";
    std::string file;
    std::size_t line = 0;
    if (entry != nullptr) {
      where += ", entry of " + Escaped(entry->record->sDate) + " to \"" +
               Escaped(entry->record->Payee) + "\"";
      if (entry->account < origin_.registers.size()) {
        const TableOrigin::File& register_file = origin_.registers[entry->account];
        file = register_file.name;
        line = entry->index < register_file.lines.size() ? register_file.lines[entry->index] : 0;
      }
    }
    const std::string what = "cannot write the journal: " + where + ": " + reason;
    return Status::Failure(file.empty() ? what : AtPlace(file, line, what));
  }

  // The text in UTF-8 into *out; a failure names what it is.
  Status Text(std::string_view bytes, std::string* out, std::string_view what, std::size_t account,
              const Entry* entry) {
    std::string why;
    if (!texts_.ToUtf8(bytes, out, &why)) {
      return Failure(entry, account, "cannot convert the " + std::string(what) + ": " + why);
    }
    return Status::Success();
  }

  Status NameAccounts() {
    utf8_names_.resize(count_);
    for (std::size_t i = 0; i < count_; ++i) {
      if (Status status = Text(table_[i].Account_Name, &utf8_names_[i], "account name", i, nullptr);
          !status) {
        return status;
      }
      const TypePrefix prefix = PrefixOf(table_[i].Type);
      accounts_.Slot("account\n" + std::to_string(i),
                     accounts_.Name(Beancount() ? prefix.beancount : prefix.ledger, utf8_names_[i],
                                    Colons::kInName),
                     utf8_names_[i]);
    }
    opening_slot_ = Special("Opening-Balances", "opening-balances", "opening balances");
    return Status::Success();
  }

  std::size_t Special(std::string_view beancount, std::string_view ledger, std::string label) {
    return accounts_.Slot(
        std::string("program\n") + std::string(ledger),
        RootName("equity", "Equity") + ":" + std::string(Beancount() ? beancount : ledger),
        std::move(label));
  }

  std::size_t Suspense() {
    return Special("Suspense", "suspense", "what MYM's registers do not say how to book");
  }

  // The account of a category line: found by its text as stored, converted only the first time.
  Status CategoryOf(const MYMCATEGORY& category, std::int64_t amount, const Entry& entry,
                    std::size_t* slot) {
    const std::string_view type = FieldText(category.Type);
    const bool income = type == "I" || (type != "E" && amount < 0);
    auto& known = income ? income_categories_ : expense_categories_;
    const std::string_view stored = FieldText(category.Name);
    const auto found = known.find(stored);
    if (found != known.end()) {
      *slot = found->second;
      return Status::Success();
    }
    std::string name;
    if (Status status = Text(stored, &name, "category", entry.account, &entry); !status) {
      return status;
    }
    *slot = Category(name, income ? "I" : "E", amount);
    known.emplace(stored, *slot);
    return Status::Success();
  }

  std::size_t Category(std::string_view name, std::string_view type, std::int64_t amount) {
    const bool income = type == "I" || (type != "E" && amount < 0);
    const std::string key = std::string(income ? "income\n" : "expenses\n") + std::string(name);
    const auto found = categories_.find(key);
    if (found != categories_.end()) {
      return found->second;
    }
    const std::string root =
        income ? RootName("income", "Income") : RootName("expenses", "Expenses");
    const std::size_t slot =
        accounts_.Slot("category\n" + key, accounts_.Name(root, name, Colons::kBetweenComponents),
                       "category " + std::string(name));
    categories_.emplace(key, slot);
    return slot;
  }

  bool HasRegister(std::size_t account) const {
    return check_.accounts[account].verdict != Verdict::kNoRegister;
  }

  Status ReadEntries() {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      total += table_[i].usMYMAcctNum;
    }
    entries_.reserve(total);
    first_entry_.reserve(count_ + 1);
    for (std::size_t i = 0; i < count_; ++i) {
      const MYM& mym = table_[i];
      first_entry_.push_back(entries_.size());
      Sum running = Sum::OfHundredths(Opening(i));
      std::string_view last_date;  // of the entry before, whose day is read already
      std::optional<std::int64_t> day;
      for (std::size_t k = 0; k < mym.usMYMAcctNum; ++k) {
        Entry entry;
        entry.account = i;
        entry.index = k;
        entry.record = &mym.mymaccount[k];
        const MYMAccount& record = *entry.record;
        const std::string_view date = FieldText(record.sDate);
        if (k == 0 || date != last_date) {
          day = ReadDay(date);
          last_date = date;
        }
        if (!day) {
          return Failure(&entry, i,
                         "the date \"" + Escaped(record.sDate) +
                             "\" is no day (month/day/year) that a journal can hold");
        }
        entry.day = *day;
        const bool payment = IsPayment(record);
        const std::optional<std::int64_t> amount = Decimal::ReadHundredths(AmountText(record));
        if (!amount) {
          return Failure(&entry, i,
                         std::string("the ") + (payment ? "payment" : "deposit") + " \"" +
                             Escaped(payment ? record.sOut : record.sIn) +
                             "\" is too large to be written exactly (10^15 or more)");
        }
        entry.amount = payment ? -*amount : *amount;
        if (record.sBalance[0] != '\0') {
          entry.stated = Decimal::ReadHundredths(FieldText(record.sBalance));
          if (!entry.stated) {
            return Failure(&entry, i,
                           "the balance \"" + Escaped(record.sBalance) +
                               "\" is too large to be written exactly (10^15 or more)");
          }
        }
        running += entry.amount;
        const std::optional<std::int64_t> written = running.Written();
        if (!written) {
          return Failure(&entry, i,
                         "the running balance after it, " + Money(running) +
                             ", is too large to be written exactly (10^15 or more)");
        }
        entry.running = *written;
        entries_.push_back(entry);
      }
    }
    first_entry_.push_back(entries_.size());
    return Status::Success();
  }

  // The balance before an account's first entry, as the check found it.
  std::int64_t Opening(std::size_t account) const {
    const Decimal& opening = check_.accounts[account].opening;
    return opening.InRange() ? opening.WrittenHundredths() : 0;
  }

  std::size_t Find(std::size_t root) {
    while (group_[root] != root) {
      group_[root] = group_[group_[root]];
      root = group_[root];
    }
    return root;
  }

  static std::uint64_t LinkKey(std::size_t entry, std::size_t category) {
    return (static_cast<std::uint64_t>(entry) << 16) | category;
  }

  std::size_t EntryOf(const TransferLink& link) const {
    return first_entry_[link.account] + link.entry;
  }

  Status BuildTransactions() {
    // Transfers, by entry and category line; the two sides of a pair are one transaction.
    std::unordered_map<std::uint64_t, std::size_t> links;
    links.reserve(check_.transfers.size());
    group_.resize(entries_.size());
    std::iota(group_.begin(), group_.end(), std::size_t{0});
    for (std::size_t l = 0; l < check_.transfers.size(); ++l) {
      const TransferLink& link = check_.transfers[l];
      if (link.account >= count_ || link.entry >= table_[link.account].usMYMAcctNum) {
        continue;
      }
      links.emplace(LinkKey(EntryOf(link), link.category), l);
      if (link.partner != kNone && link.partner > l) {
        const std::size_t a = Find(EntryOf(link));
        const std::size_t b = Find(EntryOf(check_.transfers[link.partner]));
        group_[std::max(a, b)] = std::min(a, b);
      }
    }
    std::vector<std::size_t> transaction_of_group(entries_.size(), kNone);
    transactions_.reserve(entries_.size() + count_ + 1);  // and the openings and the closing
    postings_.Reserve(entries_.size() * 3 + count_ * 3);
    for (std::size_t g = 0; g < entries_.size(); ++g) {
      const std::size_t root = Find(g);
      if (transaction_of_group[root] == kNone) {
        transaction_of_group[root] = transactions_.size();
        Transaction transaction;
        transaction.day = entries_[g].day;
        transaction.lead = g;
        transaction.first = g;
        transactions_.push_back(transaction);
      }
      entries_[g].transaction = transaction_of_group[root];
      if (Status status = BookEntry(g, links, &transactions_[entries_[g].transaction]); !status) {
        return status;
      }
    }
    return Status::Success();
  }

  std::size_t Note(std::string text) {
    posting_notes_.push_back(std::move(text));
    return posting_notes_.size() - 1;
  }

  void Add(Transaction* transaction, const Posting& posting) {
    postings_.Add(&transaction->postings, posting);
  }

  Words& WordsOf(Transaction* transaction) {
    if (transaction->words == kNone) {
      transaction->words = words_.size();
      words_.emplace_back();
    }
    return words_[transaction->words];
  }
  const Words& WordsOf(const Transaction& transaction) const {
    static const Words kNoWords;
    return transaction.words == kNone ? kNoWords : words_[transaction.words];
  }

  void Choose(Transaction* transaction, std::string choice) {
    WordsOf(transaction).comments.push_back(choice);
    choices_.push_back(std::move(choice));
  }

  // The postings of one entry: its own, and one per category line but those of a paired
  // transfer (the other side's own posting books that).
  Status BookEntry(std::size_t g, const std::unordered_map<std::uint64_t, std::size_t>& links,
                   Transaction* transaction) {
    const Entry& entry = entries_[g];
    const MYMAccount& record = *entry.record;
    postings_.MakeRoom(&transaction->postings, 1 + std::max<std::size_t>(record.usMYMCatNum, 1));
    Add(transaction, {entry.account, entry.amount, g, false, 0, kNone});
    const bool payment = record.sOut[0] != '\0';
    Sum booked = Sum::OfHundredths(entry.amount);
    if (record.usMYMCatNum == 0) {
      Add(transaction, {Unknown(-entry.amount), -entry.amount, kNone, false, 0, kNone});
      return Status::Success();
    }
    Sum splits;
    for (std::size_t c = 0; c < record.usMYMCatNum; ++c) {
      const MYMCATEGORY& category = record.MYMCat[c];
      std::int64_t amount = -entry.amount;
      if (record.usMYMCatNum > 1) {
        const std::int64_t split = Decimal::ReadHundredths(FieldText(category.Amount)).value_or(0);
        amount = payment ? split : -split;
      }
      splits -= amount;
      const auto link = links.find(LinkKey(g, c));
      if (link == links.end()) {
        std::size_t slot = 0;
        if (Status status = CategoryOf(category, amount, entry, &slot); !status) {
          return status;
        }
        Add(transaction, {slot, amount, kNone, false, 0, kNone});
        const std::string_view raw = FieldText(category.Name);
        if (raw.size() > 1 && raw.front() == '[' && raw.back() != ']') {
          std::string name;
          Text(raw, &name, "category", entry.account, &entry);  // converted once already
          Choose(transaction, "the category " + name + " of " + Where(entry) +
                                  " begins as a transfer but has no closing bracket (a name "
                                  "cut to 29 characters): booked as the category " +
                                  accounts_[postings_.Of(transaction->postings).back().slot]);
        }
        booked += amount;
        continue;
      }
      const TransferLink& transfer = check_.transfers[link->second];
      if (transfer.partner != kNone) {
        booked += amount;  // the other side's own posting
        continue;
      }
      Posting posting{0, amount, kNone, false, 0, kNone};
      std::string target;
      if (Status status =
              Text(FieldText(category.Name), &target, "category", entry.account, &entry);
          !status) {
        return status;
      }
      const std::string words = utf8_names_[entry.account] + "'s transfer of " +
                                Money(amount < 0 ? -amount : amount) +
                                (amount < 0 ? " from " : " to ") + target + " on " +
                                DayText(entry.day) + " (" + Where(entry) + ")";
      if (transfer.names == kNone) {
        posting.slot = Suspense();
        posting.note = Note("names no account of MYM's list");
        Choose(transaction, words + " names no account of MYM's list: booked against " +
                                accounts_[posting.slot]);
      } else if (transfer.names == entry.account) {
        posting.slot = opening_slot_;
        posting.note = Note("names its own account: an opening balance");
        Choose(transaction, words +
                                " names its own account, as QIF marks an opening balance: "
                                "booked against " +
                                accounts_[posting.slot]);
      } else if (!HasRegister(transfer.names)) {
        posting.slot = transfer.names;
        into_unregistered_[transfer.names] += amount;
      } else {
        posting.slot = Suspense();
        posting.note =
            Note("the other side is not in " + utf8_names_[transfer.names] + "'s register");
        Choose(transaction, words + " is not in the register of " + utf8_names_[transfer.names] +
                                ": its other side is booked against " + accounts_[posting.slot] +
                                ", so that " + utf8_names_[transfer.names] +
                                "'s figures hold as MYM gives them");
      }
      Add(transaction, posting);
      booked += amount;
    }
    if (record.usMYMCatNum > 1 && !(splits == Sum::OfHundredths(entry.amount))) {
      const std::optional<std::int64_t> written = (-booked).Written();
      if (!written) {
        return Failure(&entry, entry.account,
                       "its splits add up to " + Money(splits) + ", its amount is " +
                           Money(entry.amount) +
                           ": the difference is too large to be written exactly (10^15 or more)");
      }
      const std::int64_t rest = *written;
      Posting posting{Suspense(), rest, kNone, false, 0, Note("the splits do not add up")};
      Choose(transaction, "the splits of " + Where(entry) + " add up to " + Money(splits) +
                              ", its amount is " + Money(entry.amount) + ": the difference of " +
                              Money(rest) + " is booked against " + accounts_[posting.slot]);
      Add(transaction, posting);
    }
    return Status::Success();
  }

  std::size_t Unknown(std::int64_t amount) {
    const bool income = amount < 0;
    return accounts_.Slot(
        income ? "unknown\nincome" : "unknown\nexpenses",
        (income ? RootName("income", "Income") : RootName("expenses", "Expenses")) +
            (Beancount() ? ":Unknown" : ":unknown"),
        "entries without a category");
  }

  Status AddOpenings() {
    first_day_ = 0;
    last_day_ = 0;
    if (!entries_.empty()) {
      const auto [low, high] =
          std::minmax_element(entries_.begin(), entries_.end(),
                              [](const Entry& a, const Entry& b) { return a.day < b.day; });
      first_day_ = low->day;
      last_day_ = high->day;
    } else {
      choices_.push_back("no register entry gives a date: the list's balances are dated " +
                         DayText(0));
      notes_head_.push_back(choices_.back());
    }
    for (std::size_t i = 0; i < count_; ++i) {
      const AccountCheck& account = check_.accounts[i];
      const std::int64_t opening = Opening(i);
      if (HasRegister(i)) {
        if (opening == 0 || first_entry_[i] == first_entry_[i + 1]) {
          continue;
        }
        std::int64_t day = entries_[first_entry_[i]].day;
        for (std::size_t g = first_entry_[i]; g < first_entry_[i + 1]; ++g) {
          day = std::min(day, entries_[g].day);
        }
        const Entry& first = entries_[first_entry_[i]];
        AddOpening(i, day, opening,
                   utf8_names_[i] +
                       "'s register does not start at zero: its first entry's "
                       "balance " +
                       Money(first.stated.value_or(0)) + " less its amount " + Money(first.amount) +
                       " is " + Money(opening) + ", booked as an opening balance against " +
                       accounts_[opening_slot_]);
        continue;
      }
      if (!account.balance) {
        continue;
      }
      if (!account.balance->InRange()) {
        return Failure(nullptr, i,
                       "its balance is too large to be written exactly (10^15 or more)");
      }
      const Sum into = into_unregistered_[i];
      const std::int64_t balance = account.balance->WrittenHundredths();
      const std::optional<std::int64_t> opening_balance =
          (Sum::OfHundredths(balance) - into).Written();
      if (!opening_balance) {
        return Failure(nullptr, i,
                       "the transfers that the registers make to it add up to " + Money(into) +
                           ": its opening balance is too large to be written exactly (10^15 or "
                           "more)");
      }
      std::string choice = utf8_names_[i] + " has no register: its balance of " + Money(balance) +
                           " in MYM's list is booked as an opening balance";
      if (!into.IsZero()) {
        choice += " of " + Money(*opening_balance) + " (with the transfers of " + Money(into) +
                  " that the registers make to it)";
      }
      choice += " against " + accounts_[opening_slot_];
      if (*opening_balance == 0) {
        if (into.IsZero()) {
          continue;  // nothing to book, and nothing to say
        }
        choice = utf8_names_[i] +
                 " has no register: the transfers that the registers make to it "
                 "give its balance of " +
                 Money(balance) + " in MYM's list";
        choices_.push_back(choice);
        notes_head_.push_back(choice);
        continue;
      }
      AddOpening(i, first_day_, *opening_balance, std::move(choice));
    }
    return Status::Success();
  }

  void AddOpening(std::size_t account, std::int64_t day, std::int64_t amount, std::string choice) {
    Transaction transaction;
    transaction.day = day;
    transaction.rank = 0;
    transaction.first = account;
    WordsOf(&transaction).title = "Opening balance of " + utf8_names_[account];
    Add(&transaction, {account, amount, kNone, false, 0, kNone});
    Add(&transaction, {opening_slot_, -amount, kNone, false, 0, kNone});
    Choose(&transaction, std::move(choice));
    transactions_.push_back(transaction);
  }

  Status AddClosing() {
    Transaction closing;
    closing.day = last_day_;
    closing.rank = 2;
    WordsOf(&closing).title = "Balances of MYM's account list";
    for (std::size_t i = 0; i < count_; ++i) {
      const AccountCheck& account = check_.accounts[i];
      if (!account.balance) {
        continue;
      }
      if (!account.balance->InRange()) {
        return Failure(nullptr, i,
                       "its balance is too large to be written exactly (10^15 or more)");
      }
      Posting posting{i, 0, kNone, true, account.balance->WrittenHundredths(), kNone};
      if (account.current_balance && *account.current_balance != *account.balance) {
        Choose(&closing, "MYM's list gives " + utf8_names_[i] + " a current balance of " +
                             FormatMoney(*account.current_balance) + " besides its balance of " +
                             FormatMoney(*account.balance) + ": the balance is asserted");
      }
      Add(&closing, posting);
    }
    if (closing.postings.size != 0) {
      transactions_.push_back(closing);
    }
    return Status::Success();
  }

  // The transactions by day; within a day the openings, then the entries in an order that keeps
  // every register's order, then the list's balances.
  void Order() {
    std::vector<std::size_t> order(transactions_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto earlier = [this](std::size_t a, std::size_t b) {
      const Transaction& x = transactions_[a];
      const Transaction& y = transactions_[b];
      return std::tie(x.day, x.rank, x.first) < std::tie(y.day, y.rank, y.first);
    };
    // The keys are unique, so any sort gives one order. The entries' transactions (made first,
    // in table order) mostly come in it already; the program's own ones are sorted apart and
    // merged in.
    const auto middle = order.begin() + static_cast<std::ptrdiff_t>(entry_transactions_);
    for (const auto& [from, to] :
         {std::pair{order.begin(), middle}, std::pair{middle, order.end()}}) {
      if (!std::is_sorted(from, to, earlier)) {
        std::sort(from, to, earlier);
      }
    }
    std::inplace_merge(order.begin(), middle, order.end(), earlier);
    // Within a day, an entry's transaction comes after that of the entry before it in the same
    // register (of the same day).
    std::vector<std::pair<std::size_t, std::size_t>> edges;  // (before, after)
    std::vector<std::size_t> by_day;
    const auto by_date = [this](std::size_t a, std::size_t b) {
      return entries_[a].day < entries_[b].day;
    };
    for (std::size_t i = 0; i < count_; ++i) {
      by_day.resize(first_entry_[i + 1] - first_entry_[i]);
      std::iota(by_day.begin(), by_day.end(), first_entry_[i]);
      if (!std::is_sorted(by_day.begin(), by_day.end(), by_date)) {
        std::stable_sort(by_day.begin(), by_day.end(), by_date);
      }
      for (std::size_t n = 1; n < by_day.size(); ++n) {
        const Entry& before = entries_[by_day[n - 1]];
        const Entry& entry = entries_[by_day[n]];
        if (before.day == entry.day && before.transaction != entry.transaction) {
          edges.emplace_back(before.transaction, entry.transaction);
        }
      }
    }
    std::vector<std::size_t> position(transactions_.size());
    for (std::size_t n = 0; n < order.size(); ++n) {
      position[order[n]] = n;
    }
    ordered_.clear();
    // Where the sorted order keeps every register's order already, it is the order that the
    // placing below would give: the first one ready is always the next one.
    if (std::all_of(edges.begin(), edges.end(), [&](const auto& edge) {
          return position[edge.first] < position[edge.second];
        })) {
      ordered_ = std::move(order);
      return;
    }
    std::vector<std::vector<std::size_t>> after(transactions_.size());
    std::vector<std::size_t> waiting_for(transactions_.size(), 0);
    for (const auto& [before, next] : edges) {
      after[before].push_back(next);
      ++waiting_for[next];
    }
    ordered_.reserve(order.size());
    for (std::size_t start = 0; start < order.size();) {
      std::size_t end = start;
      const Transaction& head = transactions_[order[start]];
      while (end < order.size() && transactions_[order[end]].day == head.day &&
             transactions_[order[end]].rank == head.rank) {
        ++end;
      }
      PlaceDay(order, start, end, &after, &waiting_for, &position);
      start = end;
    }
  }

  // Kahn's order of the transactions order[start, end) (one day, one rank): the one ready with
  // the first entry in table order first; where registers cross, the first of those left.
  void PlaceDay(const std::vector<std::size_t>& order, std::size_t start, std::size_t end,
                std::vector<std::vector<std::size_t>>* after, std::vector<std::size_t>* waiting_for,
                std::vector<std::size_t>* position) {
    if (end - start == 1) {
      ordered_.push_back(order[start]);
      return;
    }
    for (std::size_t n = start; n < end; ++n) {
      (*position)[order[n]] = n;
    }
    using Item = std::pair<std::size_t, std::size_t>;  // (position in order, transaction)
    std::priority_queue<Item, std::vector<Item>, std::greater<>> ready;
    std::vector<bool> placed(end - start, false);
    for (std::size_t n = start; n < end; ++n) {
      if ((*waiting_for)[order[n]] == 0) {
        ready.push({n, order[n]});
      }
    }
    std::size_t next_left = start;  // the first position not yet placed, for a crossing
    for (std::size_t done = 0; done < end - start; ++done) {
      std::size_t t = kNone;
      while (!ready.empty() && t == kNone) {
        const Item item = ready.top();
        ready.pop();
        if (!placed[item.first - start]) {
          t = item.second;
        }
      }
      if (t == kNone) {  // the registers cross: take the first one left
        while (placed[next_left - start]) {
          ++next_left;
        }
        t = order[next_left];
      }
      placed[(*position)[t] - start] = true;
      ordered_.push_back(t);
      for (std::size_t next : (*after)[t]) {
        if ((*waiting_for)[next] > 0 && --(*waiting_for)[next] == 0 &&
            !placed[(*position)[next] - start]) {
          ready.push({(*position)[next], next});
        }
      }
    }
  }

  // Puts MYM's running balance on each entry's posting where the journal's order gives the
  // balance that MYM's register order gives (always, unless a register is not in date order or
  // two registers cross within a day); says where it cannot.
  void Assert() {
    std::vector<Sum> running(accounts_.size());
    std::vector<std::size_t> left_out(count_, 0);
    for (std::size_t t : ordered_) {
      for (Posting& posting : postings_.Of(transactions_[t].postings)) {
        running[posting.slot] += posting.amount;
        if (posting.entry == kNone) {
          continue;
        }
        const Entry& entry = entries_[posting.entry];
        if (!entry.stated) {
          continue;
        }
        if (running[posting.slot] == Sum::OfHundredths(entry.running)) {
          posting.asserted = true;
          posting.assertion = *entry.stated;
        } else {
          ++left_out[entry.account];
        }
      }
    }
    for (std::size_t i = 0; i < count_; ++i) {
      if (left_out[i] != 0) {
        choices_.push_back(
            std::to_string(left_out[i]) + " of " + utf8_names_[i] +
            "'s running balances are not asserted: its register is not in date order, or its "
            "transfers cross those of another register within a day, and the tools take the "
            "entries by date");
        notes_head_.push_back(choices_.back());
      }
    }
  }

  // --- Writing ------------------------------------------------------------------------------

  // The UTF-8 text of a record field (already converted once without failure when it is a name;
  // conversions of payees and memos fail here).
  bool Field(LineSink& sink, std::string_view bytes, std::string* out, std::string_view what,
             const Entry& entry) {
    if (Status status = Text(bytes, out, what, entry.account, &entry); !status) {
      sink.FailWithMessage(status.message);
      return false;
    }
    while (!out->empty() && out->back() == ' ') {
      out->pop_back();
    }
    return true;
  }

  static bool Cleared(const Entry& entry) {
    return entry.record->sStatus[0] != '\0' && entry.record->sStatus[0] != ' ';
  }

  // Whether every entry of a transaction is cleared.
  bool AllCleared(const Transaction& transaction) const {
    bool any = false;
    for (const Posting& posting : postings_.Of(transaction.postings)) {
      if (posting.entry != kNone) {
        any = true;
        if (!Cleared(entries_[posting.entry])) {
          return false;
        }
      }
    }
    return any;
  }

  // The day as the journal writes it; the last one is kept, for entries come in days.
  const std::string& Day(std::int64_t day) {
    if (day != shown_day_ || shown_day_text_.empty()) {
      shown_day_ = day;
      shown_day_text_ = DayText(day);
    }
    return shown_day_text_;
  }

  // Blanks after the text from start on, up to column (two at least: they end an account name).
  static void PadTo(std::string* out, std::size_t start, std::size_t column) {
    const std::size_t width = out->size() - start;
    out->append(width + 2 > column ? 2 : column - width, ' ');
  }

  // The amount, right-aligned in 12 columns.
  void AppendAmount(std::int64_t amount, std::string* out) {
    amount_.clear();
    AppendHundredths(amount, &amount_);
    if (amount_.size() < 12) {
      out->append(12 - amount_.size(), ' ');
    }
    out->append(amount_);
  }

  static void AppendQuoted(std::string_view text, std::string* out) {
    out->push_back('"');
    for (char c : text) {
      if (c == '"' || c == '\\') {
        out->push_back('\\');
      }
      out->push_back(c);
    }
    out->push_back('"');
  }

  // The output is gathered in out_ and handed to the sink in pieces of this size at least.
  static constexpr std::size_t kPiece = std::size_t{1} << 16;

  // Hands the gathered output to the sink once it holds a piece.
  void HandPiece(LineSink& sink) {
    if (out_.size() >= kPiece) {
      HandAll(sink);
    }
  }

  // Hands whatever output is gathered to the sink.
  void HandAll(LineSink& sink) {
    if (!out_.empty()) {
      sink.WriteLine(out_);
      out_.clear();
    }
  }

  void WriteHeader(std::string_view comment) {
    out_.append(comment).append(" MYM's accounts, converted by Pellucor: "sv);
    for (std::size_t i = 0; i < count_; ++i) {
      out_.append(i == 0 ? "" : ", ").append(utf8_names_[i]);
    }
    out_.append("\n"sv).append(comment).append(
        " Every register entry asserts MYM's running balance after it, and the balances "
        "of MYM's list close the accounts.\n");
    for (const std::string& note : notes_head_) {
      out_.append(comment).append(" "sv).append(note).append("\n"sv);
    }
    out_.append("\n"sv);
  }

  void WriteComments(const Transaction& transaction) {
    for (const std::string& comment : WordsOf(transaction).comments) {
      out_.append("; "sv).append(comment).append("\n"sv);
    }
  }

  void WriteLedger(LineSink& sink) {
    out_.clear();
    WriteHeader(";");
    for (std::size_t slot = 0; slot < accounts_.size(); ++slot) {
      out_.append("account "sv).append(accounts_[slot]).append("\n"sv);
    }
    out_.append("tag memo\ntag number\ntag entry\ntag note\ntag description\n"sv);
    for (std::size_t t : ordered_) {
      HandPiece(sink);
      if (sink.failed()) {
        return;
      }
      const Transaction& transaction = transactions_[t];
      out_.append("\n"sv);
      WriteComments(transaction);
      const bool all_cleared = AllCleared(transaction);
      const bool single =
          transaction.lead != kNone &&
          std::ranges::count_if(postings_.Of(transaction.postings),
                                [](const Posting& p) { return p.entry != kNone; }) == 1;
      out_.append(Day(transaction.day));
      // The tags after the first line: the number (when it cannot be the code), the payee (when
      // the description cannot hold it as it is) and the memo.
      bool number_tag = false;
      bool description_tag = false;
      if (transaction.lead == kNone) {
        // A ";" would end the description and begin a comment.
        const std::size_t start = out_.size() + 1;
        out_.append(" "sv).append(WordsOf(transaction).title);
        std::replace(out_.begin() + static_cast<std::ptrdiff_t>(start), out_.end(), ';', ',');
      } else {
        const Entry& lead = entries_[transaction.lead];
        if (all_cleared) {
          out_.append(" *"sv);
        }
        bool code = false;
        if (!Field(sink, FieldText(lead.record->Num), &number_, "number", lead)) {
          return;
        }
        if (!number_.empty()) {
          if (number_.find(')') == std::string::npos) {
            out_.append(" ("sv).append(number_).append(")"sv);
            code = true;
          } else {
            number_tag = true;
          }
        }
        if (!Field(sink, FieldText(lead.record->Payee), &payee_, "payee", lead)) {
          return;
        }
        description_tag = payee_.find(';') != std::string::npos;
        // An empty code, so that the payee is not read as a code, or as a mark where none is.
        if (!code && !payee_.empty() &&
            (payee_[0] == '(' || (!all_cleared && (payee_[0] == '*' || payee_[0] == '!')))) {
          out_.append(" ()"sv);
        }
        if (!payee_.empty()) {
          out_.append(" "sv);
          const std::size_t start = out_.size();
          out_.append(payee_);
          if (description_tag) {
            std::replace(out_.begin() + static_cast<std::ptrdiff_t>(start), out_.end(), ';', ',');
          }
        }
        if (!Field(sink, FieldText(lead.record->sMemo), &memo_, "memo", lead)) {
          return;
        }
      }
      out_.append("\n"sv);
      if (number_tag) {
        out_.append("    ; number: "sv).append(CommentText(number_)).append("\n"sv);
      }
      if (description_tag) {
        out_.append("    ; description: "sv).append(CommentText(payee_)).append("\n"sv);
      }
      if (transaction.lead != kNone && !memo_.empty()) {
        out_.append("    ; memo: "sv).append(CommentText(memo_)).append("\n"sv);
      }
      for (const Posting& posting : postings_.Of(transaction.postings)) {
        const std::size_t start = out_.size();
        out_.append("    "sv);
        const Entry* entry = posting.entry != kNone ? &entries_[posting.entry] : nullptr;
        if (entry != nullptr && !all_cleared && !single && Cleared(*entry)) {
          out_.append("* "sv);
        }
        out_.append(accounts_[posting.slot]);
        PadTo(&out_, start, 52);
        AppendAmount(posting.amount, &out_);
        if (posting.asserted) {
          out_.append(" = "sv);
          AppendHundredths(posting.assertion, &out_);
        }
        if (entry != nullptr && posting.entry != transaction.lead) {
          std::string comment =
              posting.note == kNone ? "" : "note: " + CommentText(posting_notes_[posting.note]);
          if (!EntryWords(sink, *entry, &comment)) {
            return;
          }
          out_.append("  ; "sv).append(comment);
        } else if (posting.note != kNone) {
          out_.append("  ; note: "sv).append(CommentText(posting_notes_[posting.note]));
        }
        out_.append("\n"sv);
      }
    }
    HandAll(sink);
  }

  // What a paired entry holds beyond its posting: "entry: (number) payee | memo".
  bool EntryWords(LineSink& sink, const Entry& entry, std::string* comment) {
    std::string number;
    std::string payee;
    std::string memo;
    if (!Field(sink, FieldText(entry.record->Num), &number, "number", entry) ||
        !Field(sink, FieldText(entry.record->Payee), &payee, "payee", entry) ||
        !Field(sink, FieldText(entry.record->sMemo), &memo, "memo", entry)) {
      return false;
    }
    std::string words = "entry:";
    if (!number.empty()) {
      words += " (" + CommentText(number) + ")";
    }
    words += " " + CommentText(payee);
    if (!memo.empty()) {
      words += " | " + CommentText(memo);
    }
    *comment = comment->empty() ? words : words + ", " + *comment;
    return true;
  }

  // A balance directive at the start of the day after day.
  void WriteBalance(std::int64_t day, std::size_t slot, std::int64_t balance) {
    out_.append(DayText(day + 1)).append(" balance "sv).append(accounts_[slot]).append("  "sv);
    AppendHundredths(balance, &out_);
    out_.append(" ~ 0.00 "sv).append(kCurrency).append("\n"sv);
  }

  void WriteBeancount(LineSink& sink) {
    out_.clear();
    WriteHeader(";");
    out_.append("option \"operating_currency\" \""sv).append(kCurrency).append("\"\n\n"sv);
    const std::string open_day = DayText(first_day_);
    for (std::size_t slot = 0; slot < accounts_.size(); ++slot) {
      out_.append(open_day).append(" open "sv).append(accounts_[slot]).append("\n"sv);
    }
    // The day's last running balance of each account, asserted at the start of the next day.
    std::vector<std::optional<std::int64_t>> day_balance(accounts_.size());
    std::vector<std::size_t> touched;
    std::int64_t day = first_day_;
    const auto flush = [&] {
      for (std::size_t slot : touched) {
        if (day_balance[slot]) {
          WriteBalance(day, slot, *day_balance[slot]);
        }
        day_balance[slot].reset();
      }
      touched.clear();
    };
    for (std::size_t t : ordered_) {
      HandPiece(sink);
      if (sink.failed()) {
        return;
      }
      const Transaction& transaction = transactions_[t];
      if (transaction.day != day) {
        flush();
        day = transaction.day;
      }
      if (transaction.rank == 2) {
        continue;  // the list's balances: directives after the last day
      }
      out_.append("\n"sv);
      WriteComments(transaction);
      const bool all_cleared = AllCleared(transaction);
      out_.append(Day(transaction.day));
      number_.clear();
      if (transaction.lead == kNone) {
        out_.append(" * "sv);
        AppendQuoted(WordsOf(transaction).title, &out_);
      } else {
        const Entry& lead = entries_[transaction.lead];
        out_.append(all_cleared ? " *" : " !");
        if (!Field(sink, FieldText(lead.record->Payee), &payee_, "payee", lead)) {
          return;
        }
        out_.append(" "sv);
        AppendQuoted(payee_, &out_);
        if (!Field(sink, FieldText(lead.record->sMemo), &memo_, "memo", lead)) {
          return;
        }
        out_.append(" "sv);
        AppendQuoted(memo_, &out_);
        if (!Field(sink, FieldText(lead.record->Num), &number_, "number", lead)) {
          return;
        }
      }
      out_.append("\n"sv);
      if (!number_.empty()) {
        out_.append("  number: "sv);
        AppendQuoted(number_, &out_);
        out_.append("\n"sv);
      }
      for (const Posting& posting : postings_.Of(transaction.postings)) {
        const std::size_t start = out_.size();
        out_.append("  "sv);
        const Entry* entry = posting.entry != kNone ? &entries_[posting.entry] : nullptr;
        if (entry != nullptr && !all_cleared && Cleared(*entry)) {
          out_.append("* "sv);
        }
        out_.append(accounts_[posting.slot]);
        PadTo(&out_, start, 50);
        AppendAmount(posting.amount, &out_);
        out_.append(" "sv).append(kCurrency);
        if (posting.note != kNone) {
          out_.append("  ; "sv).append(posting_notes_[posting.note]);
        }
        out_.append("\n"sv);
        if (entry != nullptr && posting.entry != transaction.lead) {
          for (const auto& [key, field, what] :
               {std::tuple{"payee", FieldText(entry->record->Payee), "payee"},
                std::tuple{"number", FieldText(entry->record->Num), "number"},
                std::tuple{"memo", FieldText(entry->record->sMemo), "memo"}}) {
            if (!Field(sink, field, &text_, what, *entry)) {
              return;
            }
            if (!text_.empty()) {
              out_.append("    "sv).append(key).append(": "sv);
              AppendQuoted(text_, &out_);
              out_.append("\n"sv);
            }
          }
        }
        if (entry != nullptr) {
          if (std::find(touched.begin(), touched.end(), posting.slot) == touched.end()) {
            touched.push_back(posting.slot);
          }
          day_balance[posting.slot] =
              posting.asserted ? std::optional<std::int64_t>(posting.assertion) : std::nullopt;
        }
      }
    }
    flush();
    // The list's balances, at the start of the day after the last entry.
    for (std::size_t t : ordered_) {
      const Transaction& transaction = transactions_[t];
      if (transaction.rank != 2) {
        continue;
      }
      out_.append("\n"sv);
      WriteComments(transaction);
      out_.append("; "sv).append(WordsOf(transaction).title).append("\n"sv);
      for (const Posting& posting : postings_.Of(transaction.postings)) {
        WriteBalance(transaction.day, posting.slot, posting.assertion);
      }
    }
    HandAll(sink);
  }

  const MYM* table_;
  std::size_t count_;
  const TableCheck& check_;
  const TableOrigin& origin_;
  JournalFormat format_;
  Texts texts_;
  Accounts accounts_;
  std::vector<std::string> utf8_names_;  // by account
  std::size_t opening_slot_ = 0;
  std::unordered_map<std::string, std::size_t> categories_;
  // By category text as the records store it (they outlive the layout).
  std::unordered_map<std::string_view, std::size_t> income_categories_;
  std::unordered_map<std::string_view, std::size_t> expense_categories_;
  std::vector<Entry> entries_;            // every register entry, in table order
  std::vector<std::size_t> first_entry_;  // by account, and one past the last
  std::vector<std::size_t> group_;        // union-find over the entries: paired transfers
  std::vector<Transaction> transactions_;
  PostingStore postings_;
  std::vector<Words> words_;            // Transaction::words
  std::size_t entry_transactions_ = 0;  // those of the entries, before the program's own
  std::vector<std::size_t> ordered_;    // the transactions in the journal's order
  std::unordered_map<std::size_t, Sum> into_unregistered_;  // by account
  std::int64_t first_day_ = 0;
  std::int64_t last_day_ = 0;
  std::vector<std::string> choices_;
  std::vector<std::string> posting_notes_;  // what postings say (Posting::note)
  std::vector<std::string> notes_head_;     // choices that belong to no transaction
  // Kept from line to line while writing, so that their room is made once.
  std::string out_;
  std::string amount_;
  std::string number_;
  std::string payee_;
  std::string memo_;
  std::string text_;
  std::int64_t shown_day_ = -1;
  std::string shown_day_text_;
};

}  // namespace

Status PlanJournal(const MYM* table, std::uint16_t count, const TableCheck& check,
                   const TableOrigin& origin, const JournalOptions& options, JournalNotes* notes) {
  Layout layout(table, count, check, origin, options);
  Status status = layout.Run();
  if (status && notes != nullptr) {
    layout.Notes(notes);
  }
  return status;
}

Status WriteJournal(LineSink& sink, const MYM* table, std::uint16_t count, const TableCheck& check,
                    const TableOrigin& origin, const JournalOptions& options, JournalNotes* notes) {
  Layout layout(table, count, check, origin, options);
  if (Status status = layout.Run(); !status) {
    sink.FailWithMessage(status.message);
    return status;
  }
  if (notes != nullptr) {
    layout.Notes(notes);
  }
  layout.Write(sink);
  return sink.status();
}

Status ExportJournal(const std::string& path, const MYM* table, std::uint16_t count,
                     const TableCheck& check, const TableOrigin& origin,
                     const JournalOptions& options, const WriteOptions& write_options,
                     JournalNotes* notes) {
  WriteOptions plain = write_options;
  plain.converter = nullptr;  // the journal converts its texts itself
  return WriteFileSafely(path, plain, [&](LineSink& sink) {
    WriteJournal(sink, table, count, check, origin, options, notes);
  });
}

std::string JournalNotesText(const JournalNotes& notes, JournalFormat format) {
  std::string text = format == JournalFormat::kBeancount ? "The beancount file\n"
                                                         : "The journal (hledger, ledger)\n";
  text += "  account names\n";
  for (const JournalNotes::Name& name : notes.names) {
    text += "    " + name.journal + "  " + name.mym + "\n";
  }
  text += "  how it books what MYM's records leave open\n";
  if (notes.choices.empty()) {
    text += "    nothing: every entry books as MYM's records say\n";
  }
  for (const std::string& choice : notes.choices) {
    text += "    " + choice + "\n";
  }
  return text;
}

namespace {

// A UTF-8 text as a JSON string.
std::string JsonText(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

}  // namespace

std::string JournalNotesJson(const JournalNotes& notes, JournalFormat format) {
  std::string json = std::string("{\"format\": ") +
                     (format == JournalFormat::kBeancount ? "\"beancount\"" : "\"hledger\"") +
                     ",\n   \"names\": [";
  for (std::size_t n = 0; n < notes.names.size(); ++n) {
    json += std::string(n == 0 ? "" : ",") +
            "\n    {\"journal\": " + JsonText(notes.names[n].journal) +
            ", \"mym\": " + JsonText(notes.names[n].mym) + "}";
  }
  json += notes.names.empty() ? "],\n   \"choices\": [" : "\n   ],\n   \"choices\": [";
  for (std::size_t n = 0; n < notes.choices.size(); ++n) {
    json += std::string(n == 0 ? "" : ",") + "\n    " + JsonText(notes.choices[n]);
  }
  json += notes.choices.empty() ? "]}" : "\n   ]}";
  return json;
}

}  // namespace pellucor
