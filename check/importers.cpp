#include "check/importers.h"

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "base/place.h"
#include "money/decimal.h"
#include "mym/entry.h"

namespace pellucor {
namespace {

// The rows of the model, each measured with the program's own importer
// (scripts/importers/import-qif.sh on the fixtures of testing/importers/).
constexpr std::array<ImporterRules, 5> kRules = {{
    // What the check has always assumed: the halves of a transfer pair line by line, a missing
    // half is created, every account of the file appears.
    {.program = Program::kGeneric,
     .key = "generic",
     .name = "finance programs",
     .version = "",
     .lists_every_account = true},
    {.program = Program::kGnuCash,
     .key = "gnucash",
     .name = "GnuCash",
     .version = "4.13",
     .pairs_by_sums = true,
     .self_transfers = SelfTransfers::kFirstRecordOpens,
     .slash_names_class = true,
     .unclosed_bracket_is_transfer = true,
     .books_split_sum = true,
     .drops_investment_records = true,
     .merges_same_names = true},
    {.program = Program::kSkrooge,
     .key = "skrooge",
     .name = "skrooge",
     .version = "2.29",
     .lists_every_account = true,
     .merges_twins = true,
     .pairs_split_lines = false,
     .merges_same_names = true,
     .significant_digits = 10,
     .opening_payee = OpeningPayee::kEveryRecord},
    // KMyMoney pairs the halves of a transfer only where their payees agree, and drops what an
    // investment register holds without actions and every transfer to or from one.
    {.program = Program::kKMyMoney,
     .key = "kmymoney",
     .name = "KMyMoney",
     .version = "5.1.3",
     .lists_every_account = true,
     .pairs_need_payees = true,
     .pairs_by_landing = true,
     .drops_investment_records = true,
     .drops_investment_transfers = true,
     .merges_same_names = true,
     .opening_payee = OpeningPayee::kFirstRecord},
    // HomeBank: every [Account] creates the other side, so a transfer that both registers hold
    // arrives twice; names are compared without regard to case; a self-transfer nets to zero; of
    // identical entries of an account only the last arrives; a split line's [Name] is a category.
    {.program = Program::kHomeBank,
     .key = "homebank",
     .name = "HomeBank",
     .version = "5.6.2",
     .lists_every_account = true,
     .names_ignore_case = true,
     .pairs_transfers = false,
     .self_transfers = SelfTransfers::kNetsToZero,
     .unclosed_bracket_is_transfer = true,
     .drops_identical_entries = true,
     .split_lines_are_categories = true,
     .merges_same_names = true,
     .moves_years_before_1970 = true},
}};

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Like kNone it is no index into the arriving accounts, yet IsAccountLine counts it as an account.
// Code that indexes by a line's target must rule out both values first.
constexpr std::size_t kEquity = kNone - 1;  // GnuCash's opening-balance equity account

// An arriving account's index (or kNone, kEquity) in 4 bytes, for a large register makes
// millions of lines that each hold one.
class LineTarget {
 public:
  LineTarget(std::size_t target)  // NOLINT(google-explicit-constructor): read and set as an index
      : value_(target >= kEquity ? kLast - static_cast<std::uint32_t>(kNone - target)
                                 : static_cast<std::uint32_t>(target)) {}
  operator std::size_t() const {  // NOLINT(google-explicit-constructor)
    return value_ >= kLast - 1 ? kNone - (kLast - value_) : value_;
  }

 private:
  static constexpr std::uint32_t kLast = static_cast<std::uint32_t>(-1);
  std::uint32_t value_;
};

// One takes the singular and all other counts the plural: "1 split", but "0 splits" and "2
// splits".
std::string Count(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// One category line of a record that may name an account (its category begins with "["), as the
// file carries it. The other lines are categories whatever the program: a record keeps only their
// number and the sum of their amounts, for a large register makes millions of them.
struct Line {
  // The field as the record holds it: a pointer rather than a view, for a large register makes
  // millions of lines.
  const char* category = "";
  std::int64_t exact = 0;     // hundredths, the file's sign, as written
  std::int64_t amount = 0;    // and as the program keeps it
  LineTarget target = kNone;  // the arriving account it names; kNone: a category
  std::uint16_t index = 0;    // among the entry's categories (at most 65,535 of them)
  bool marked : 1 = false;    // GnuCash: paired away, not imported
  bool standing : 1 = false;  // GnuCash: stands for a marked half, makes no side of its own
  bool paired : 1 = false;    // the others: paired with its other half
};
static_assert(sizeof(void*) != 8 || sizeof(Line) == 32, "a line of a large register grew");

// One record of a register section.
struct Record {
  std::size_t account = 0;  // the table's account whose section holds it
  std::size_t entry = 0;
  std::size_t line = 0;  // in the register file
  std::string day;       // read only when a line of the table may name an account
  std::string_view date;
  std::string_view payee;
  std::int64_t exact = 0;   // the T line, as written
  std::int64_t amount = 0;  // and as the program keeps it
  bool split = false;
  bool investment = false;
  bool to_investment = false;  // KMyMoney: a line names an investment account; dropped
  bool identical = false;      // HomeBank: a later entry of the account is the same; dropped
  bool opening_payee = false;  // "Opening Balance" taken as the account's opening: no side
  bool zero_opening = false;   // KMyMoney: such a record of 0.00, not booked
  bool opening = false;        // GnuCash: its first line goes to the opening-balance equity account
  bool marked = false;         // GnuCash: every line paired away
  bool others_fit = true;      // others_exact holds their sum (it did not overflow)
  std::uint32_t others = 0;    // its lines that name no account (a record without any counts one)
  std::int64_t others_exact = 0;  // the sum of their amounts as written
  std::span<Line> lines;  // its lines that may name one, in the predictor's one array of lines
};

// Elements in blocks of AllocBlock, which lays a large array out as a register's arrays are (on a
// mapping of its own, marked for huge pages) instead of on 4 KiB pages of the C library's.
template <typename T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <typename U>
  explicit BlockAllocator(const BlockAllocator<U>&) {}
  T* allocate(std::size_t count) { return static_cast<T*>(AllocBlock(count * sizeof(T))); }
  void deallocate(T* block, std::size_t) { FreeBlock(block); }
  bool operator==(const BlockAllocator&) const = default;
};

// The arrays a prediction fills, kept from one program's prediction to the next so that the next
// fills the same memory again instead of fresh pages.
// What the file gives (dates, payees, amounts as written, categories) is read by the first
// prediction only; each next one sets again just what its program's rules decide.
struct WorkArrays {
  std::vector<Line, BlockAllocator<Line>> lines;  // the lines that may name an account, in order
  std::vector<Record, BlockAllocator<Record>> records;
  const MYM* read = nullptr;  // the table the arrays hold the records of
};

class Predictor {
 public:
  Predictor(const MYM* table, std::uint16_t count, const TableOrigin& origin,
            const ImporterRules& rules, WorkArrays& arrays, SidesKept kept)
      : table_(table),
        count_(table == nullptr ? 0 : count),
        origin_(origin),
        rules_(rules),
        kept_below_(Power(rules.significant_digits)),
        kept_(kept),
        arrays_(arrays),
        lines_(arrays.lines),
        records_(arrays.records) {}

  ImportPrediction Run() {
    result_.rules = &rules_;
    for (std::size_t i = 0; i < count_; ++i) {
      ArrivingAccount account;
      account.name = table_[i].Account_Name;
      account.account = i;
      result_.accounts.push_back(account);
      by_name_.emplace(NameKey(account.name),
                       i);  // the first of a name is the one a transfer names
    }
    named_.assign(count_, false);
    ReadRecords();
    // A side for each line that may name an account at most: the pages of those it never needs
    // are never touched, and the array is not copied as it grows, at millions of sides.
    if (kept_ == SidesKept::kCreatedSides) {
      result_.created_sides.reserve(lines_.size());
    }
    ApplyRules();
    if (rules_.pairs_by_sums) {
      MarkLikeGnuCash();
      ConvertLikeGnuCash();
    } else {
      PairLineByLine();
    }
    TellRounded();
    SumUpOmitted();
    for (std::size_t a = 0; a < result_.accounts.size(); ++a) {
      ArrivingAccount& account = result_.accounts[a];
      const bool has_records = account.account && table_[*account.account].usMYMAcctNum > 0;
      if (!rules_.lists_every_account || !account.account) {
        account.appears = has_records || named_[a];
      }
    }
    if (rules_.merges_same_names) {
      MergeSameNames();
    }
    std::stable_sort(
        result_.causes.begin(), result_.causes.end(),
        [](const ArrivalCause& a, const ArrivalCause& b) { return a.account < b.account; });
    return std::move(result_);
  }

 private:
  // Empty for an account without a register file; Cause takes that as the sign to name the account
  // list instead.
  std::string RegisterName(std::size_t account) const {
    return account < origin_.registers.size() ? origin_.registers[account].name : std::string();
  }
  std::size_t EntryLine(std::size_t account, std::size_t entry) const {
    if (account >= origin_.registers.size()) {
      return 0;
    }
    const RecordLines& lines = origin_.registers[account].lines;
    return entry < lines.size() ? lines[entry] : 0;
  }
  // The view points into result_.accounts and would dangle if that vector grew. Accounts are added
  // only up to the end of ReadRecords, so the pairing steps may use it.
  std::string_view NameOf(std::size_t arriving) const { return result_.accounts[arriving].name; }

  // A name as the program compares names: as written, or in lower case (ASCII letters).
  std::string NameKey(std::string_view name) const {
    std::string key(name);
    if (rules_.names_ignore_case) {
      for (char& c : key) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      }
    }
    return key;
  }

  // The account a category names, by the program's reading of "[...]"; kNone for a category.
  std::size_t Target(std::string_view category) {
    if (category.empty() || category.front() != '[') {
      return kNone;
    }
    std::string_view name = category.substr(1);
    if (rules_.slash_names_class) {
      name = name.substr(0, name.find_first_of("]/|"));
      if (!rules_.unclosed_bracket_is_transfer && category.back() != ']') {
        return kNone;
      }
    } else if (category.back() == ']') {
      name.remove_suffix(1);
    } else if (!rules_.unclosed_bracket_is_transfer) {
      return kNone;
    }
    if (const auto found = by_name_.find(NameKey(name)); found != by_name_.end()) {
      named_[found->second] = true;
      return found->second;
    }
    if (!rules_.creates_named_accounts) {
      return kNone;
    }
    ArrivingAccount created;
    created.name = name;
    result_.accounts.push_back(created);
    named_.push_back(true);
    by_name_.emplace(NameKey(name), result_.accounts.size() - 1);
    return result_.accounts.size() - 1;
  }

  static bool IsOpeningPayee(std::string_view payee) {
    constexpr std::string_view kOpening = "opening balance";
    return payee.size() == kOpening.size() &&
           std::equal(payee.begin(), payee.end(), kOpening.begin(), [](char a, char b) {
             return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
  }

  bool IsInvestment(std::size_t account) const {
    return AccountKindOf(table_[account].Type) == AccountKind::kRetirement;
  }

  // An amount of the file as the program keeps it: to the cent, or to its significant digits.
  std::int64_t KeptDigits(std::int64_t hundredths) const {
    if (rules_.significant_digits <= 0) {
      return hundredths;
    }
    // Amounts stay below 10^17 hundredths: no step below overflows.
    const std::uint64_t magnitude = hundredths < 0 ? 0 - static_cast<std::uint64_t>(hundredths)
                                                   : static_cast<std::uint64_t>(hundredths);
    if (magnitude < kept_below_) {
      return hundredths;  // kept whole, as nearly every amount is
    }
    std::uint64_t unit = 1;
    for (std::uint64_t digits = magnitude; digits >= kept_below_; digits /= 10) {
      unit *= 10;
    }
    const std::uint64_t kept = (magnitude + unit / 2) / unit * unit;
    return hundredths < 0 ? -static_cast<std::int64_t>(kept) : static_cast<std::int64_t>(kept);
  }

  static std::uint64_t Power(int digits) {
    std::uint64_t power = 1;
    for (int i = 0; i < digits; ++i) {
      power *= 10;
    }
    return power;
  }

  // Whether a category line may name an account: only one in brackets can.
  static bool MayNameAccount(const char* category) { return category[0] == '['; }

  // The records and their lines as the file gives them, each array obtained once at its full
  // size: a large register makes hundreds of thousands of them, and growing the arrays as they
  // fill took most of the prediction's fresh memory pages and copies. Only the lines that may name
  // an account are kept one by one. Read for the first program only: what a record says does not
  // depend on the program that imports it.
  void ReadRecords() {
    if (arrays_.read == table_) {
      return;
    }
    std::size_t records = 0;
    std::size_t lines = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      const MYM& mym = table_[i];
      records += mym.usMYMAcctNum;
      for (std::size_t k = 0; k < mym.usMYMAcctNum; ++k) {
        const MYMAccount& entry = mym.mymaccount[k];
        for (std::size_t c = 0; c < entry.usMYMCatNum; ++c) {
          lines += MayNameAccount(entry.MYMCat[c].Name) ? 1U : 0U;
        }
      }
    }
    records_.clear();
    records_.reserve(records);
    lines_.clear();
    lines_.resize(lines);
    std::size_t next_line = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      const MYM& mym = table_[i];
      for (std::size_t k = 0; k < mym.usMYMAcctNum; ++k) {
        const MYMAccount& entry = mym.mymaccount[k];
        const AmountSign sign = SignOf(entry);
        Record record;
        record.account = i;
        record.entry = k;
        record.line = EntryLine(i, k);
        record.date = entry.sDate;
        record.payee = entry.Payee;
        record.exact = ExactHundredths(AmountText(entry).data(), sign);
        record.split = entry.usMYMCatNum > 1;
        const std::size_t first_line = next_line;
        if (entry.usMYMCatNum == 0) {
          record.others = 1;
          record.others_exact = record.exact;
        } else if (entry.usMYMCatNum == 1) {
          if (MayNameAccount(entry.MYMCat[0].Name)) {
            lines_[next_line++] = {.category = entry.MYMCat[0].Name, .exact = record.exact};
          } else {
            record.others = 1;
            record.others_exact = record.exact;
          }
        } else {
          for (std::size_t c = 0; c < entry.usMYMCatNum; ++c) {
            const MYMCATEGORY& category = entry.MYMCat[c];
            const std::int64_t exact = ExactHundredths(category.Amount, sign);
            if (MayNameAccount(category.Name)) {
              lines_[next_line++] = {.category = category.Name,
                                     .exact = exact,
                                     .index = static_cast<std::uint16_t>(c)};
            } else {
              ++record.others;
              record.others_fit =
                  record.others_fit &&
                  !__builtin_add_overflow(record.others_exact, exact, &record.others_exact);
            }
          }
        }
        record.lines = std::span<Line>(lines_).subspan(first_line, next_line - first_line);
        records_.push_back(record);
      }
    }
    // Days pair transfers only, and only a line in brackets names an account. Entries of one day
    // often follow each other: their day is read once.
    if (lines > 0) {
      for (std::size_t r = 0; r < records_.size(); ++r) {
        Record& record = records_[r];
        record.day =
            r > 0 && record.date == records_[r - 1].date ? records_[r - 1].day : DayOf(record.date);
      }
    }
    arrays_.read = table_;
  }

  // The sum of the amounts, as the program keeps them, of a record's lines that name no account.
  Sum OthersKept(const Record& record) const {
    if (!record.split) {
      return Sum::OfHundredths(record.others == 0 ? 0 : record.amount);
    }
    if (rules_.significant_digits <= 0 && record.others_fit) {
      return Sum::OfHundredths(record.others_exact);
    }
    const MYMAccount& entry = table_[record.account].mymaccount[record.entry];
    const AmountSign sign = SignOf(entry);
    Sum sum;
    for (std::size_t c = 0; c < entry.usMYMCatNum; ++c) {
      if (!MayNameAccount(entry.MYMCat[c].Name)) {
        sum += KeptDigits(ExactHundredths(entry.MYMCat[c].Amount, sign));
      }
    }
    return sum;
  }

  // What the program makes of each record: the amounts it keeps, the accounts the lines name, the
  // records it drops or takes as an opening balance.
  void ApplyRules() {
    std::size_t r = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      const MYM& mym = table_[i];
      const bool investment = AccountKindOf(mym.Type) == AccountKind::kRetirement;
      const std::size_t first = r;
      bool opened = false;  // a record of the register has been taken as its opening
      for (std::size_t k = 0; k < mym.usMYMAcctNum; ++k, ++r) {
        Record& record = records_[r];
        record.amount = KeptDigits(record.exact);
        if (record.exact != record.amount) {
          rounded_.push_back({r, record.exact});
        }
        record.investment = investment && rules_.drops_investment_records;
        record.to_investment = false;
        record.identical = false;
        record.marked = false;
        record.opening_payee = false;
        record.zero_opening = false;
        if (rules_.opening_payee != OpeningPayee::kAsAnyPayee && IsOpeningPayee(record.payee) &&
            (rules_.opening_payee == OpeningPayee::kEveryRecord || !opened)) {
          record.opening_payee = true;
          record.zero_opening =
              rules_.opening_payee == OpeningPayee::kFirstRecord && record.amount == 0;
          opened = true;
        }
        for (Line& line : record.lines) {
          line.amount = record.split ? KeptDigits(line.exact) : record.amount;
          line.marked = false;
          line.standing = false;
          line.paired = false;
          if (record.opening_payee) {
            line.target = kNone;  // the category is not read
            continue;
          }
          // Most lines are categories: no "[", no name to look up. HomeBank keeps "[Name]" of a
          // split line as a category of that text.
          line.target =
              line.category[0] != '[' || (record.split && rules_.split_lines_are_categories)
                  ? kNone
                  : Target(line.category);
          record.to_investment =
              record.to_investment || (rules_.drops_investment_transfers && line.target < count_ &&
                                       line.target != i && IsInvestment(line.target));
        }
        record.to_investment =
            record.to_investment ||
            (rules_.drops_investment_transfers && investment &&
             std::any_of(record.lines.begin(), record.lines.end(), [&](const Line& line) {
               return line.target < count_ && line.target != i;
             }));
        // The section's first record, naming its own account, opens it.
        record.opening = rules_.self_transfers == SelfTransfers::kFirstRecordOpens && k == 0 &&
                         !record.investment && !record.lines.empty() &&
                         record.lines.front().index == 0 && record.lines.front().target == i;
        for (const Line& line : record.lines) {
          if (line.target == i) {
            result_.self_transfers.push_back(
                {i, k, line.index, record.opening && line.index == record.lines.front().index});
          }
        }
        if (record.opening) {
          record.lines.front().target = kEquity;
        }
      }
      if (rules_.drops_identical_entries) {
        MarkIdentical(i, first, r);
      }
    }
  }

  // Marks every record of account i (those from first to end) that a later one of the account
  // repeats: same date, amount, payee, memo and category lines. Records are told apart by a hash
  // of those first, and compared in full only where it agrees: a key text of every line for every
  // record took as much memory as the category lines themselves.
  void MarkIdentical(std::size_t i, std::size_t first, std::size_t end) {
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> last;  // the latest of each kind
    for (std::size_t r = first; r < end; ++r) {
      std::vector<std::size_t>& alike = last[IdentityHash(i, records_[r])];
      const auto same = std::find_if(alike.begin(), alike.end(), [&](std::size_t q) {
        return Identical(i, records_[q], records_[r]);
      });
      if (same == alike.end()) {
        alike.push_back(r);
      } else {
        records_[*same].identical = true;
        *same = r;
      }
    }
  }

  // A line of a record as identical entries share it: its category and its amount as the program
  // keeps it (a record without category lines has one, of no category).
  std::pair<std::string_view, std::int64_t> KeptLine(const Record& record, const MYMAccount& entry,
                                                     std::size_t c) const {
    if (entry.usMYMCatNum == 0) {
      return {"", record.amount};
    }
    return {entry.MYMCat[c].Name,
            record.split ? KeptDigits(ExactHundredths(entry.MYMCat[c].Amount, SignOf(entry)))
                         : record.amount};
  }
  static std::size_t KeptLines(const MYMAccount& entry) {
    return std::max<std::size_t>(entry.usMYMCatNum, 1);
  }

  std::uint64_t IdentityHash(std::size_t i, const Record& record) const {
    const MYMAccount& entry = table_[i].mymaccount[record.entry];
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    const auto add = [&hash](std::string_view bytes) {
      for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
      }
      hash = (hash ^ 0x100U) * 1099511628211ULL;  // the end of a field
    };
    const auto add_amount = [&hash](std::int64_t amount) {
      hash = (hash ^ static_cast<std::uint64_t>(amount)) * 1099511628211ULL;
    };
    add(entry.sDate);
    add_amount(record.amount);
    add(entry.Payee);
    add(entry.sMemo);
    for (std::size_t c = 0; c < KeptLines(entry); ++c) {
      const auto [category, amount] = KeptLine(record, entry, c);
      add(category);
      add_amount(amount);
    }
    return hash;
  }

  bool Identical(std::size_t i, const Record& a, const Record& b) const {
    const MYMAccount& x = table_[i].mymaccount[a.entry];
    const MYMAccount& y = table_[i].mymaccount[b.entry];
    if (a.amount != b.amount || KeptLines(x) != KeptLines(y) ||
        std::string_view(x.sDate) != y.sDate || std::string_view(x.Payee) != y.Payee ||
        std::string_view(x.sMemo) != y.sMemo) {
      return false;
    }
    for (std::size_t c = 0; c < KeptLines(x); ++c) {
      if (KeptLine(a, x, c) != KeptLine(b, y, c)) {
        return false;
      }
    }
    return true;
  }

  static std::int64_t ExactHundredths(const char* text, AmountSign sign) {
    const std::int64_t value = Decimal::ReadHundredths(text).value_or(0);
    return sign == AmountSign::kNegated ? -value : value;
  }

  // The entries whose amounts the program keeps to fewer digits than the cent.
  void TellRounded() {
    for (const auto& [r, exact] : rounded_) {
      const Record& record = records_[r];
      Cause(record.account, record,
            std::string(rules_.name) + " keeps " + std::to_string(rules_.significant_digits) +
                " significant digits of an amount: the entry of " + FormatMoney(exact) + " on " +
                std::string(record.date) + " arrives as " + FormatMoney(record.amount),
            Sum::OfHundredths(record.amount - exact), 0);
    }
  }

  // The accounts that share a name with one listed before them arrive in that one.
  void MergeSameNames() {
    for (std::size_t d = 0; d < count_; ++d) {
      const std::size_t first = by_name_.at(NameKey(result_.accounts[d].name));
      if (first == d) {
        continue;
      }
      ArrivingAccount& into = result_.accounts[first];
      ArrivingAccount& merged = result_.accounts[d];
      const std::string twin = merged.name + " (#" + std::to_string(d + 1) + ")";
      const std::string listed_first = merged.name + " (#" + std::to_string(first + 1) + ")";
      const std::string file = origin_.account_list.name;
      const std::size_t line =
          d < origin_.account_list.lines.size() ? origin_.account_list.lines[d] : 0;
      result_.causes.push_back(
          {first, file, line,
           std::string(rules_.name) + " makes one account of the accounts named " + merged.name +
               ": the " + Count(merged.splits, "split", "splits") + " of " + twin + ", " +
               FormatMoney(merged.balance) + ", arrive in this one",
           merged.balance, static_cast<std::int64_t>(merged.splits)});
      result_.causes.push_back({d, file, line,
                                std::string(rules_.name) +
                                    " makes one account of the accounts named " + merged.name +
                                    ": this one's records arrive in " + listed_first,
                                -merged.balance, -static_cast<std::int64_t>(merged.splits)});
      into.balance += merged.balance;
      into.splits += merged.splits;
      into.appears = into.appears || merged.appears;
      into.predicted = into.predicted && merged.predicted;
      merged.balance = Sum();
      merged.splits = 0;
      merged.appears = false;
    }
  }

  // The file a cause of the record names: a record that no register holds (one added for MYM's
  // balances) is about the account list.
  std::string FileOf(const Record& record) const {
    std::string file = RegisterName(record.account);
    return file.empty() ? origin_.account_list.name : file;
  }

  // Whether a next cause of the account is listed one by one; else Omit sums it up.
  bool Lists(std::size_t account) {
    if (account >= tallies_.size()) {
      tallies_.resize(account + 1);
    }
    return tallies_[account].listed < kListedCauses;
  }
  void Omit(std::size_t account, const Record& record, Sum balance, std::int64_t splits) {
    Tally& tally = tallies_[account];
    if (tally.omitted++ == 0) {
      tally.file = FileOf(record);
    }
    tally.balance += balance;
    tally.splits += splits;
  }

  void Cause(std::size_t account, const Record& record, std::string text, Sum balance,
             std::int64_t splits) {
    if (!Lists(account)) {
      Omit(account, record, balance, splits);
      return;
    }
    ++tallies_[account].listed;
    result_.causes.push_back(
        {account, FileOf(record), record.line, std::move(text), balance, splits});
  }

  // One cause for each account's causes past the listed ones.
  void SumUpOmitted() {
    for (std::size_t a = 0; a < tallies_.size(); ++a) {
      const Tally& tally = tallies_[a];
      if (tally.omitted == 0) {
        continue;
      }
      result_.causes.push_back({a, tally.file, 0,
                                std::string(rules_.name) + " changes the account at " +
                                    Count(tally.omitted, "more line", "more lines") + " than the " +
                                    std::to_string(kListedCauses) + " listed one by one: by " +
                                    FormatMoney(tally.balance) + " and " +
                                    std::to_string(tally.splits) + " splits together",
                                tally.balance, tally.splits});
    }
  }

  std::string TransferWords(const Record& record, const Line& line) const {
    return std::string(NameOf(record.account)) + "'s transfer of " + FormatMoney(line.amount) +
           (line.amount >= 0 ? " from [" : " to [") + std::string(NameOf(line.target)) + "] on " +
           std::string(record.date);
  }

  // " (not X: names differ in case)" when an account of the table has the name but for case.
  std::string SameButForCase(std::string_view name) const {
    // Folds the letters A to Z alone, so names that differ in the case of an accented letter are
    // not reported as alike.
    const auto lower = [](std::string_view text) {
      std::string lowered(text);
      for (char& c : lowered) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      }
      return lowered;
    };
    // Asked only about accounts the import creates. Their exact names are not in the table, so a
    // hit here does differ in case.
    for (std::size_t i = 0; i < count_; ++i) {
      if (lower(table_[i].Account_Name) == lower(name)) {
        return std::string(" (it is not ") + table_[i].Account_Name +
               ": names that differ in case are different accounts)";
      }
    }
    return "";
  }

  // The far side of a line that no other record holds: created in the account it names.
  void CreateSide(const Record& record, const Line& line) {
    if (kept_ == SidesKept::kCreatedSides) {
      result_.created_sides.push_back(
          {static_cast<std::uint32_t>(record.account), static_cast<std::uint32_t>(record.entry),
           static_cast<std::uint32_t>(line.index), static_cast<std::uint32_t>(line.target)});
    }
    ArrivingAccount& target = result_.accounts[line.target];
    target.balance -= line.amount;
    ++target.splits;
    if (!Lists(line.target)) {
      Omit(line.target, record, -Sum::OfHundredths(line.amount), 1);  // its words not made
      return;
    }
    const bool made = !target.account;
    Cause(line.target, record,
          std::string(rules_.name) + " creates the other side of " + TransferWords(record, line) +
              (made ? ", in an account of that name that the import creates" +
                          SameButForCase(target.name)
               : target.account && table_[*target.account].usMYMAcctNum == 0
                   ? ", as " + target.name + " has no register"
                   : ", which the register of " + target.name + " does not hold"),
          -Sum::OfHundredths(line.amount), 1);
  }

  // --- GnuCash: qif-import:mark-matching-xtns and qif-import:qif-xtn-to-gnc-xtn ---------------

  static bool IsAccountLine(const Line& line) { return line.target != kNone; }

  void MarkLine(Record& record, Line& line) {
    line.marked = true;
    record.marked = record.others == 0 && std::all_of(record.lines.begin(), record.lines.end(),
                                                      [](const Line& l) { return l.marked; });
  }

  // What xtn-has-matches? finds in a candidate: how it matches and its lines that do.
  enum class How { kNoMatch, kOneToOne, kOneToMany, kManyToOne };
  How HasMatches(const Record& candidate, std::size_t near, const std::string& day,
                 std::int64_t amount, const Sum& group, std::vector<std::size_t>* matched) {
    matched->clear();
    if (candidate.day != day) {
      return How::kNoMatch;
    }
    Sum sum;
    std::vector<std::size_t> same;
    for (std::size_t l = 0; l < candidate.lines.size(); ++l) {
      const Line& line = candidate.lines[l];
      if (!IsAccountLine(line) || line.target != near) {
        continue;
      }
      if (line.amount == amount) {
        matched->push_back(l);
        return How::kOneToOne;
      }
      if (Sum::OfHundredths(line.amount) == group) {
        matched->push_back(l);
        return How::kOneToMany;
      }
      same.push_back(l);
      sum += line.amount;
    }
    if (sum == Sum::OfHundredths(amount)) {
      *matched = same;
      return How::kManyToOne;
    }
    return How::kNoMatch;
  }

  // One pairing: the kept record's lines that stand for the other record's marked ones.
  struct Match {
    std::size_t kept = 0;
    std::vector<std::size_t> kept_lines;
    std::size_t other = 0;
  };

  // The record at position p of markable_ looks for the other halves of its lines among the
  // records after it there (those before it in the file, nearest first).
  void MarkMatching(std::size_t p) {
    const std::size_t x = markable_[p];
    Record& record = records_[x];
    std::vector<std::size_t> left(record.lines.size());
    for (std::size_t l = 0; l < left.size(); ++l) {
      left[l] = l;
    }
    std::size_t at = 0;
    while (at < left.size()) {
      Line& split = record.lines[left[at]];
      if (split.marked || !IsAccountLine(split) || record.investment) {
        ++at;  // an investment record without action lines names no near account
        continue;
      }
      const std::size_t far = split.target;
      std::vector<std::size_t> same;
      std::vector<std::size_t> different;
      Sum group;
      for (std::size_t k = at; k < left.size(); ++k) {
        const Line& line = record.lines[left[k]];
        if (IsAccountLine(line) && line.target == far) {
          same.push_back(left[k]);
          group -= line.amount;
        } else {
          different.push_back(left[k]);
        }
      }
      How how = How::kNoMatch;
      std::vector<std::size_t> matched;
      // Only the records of the account it names can be the other half: a created account (and
      // the equity account) has none.
      const std::span<const std::size_t> of_far =
          far < markable_of_account_.size()
              ? std::span<const std::size_t>(markable_of_account_[far])
              : std::span<const std::size_t>();
      for (auto at_far = std::upper_bound(of_far.begin(), of_far.end(), p); at_far != of_far.end();
           ++at_far) {
        const std::size_t c = markable_[*at_far];
        Record& other = records_[c];
        if (other.marked) {
          continue;
        }
        how = HasMatches(other, record.account, record.day, -split.amount, group, &matched);
        if (how == How::kNoMatch) {
          continue;
        }
        Merge(x, same, c, how, matched);
        break;
      }
      if (how == How::kOneToMany) {
        left = std::move(different);
        at = 0;
      } else {
        ++at;
      }
    }
  }

  void Merge(std::size_t x, const std::vector<std::size_t>& same, std::size_t c, How how,
             const std::vector<std::size_t>& matched) {
    Record& record = records_[x];
    Record& other = records_[c];
    const bool mark_own = how == How::kManyToOne ||
                          (how == How::kOneToOne &&
                           record.lines.size() + record.others < other.lines.size() + other.others);
    if (mark_own) {
      MarkLine(record, record.lines[same.front()]);
      matches_.push_back({c, matched, x});
    } else {
      MarkLine(other, other.lines[matched.front()]);
      matches_.push_back(
          {x, how == How::kOneToMany ? same : std::vector<std::size_t>{same.front()}, c});
    }
  }

  void MarkLikeGnuCash() {
    // The importer walks the records that name an account from the last to the first, each
    // looking for its other half among those before it, nearest first.
    markable_.clear();
    markable_of_account_.assign(count_, {});
    for (std::size_t r = records_.size(); r-- > 0;) {
      if (std::any_of(records_[r].lines.begin(), records_[r].lines.end(), IsAccountLine)) {
        markable_of_account_[records_[r].account].push_back(markable_.size());
        markable_.push_back(r);
      }
    }
    for (std::size_t p = 0; p < markable_.size(); ++p) {
      if (!records_[markable_[p]].marked) {
        MarkMatching(p);
      }
    }
  }

  void ConvertLikeGnuCash() {
    // Lines that stand for a marked half: they make no "created" cause of their own.
    for (const Match& match : matches_) {
      for (const std::size_t l : match.kept_lines) {
        records_[match.kept].lines[l].standing = true;
      }
      const Record& kept = records_[match.kept];
      const Record& other = records_[match.other];
      const std::int64_t extra =
          static_cast<std::int64_t>(match.kept_lines.size()) - (other.marked ? 1 : 0);
      if (extra != 0 && !kept.marked) {
        Cause(other.account, kept,
              std::string(rules_.name) + " pairs " +
                  Count(match.kept_lines.size(), "line", "split lines") + " of " +
                  std::string(NameOf(kept.account)) + "'s entry of " + std::string(kept.date) +
                  " naming [" + std::string(NameOf(other.account)) + "] with " +
                  std::string(NameOf(other.account)) + "'s entry of their sum (" +
                  Place(RegisterName(other.account), other.line) + "), and shows " +
                  Count(match.kept_lines.size(), "split", "splits") + " for it there",
              Sum(), extra);
      }
    }
    for (std::size_t r = 0; r < records_.size(); ++r) {
      const Record& record = records_[r];
      ArrivingAccount& own = result_.accounts[record.account];
      if (record.investment) {
        Cause(record.account, record,
              std::string(rules_.name) +
                  " drops the records of an investment register that have no action lines: "
                  "this entry of " +
                  FormatMoney(record.amount) + " does not arrive",
              -Sum::OfHundredths(record.amount), -1);
        continue;
      }
      if (record.marked) {
        continue;  // its other half carries it
      }
      const Sum others = OthersKept(record);
      Sum near = others;
      for (std::size_t l = 0; l < record.lines.size(); ++l) {
        const Line& line = record.lines[l];
        if (line.marked) {
          continue;
        }
        near += line.amount;
        if (line.target == kNone || line.target == kEquity) {
          continue;
        }
        if (line.target == record.account) {
          own.balance -= line.amount;
          ++own.splits;
          Cause(record.account, record,
                std::string(rules_.name) + " books this later transfer of " +
                    FormatMoney(line.amount) +
                    " from the account to itself against the account: "
                    "it adds nothing (only a register's first record naming its own account "
                    "opens it)",
                -Sum::OfHundredths(line.amount), 1);
          continue;
        }
        if (line.standing) {
          ArrivingAccount& target = result_.accounts[line.target];
          target.balance -= line.amount;
          ++target.splits;
          continue;
        }
        CreateSide(record, line);
      }
      own.balance += near;
      ++own.splits;
      Sum written = others;
      for (const Line& line : record.lines) {
        written += line.amount;
      }
      if (record.split && !(written == Sum::OfHundredths(record.amount))) {
        Cause(record.account, record,
              std::string(rules_.name) + " books the sum of the split lines, " +
                  FormatMoney(written) + ", not the entry's amount " + FormatMoney(record.amount),
              written - Sum::OfHundredths(record.amount), 0);
      }
    }
  }

  // --- The others: the halves of a transfer pair line against line ---------------------------

  // Whether the payees of two halves let the program pair them: KMyMoney pairs only halves whose
  // payees are equal, or one of them empty.
  bool PayeesPair(const Record& a, const Record& b) const {
    return !rules_.pairs_need_payees || a.payee.empty() || b.payee.empty() || a.payee == b.payee;
  }

  // Whether the program drops the record (KMyMoney: an investment register's records without
  // action lines, and every transfer to or from an investment account); its cause when it does.
  bool Dropped(const Record& record) {
    if (record.investment) {
      Cause(record.account, record,
            std::string(rules_.name) +
                " drops the records of an investment register that have no action lines: this "
                "entry of " +
                FormatMoney(record.amount) + " does not arrive",
            -Sum::OfHundredths(record.amount), -1);
      return true;
    }
    if (record.identical) {
      Cause(record.account, record,
            std::string(rules_.name) +
                " keeps only the last of identical entries of an account (same date, amount, "
                "payee, memo and category): this entry of " +
                FormatMoney(record.amount) + " does not arrive",
            -Sum::OfHundredths(record.amount), -1);
      return true;
    }
    if (record.zero_opening) {
      Cause(record.account, record,
            std::string(rules_.name) +
                " takes this record as the account's opening balance, and books none of 0.00",
            Sum(), -1);
      return true;
    }
    if (record.to_investment) {
      Cause(record.account, record,
            std::string(rules_.name) +
                " drops every transfer to or from an investment account: this entry of " +
                FormatMoney(record.amount) + " does not arrive",
            -Sum::OfHundredths(record.amount), -1);
      return true;
    }
    return false;
  }

  // KMyMoney imports the registers in the file's order. An entry merges into a split that an
  // earlier register's transfer put into the entry's account, of its day and amount, with a payee
  // that agrees, whatever the entry's own category names; then neither makes another side. An
  // entry that merges into none puts a split into each account it names.
  void PairByLanding() {
    // A transfer line waits under (the account its side lands in, its day, the amount there).
    using Key = std::tuple<std::size_t, std::string, std::int64_t>;
    std::map<Key, std::vector<std::pair<std::size_t, std::size_t>>> landed;
    for (std::size_t r = 0; r < records_.size(); ++r) {
      Record& record = records_[r];
      if (record.investment || record.to_investment || record.identical || record.zero_opening) {
        continue;
      }
      if (record.opening_payee) {
        continue;  // not an entry of the register's statement: it merges with nothing
      }
      bool merged = false;
      if (const auto found = landed.find({record.account, record.day, record.amount});
          found != landed.end()) {
        for (const auto& [q, l] : found->second) {
          Line& line = records_[q].lines[l];
          if (!line.paired && PayeesPair(record, records_[q])) {
            line.paired = true;
            merged = true;
            break;
          }
        }
      }
      for (std::size_t l = 0; l < record.lines.size(); ++l) {
        Line& line = record.lines[l];
        if (line.target == kNone || line.target == record.account) {
          continue;
        }
        if (merged) {
          line.paired = true;
        } else {
          landed[{line.target, record.day, -line.amount}].push_back({r, l});
        }
      }
    }
  }

  void PairLineByLine() {
    // A line waits under (its account, the account it names, its day, the amount of its other
    // half) for that other half.
    using Key = std::tuple<std::size_t, std::size_t, std::string, std::int64_t>;
    std::map<Key, std::vector<std::pair<std::size_t, std::size_t>>> waiting;
    std::vector<bool> unpredictable(result_.accounts.size(), false);
    // Only a record of the account a line names looks for the line as its other half: a line
    // naming an account without records waits for nothing (but skrooge counts every line's twins).
    std::vector<bool> has_records(result_.accounts.size(), false);
    for (const Record& record : records_) {
      has_records[record.account] = true;
    }
    for (std::size_t r = 0; r < records_.size(); ++r) {
      Record& record = records_[r];
      if (Dropped(record)) {
        continue;
      }
      ArrivingAccount& own = result_.accounts[record.account];
      own.balance += record.amount;
      ++own.splits;
      for (std::size_t l = 0; l < record.lines.size(); ++l) {
        const Line& line = record.lines[l];
        if (line.target == record.account && rules_.self_transfers == SelfTransfers::kNetsToZero) {
          own.balance -= line.amount;
          ++own.splits;
          Cause(record.account, record,
                std::string(rules_.name) + " books this transfer of " + FormatMoney(line.amount) +
                    " from the account to itself twice, as " + FormatMoney(line.amount) + " and " +
                    FormatMoney(-line.amount) + ": it adds nothing",
                -Sum::OfHundredths(line.amount), 1);
          continue;
        }
        if (line.target == kNone || line.target == record.account) {
          continue;
        }
        if (record.split && !rules_.pairs_split_lines) {
          unpredictable[record.account] = true;
          unpredictable[line.target] = true;
          continue;
        }
        if (rules_.merges_twins || has_records[line.target]) {
          waiting[{record.account, line.target, record.day, line.amount}].push_back({r, l});
        }
      }
    }
    if (rules_.pairs_by_landing) {
      PairByLanding();
    }
    for (std::size_t r = 0; r < records_.size(); ++r) {
      const Record& record = records_[r];
      if (record.investment || record.to_investment || record.identical || record.zero_opening) {
        continue;
      }
      for (std::size_t l = 0; l < record.lines.size(); ++l) {
        Line& line = record.lines[l];
        if (line.target == kNone || line.target == record.account || line.paired ||
            (record.split && !rules_.pairs_split_lines)) {
          continue;
        }
        if (rules_.pairs_transfers && !rules_.pairs_by_landing && line.target < count_) {
          auto found = waiting.find({line.target, record.account, record.day, -line.amount});
          if (found != waiting.end()) {
            auto& halves = found->second;
            const auto half = std::find_if(halves.begin(), halves.end(), [&](const auto& h) {
              return !records_[h.first].lines[h.second].paired &&
                     PayeesPair(record, records_[h.first]);
            });
            if (half != halves.end()) {
              line.paired = true;
              records_[half->first].lines[half->second].paired = true;
              continue;
            }
          }
        }
        CreateSide(record, line);
      }
    }
    if (rules_.merges_twins) {
      // Measured: skrooge merges such twins, but which of them survive differs from one import
      // of the same file to the next; the accounts they touch are left unpredicted.
      for (const auto& [key, halves] : waiting) {
        const auto& [from, to, day, amount] = key;
        if (halves.size() < 2 || from > to) {
          continue;
        }
        const Record& first = records_[halves.front().first];
        for (const std::size_t account : {from, to}) {
          unpredictable[account] = true;
          Cause(account, first,
                std::string(rules_.name) + " merges some of the " + std::to_string(halves.size()) +
                    " same-day transfers of " + FormatMoney(amount) + " between " +
                    std::string(NameOf(from)) + " and " + std::string(NameOf(to)) + " on " +
                    std::string(first.date) + ", differently from one import to the next",
                Sum(), 0);
        }
      }
    }
    for (std::size_t a = 0; a < unpredictable.size(); ++a) {
      if (unpredictable[a]) {
        result_.accounts[a].predicted = false;
      }
    }
  }

  const MYM* table_;
  std::size_t count_;
  const TableOrigin& origin_;
  const ImporterRules& rules_;
  const std::uint64_t kept_below_;  // 10 to the power of the significant digits kept
  const SidesKept kept_;
  ImportPrediction result_;
  std::unordered_map<std::string, std::size_t> by_name_;
  std::vector<bool> named_;  // by arriving account: some line names it
  WorkArrays& arrays_;
  decltype(WorkArrays::lines)& lines_;
  decltype(WorkArrays::records)& records_;
  std::vector<Match> matches_;
  // GnuCash: the records that name an account, from the last to the first; and by account, the
  // positions there of its records.
  std::vector<std::size_t> markable_;
  std::vector<std::vector<std::size_t>> markable_of_account_;
  std::vector<std::pair<std::size_t, std::int64_t>> rounded_;  // a record, its exact amount
  // By arriving account: its causes listed, and those summed up instead.
  struct Tally {
    std::size_t listed = 0;
    std::size_t omitted = 0;
    std::string file;  // of the first summed up
    Sum balance;
    std::int64_t splits = 0;
  };
  std::vector<Tally> tallies_;
};

}  // namespace

std::span<const ArrivalCause> CausesOf(const ImportPrediction& prediction, std::size_t account) {
  // std::equal_range rather than the ranges form: clang with this C++ library rejects the
  // subrange that the ranges form returns.
  struct ByAccount {
    bool operator()(const ArrivalCause& cause, std::size_t a) const { return cause.account < a; }
    bool operator()(std::size_t a, const ArrivalCause& cause) const { return a < cause.account; }
  };
  const auto [first, last] =
      std::equal_range(prediction.causes.begin(), prediction.causes.end(), account, ByAccount{});
  return {first, last};
}

std::span<const ImporterRules> AllImporterRules() {
  return kRules;
}

// A program without a row gets the first one, so the generic rules must stay at the head of
// kRules.
const ImporterRules& RulesFor(Program program) {
  for (const ImporterRules& rules : kRules) {
    if (rules.program == program) {
      return rules;
    }
  }
  return kRules.front();
}

// The key must match exactly, case included; an unknown one gives null, which the caller has to
// test.
const ImporterRules* RulesNamed(std::string_view key) {
  for (const ImporterRules& rules : kRules) {
    if (rules.key == key) {
      return &rules;
    }
  }
  return nullptr;
}

// Gives "GnuCash 4.13" for a row with a version and "KMyMoney (not measured)" for one without; the
// generic row is its name alone.
std::string ProgramTitle(const ImporterRules& rules) {
  if (rules.program == Program::kGeneric) {
    return std::string(rules.name);
  }
  return std::string(rules.name) +
         (rules.version.empty() ? " (not measured)" : " " + std::string(rules.version));
}

ImportPrediction PredictImport(const MYM* table, std::uint16_t count, const TableOrigin& origin,
                               const ImporterRules& rules, SidesKept kept) {
  WorkArrays arrays;
  return Predictor(table, count, origin, rules, arrays, kept).Run();
}

std::vector<ImportPrediction> PredictImports(const MYM* table, std::uint16_t count,
                                             const TableOrigin& origin,
                                             std::span<const ImporterRules* const> programs,
                                             SidesKept kept) {
  WorkArrays arrays;
  std::vector<ImportPrediction> predictions;
  for (const ImporterRules* rules : programs) {
    predictions.push_back(Predictor(table, count, origin, *rules, arrays, kept).Run());
  }
  return predictions;
}

MymFigures FiguresOf(const AccountCheck& account) {
  MymFigures figures;
  figures.has_register = account.verdict != Verdict::kNoRegister;
  const Decimal& balance = account.balance ? *account.balance : account.computed;
  figures.balance = Sum::Of(balance);
  figures.entries = figures.has_register ? account.entries : account.listed_entries.value_or(0);
  return figures;
}

std::string ImportLines(const ImportPrediction& prediction, std::vector<std::string>* unpredicted) {
  std::vector<std::string> lines;
  for (const ArrivingAccount& account : prediction.accounts) {
    if (!account.predicted) {
      if (unpredicted != nullptr) {
        unpredicted->push_back(account.name);
      }
    } else if (account.appears) {
      lines.push_back(account.name + "\t" + account.balance.PlainText() + "\t" +
                      std::to_string(account.splits) + "\n");
    }
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) {
    text += line;
  }
  return text;
}

std::string ArrivalWords(const ArrivingAccount& account) {
  if (!account.predicted) {
    return "not predicted";
  }
  if (!account.appears) {
    return "does not appear";
  }
  return FormatMoney(account.balance) + " in " + Count(account.splits, "split", "splits");
}

}  // namespace pellucor
