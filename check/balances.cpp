#include "check/balances.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "base/quoted.h"
#include "money/decimal.h"
#include "mym/entry.h"
#include "mym/register_copy.h"

namespace pellucor {
namespace {

constexpr std::string_view kOpeningPayee = "Opening Balance";
constexpr std::size_t kMaxEntries = 65535;  // what a register's 16-bit count holds

// Copies text into a field of the records, cut to it (they are all at least 30 bytes).
template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
  // One byte is kept for the terminator, so longer text loses its end without notice. Callers that
  // need the end, such as a closing bracket, test the length first with Nameable.
  const std::size_t size = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), size);
  field[size] = '\0';
}

// The day of a date as a comparable key: year, month, day; none for a date not of three pieces.
std::optional<std::tuple<long long, long long, long long>> DayKey(std::string_view date) {
  // The tuple compares year first, then month, then day, and the year goes through CompletedYear
  // so that short and full years can be compared.
  const std::optional<DateParts> parts = SplitDate(date);
  if (!parts) {
    return std::nullopt;
  }
  const auto number = [](std::string_view text) {
    long long value = 0;
    for (const char c : text) {
      // Characters other than digits are skipped, so " 3" counts as 3. Once the value reaches
      // 100000000 further digits are dropped, which keeps it below 1000000000 however long the
      // text is.
      if (c >= '0' && c <= '9' && value < 100000000) {
        value = value * 10 + (c - '0');
      }
    }
    return value;
  };
  return std::tuple{number(CompletedYear(parts->year)), number(parts->month), number(parts->day)};
}

class Rewriter {
 public:
  Rewriter(MYM* table, std::uint16_t count, TableOrigin* origin, const TableCheck& check,
           const ImporterRules& rules)
      : table_(table),
        count_(table == nullptr ? 0 : count),
        origin_(*origin),
        check_(check),
        rules_(rules) {}

  std::vector<BalanceRewrite> Run() {
    at_ = kList;
    origin_.registers.resize(count_);
    const std::string first_day = EarliestDate();
    std::vector<bool> had_register(count_);
    for (std::size_t i = 0; i < count_; ++i) {
      had_register[i] =
          i < check_.accounts.size() && check_.accounts[i].verdict != Verdict::kNoRegister;
    }
    for (std::size_t i = 0; i < count_; ++i) {
      at_ = i;
      WriteInvestmentAsBank(i);
      if (had_register[i]) {
        OpenRegister(i);
      }
    }
    if (!rules_.pairs_transfers) {
      BookTransfersOnce(had_register);
    } else if (rules_.pairs_need_payees) {
      AgreePayees(had_register);
    }
    if (rules_.drops_identical_entries) {
      for (std::size_t i = 0; i < count_; ++i) {
        at_ = i;
        KeepIdenticalApart(i);
      }
    }
    for (int round = 0; round < 8 && Untransfer(had_register); ++round) {
    }
    for (std::size_t i = 0; i < count_; ++i) {
      at_ = i;
      BalanceSplits(i);
    }
    at_ = kList;
    const ImportPrediction prediction = PredictImport(table_, count_, origin_, rules_);
    for (std::size_t i = 0; i < count_; ++i) {
      if (!had_register[i]) {
        OpenAccountWithoutRegister(i, prediction.accounts[i], first_day);
      }
    }
    TellSameNames();
    if (rules_.moves_years_before_1970) {
      for (std::size_t i = 0; i < count_; ++i) {
        TellEarlyYears(i);
      }
    }
    return std::move(rewrites_);
  }

  // Where the rewrite is, for a failure to name: the register it changes, or the account list.
  std::string Where() const {
    // kList is the largest size_t and so fails the bounds test, which leads to the account list's
    // name. A register without a file name ends there too.
    if (at_ < origin_.registers.size() && !RegisterName(at_).empty()) {
      return Quoted(RegisterName(at_));
    }
    return Quoted(origin_.account_list.name);
  }

 private:
  static constexpr std::size_t kList = static_cast<std::size_t>(-1);

  std::string RegisterName(std::size_t i) const { return origin_.registers[i].name; }
  std::size_t EntryLine(std::size_t i, std::size_t k) const {
    const RecordLines& lines = origin_.registers[i].lines;
    return k < lines.size() ? lines[k] : 0;
  }
  std::size_t ListLine(std::size_t i) const {
    const RecordLines& lines = origin_.account_list.lines;
    return i < lines.size() ? lines[i] : 0;
  }
  std::string Name(std::size_t i) const { return table_[i].Account_Name; }

  void Tell(std::size_t account, std::string file, std::size_t line, std::string action,
            std::string text) {
    rewrites_.push_back({std::move(file), line, std::move(action), std::move(text), account});
  }

  std::string EarliestDate() const {
    std::string earliest;
    std::optional<std::tuple<long long, long long, long long>> key;
    for (std::size_t i = 0; i < count_; ++i) {
      for (std::size_t k = 0; k < table_[i].usMYMAcctNum; ++k) {
        const auto day = DayKey(table_[i].mymaccount[k].sDate);
        // The strict comparison keeps the first of several entries on the same day. The date's
        // text is returned as that entry writes it, and dates that cannot be split are passed
        // over.
        if (day && (!key || *day < *key)) {
          key = day;
          earliest = table_[i].mymaccount[k].sDate;
        }
      }
    }
    return earliest.empty() ? "1/1/2000" : earliest;
  }

  // An opening record of amount on date, naming the account itself.
  MYMAccount Opening(std::size_t i, std::int64_t amount, std::string_view date) const {
    MYMAccount entry{};
    Put(entry.sDate, date);
    Put(entry.Payee, kOpeningPayee);
    const std::string text =
        Decimal::FromHundredths(amount < 0 ? -amount : amount).FormatHundredths();
    Put(amount < 0 ? entry.sOut : entry.sIn, text);
    if (!OpeningNamesItself(i)) {
      return entry;  // no category: the amount arrives in the account all the same
    }
    entry.MYMCat = static_cast<MYMCATEGORY*>(AllocBlock(sizeof(MYMCATEGORY)));
    entry.usMYMCatNum = 1;
    Put(entry.MYMCat[0].Amount, text);
    Put(entry.MYMCat[0].Name, "[" + Name(i) + "]");
    return entry;
  }

  // Whether "[Name]" fits a category field, so that a record can name the account.
  bool Nameable(std::size_t i) const { return Name(i).size() + 2 < kMYMFieldSize; }

  // Whether the program reads "[Name]" back as this account: GnuCash cuts a name at "/" (the
  // class that follows it), "|" and "]", and would book the record to another account.
  bool ReadBackAsItself(std::size_t i) const {
    return !rules_.slash_names_class || Name(i).find_first_of("/|]") == std::string::npos;
  }

  // Whether an opening record names its own account: not where the program would read the name
  // as another account, nor where it books a record naming its own account as +x and -x
  // (HomeBank), which would open it with nothing.
  bool OpeningNamesItself(std::size_t i) const {
    return ReadBackAsItself(i) && rules_.self_transfers != SelfTransfers::kNetsToZero;
  }

  // How an opening record of the account names it, for the report.
  std::string OpeningWords(std::size_t i) const {
    if (OpeningNamesItself(i)) {
      return "(\"Opening Balance\", [" + Name(i) + "])";
    }
    if (ReadBackAsItself(i)) {
      return "(\"Opening Balance\", without a category: " + std::string(rules_.name) +
             " would book [" + Name(i) +
             "] in its own account twice, as the amount and its "
             "opposite, which adds nothing)";
    }
    return "(\"Opening Balance\", without a category: " + std::string(rules_.name) +
           " would read [" + Name(i) + "] as another account, cut at its \"/\")";
  }

  // Whether the program makes one account of this one and another of its name.
  bool SharesName(std::size_t i) const {
    if (!rules_.merges_same_names) {
      return false;
    }
    for (std::size_t other = 0; other < count_; ++other) {
      if (other != i && Name(other) == Name(i)) {
        return true;
      }
    }
    return false;
  }

  // HomeBank reads a four-digit year before 1970 as a two-digit one, 1900 years later (12/05/1965
  // as 3865). A year before 1960 has no form it reads right; the file writes every year with four
  // digits. The entries of such years arrive with their amounts, on those dates. Named once per
  // register.
  void TellEarlyYears(std::size_t i) {
    std::size_t early = 0;
    std::size_t first = 0;
    for (std::size_t k = 0; k < table_[i].usMYMAcctNum; ++k) {
      const auto day = DayKey(table_[i].mymaccount[k].sDate);
      if (day && std::get<0>(*day) < 1970) {
        first = early == 0 ? k : first;
        ++early;
      }
    }
    if (early == 0) {
      return;
    }
    const std::string date = table_[i].mymaccount[first].sDate;
    Tell(i, RegisterName(i), EntryLine(i, first), "dated as written",
         std::to_string(early) + (early == 1 ? " entry" : " entries") +
             " dated before 1970, the first on " + date + ": " + std::string(rules_.name) +
             " reads a year before 1970 as 1900 years later (1965 as 3865); the amounts "
             "arrive, on those later dates. Correct the dates there after the import");
  }

  // Accounts that share a name arrive in the program as one: no record can tell them apart there.
  void TellSameNames() {
    if (!rules_.merges_same_names) {
      return;
    }
    for (std::size_t i = 0; i < count_; ++i) {
      for (std::size_t first = 0; first < i; ++first) {
        if (Name(first) == Name(i)) {
          Tell(i, origin_.account_list.name, ListLine(i), "not written apart",
               Name(i) + " (#" + std::to_string(i + 1) + "): " + std::string(rules_.name) +
                   " makes one account of the accounts of this name, #" +
                   std::to_string(first + 1) +
                   " and this one, with the sum of their balances; "
                   "no record can keep them apart: give one of them another name in MYM");
          break;
        }
      }
    }
  }

  // Puts entry before position at, which may be at most the present count. The count has 16 bits,
  // so a register already holding kMaxEntries must be turned away beforehand, as OpenRegister
  // does, or the count would wrap to 0.
  void Insert(std::size_t i, std::size_t at, const MYMAccount& entry) {
    MYM& mym = table_[i];
    auto* entries =
        static_cast<MYMAccount*>(AllocBlock((mym.usMYMAcctNum + 1U) * sizeof(MYMAccount)));
    if (mym.mymaccount != nullptr) {
      // The records are copied as bytes, so their split pointers move to the new array unchanged.
      // For that reason the old array alone is freed and not the split blocks it pointed to.
      std::memcpy(entries, mym.mymaccount, at * sizeof(MYMAccount));
      std::memcpy(entries + at + 1, mym.mymaccount + at,
                  (mym.usMYMAcctNum - at) * sizeof(MYMAccount));
      FreeBlock(mym.mymaccount);
    }
    entries[at] = entry;
    mym.mymaccount = entries;
    ++mym.usMYMAcctNum;
    RecordLines& lines = origin_.registers[i].lines;
    // The added record has no line of its own: 0.
    lines.resize(std::max<std::size_t>(lines.size() + 1, mym.usMYMAcctNum), 0);
    std::move_backward(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end() - 1,
                       lines.end());
    lines[at] = 0;
  }

  void Remove(std::size_t i, std::size_t at) {
    MYM& mym = table_[i];
    FreeBlock(mym.mymaccount[at].MYMCat);
    std::memmove(mym.mymaccount + at, mym.mymaccount + at + 1,
                 (mym.usMYMAcctNum - at - 1U) * sizeof(MYMAccount));
    --mym.usMYMAcctNum;
    RecordLines& lines = origin_.registers[i].lines;
    if (at < lines.size()) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }

  // The account that "[Name]" (or "[Name" cut before its "]") names as the program compares names;
  // none for a category, a name of no account or one that several accounts share.
  std::optional<std::size_t> Named(std::string_view category) const {
    if (category.empty() || category.front() != '[') {
      return std::nullopt;
    }
    category.remove_prefix(1);
    if (!category.empty() && category.back() == ']') {
      category.remove_suffix(1);
    } else if (!rules_.unclosed_bracket_is_transfer) {
      return std::nullopt;
    }
    const auto same = [&](std::string_view a, std::string_view b) {
      if (!rules_.names_ignore_case) {
        return a == b;
      }
      return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                 return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
             });
    };
    std::optional<std::size_t> found;
    for (std::size_t a = 0; a < count_; ++a) {
      if (same(Name(a), category)) {
        if (found) {
          return std::nullopt;
        }
        found = a;
      }
    }
    return found;
  }

  // The signed amount of an entry in hundredths (a payment negative); none when unreadable.
  static std::optional<std::int64_t> SignedAmount(const MYMAccount& entry) {
    const std::optional<std::int64_t> amount = Decimal::ReadHundredths(AmountText(entry));
    if (!amount) {
      return std::nullopt;
    }
    return IsPayment(entry) ? -*amount : *amount;
  }

  // The two halves of a transfer that both registers hold as one-line entries: same day,
  // opposite amounts, each naming the other's account as the program reads names; the first half
  // in the register listed first. Each entry is of one pair at most.
  struct Halves {
    std::size_t a, k;  // the first half: account and entry
    std::size_t b, m;  // the other
  };
  std::vector<Halves> TransferHalves(const std::vector<bool>& had_register) const {
    std::vector<Halves> pairs;
    std::vector<std::vector<bool>> claimed(count_);
    for (std::size_t i = 0; i < count_; ++i) {
      claimed[i].assign(table_[i].usMYMAcctNum, false);
    }
    for (std::size_t a = 0; a < count_; ++a) {
      if (!had_register[a] || SharesName(a)) {
        continue;
      }
      for (std::size_t k = 0; k < table_[a].usMYMAcctNum; ++k) {
        const MYMAccount& entry = table_[a].mymaccount[k];
        if (entry.usMYMCatNum != 1 || claimed[a][k]) {
          continue;
        }
        const std::optional<std::size_t> b = Named(entry.MYMCat[0].Name);
        const std::optional<std::int64_t> amount = SignedAmount(entry);
        if (!b || *b <= a || !had_register[*b] || SharesName(*b) || !amount) {
          continue;
        }
        const auto day = DayKey(entry.sDate);
        for (std::size_t m = 0; m < table_[*b].usMYMAcctNum; ++m) {
          const MYMAccount& other = table_[*b].mymaccount[m];
          if (claimed[*b][m] || other.usMYMCatNum != 1 || Named(other.MYMCat[0].Name) != a ||
              SignedAmount(other) != -*amount || DayKey(other.sDate) != day) {
            continue;
          }
          claimed[a][k] = true;
          claimed[*b][m] = true;
          pairs.push_back({a, k, *b, m});
          break;
        }
      }
    }
    return pairs;
  }

  // A program that pairs the halves of a transfer only where their payees agree (KMyMoney) would
  // book a transfer with two payees twice: the later half takes the payee of the first.
  void AgreePayees(const std::vector<bool>& had_register) {
    for (const Halves& pair : TransferHalves(had_register)) {
      const MYMAccount& first = table_[pair.a].mymaccount[pair.k];
      MYMAccount& other = table_[pair.b].mymaccount[pair.m];
      const std::string payee = first.Payee;
      const std::string before = other.Payee;
      if (payee.empty() || before.empty() || payee == before) {
        continue;
      }
      at_ = pair.b;
      Put(other.Payee, payee);
      Tell(pair.b, RegisterName(pair.b), EntryLine(pair.b, pair.m),
           "written with the payee \"" + payee + "\"",
           "this transfer with " + Name(pair.a) + " was to \"" + before + "\", its other half (" +
               RegisterName(pair.a) + ":" + std::to_string(EntryLine(pair.a, pair.k)) + ") to \"" +
               payee + "\": " + std::string(rules_.name) +
               " makes one transaction of two halves only where their payees agree, and would "
               "book this transfer twice");
    }
  }

  // A program that makes the other side of every transfer record itself (HomeBank) books a
  // transfer that both registers hold twice. Of each such pair of one-line entries, the one in
  // the register listed later is left out: the program makes it from the other. A half that is a
  // split line stays (the program makes a category of it and touches no account).
  void BookTransfersOnce(const std::vector<bool>& had_register) {
    struct Half {
      std::size_t account, entry;
    };
    std::vector<Half> left_out;
    std::vector<Half> kept;
    for (const Halves& pair : TransferHalves(had_register)) {
      const MYMAccount& other = table_[pair.b].mymaccount[pair.m];
      const std::int64_t amount = SignedAmount(other).value_or(0);
      Tell(pair.b, RegisterName(pair.b), EntryLine(pair.b, pair.m), "left out",
           "this transfer of " + FormatMoney(Sum::OfHundredths(amount)) + " from " + Name(pair.a) +
               " (" + other.sDate + "): " + std::string(rules_.name) + " makes it from " +
               Name(pair.a) + "'s record of it (" + RegisterName(pair.a) + ":" +
               std::to_string(EntryLine(pair.a, pair.k)) +
               "), which it books in both accounts; with this one too it would book the "
               "transfer twice here, and ask what to do with it");
      left_out.push_back({pair.b, pair.m});
      kept.push_back({pair.a, pair.k});
    }
    // From the last entry of each register back, so that the indexes still hold.
    std::sort(left_out.begin(), left_out.end(), [](const Half& x, const Half& y) {
      return x.account != y.account ? x.account < y.account : x.entry > y.entry;
    });
    for (const Half& half : left_out) {
      at_ = half.account;
      Remove(half.account, half.entry);
    }
    // The halves kept make the other side on purpose: where they are once the others are gone.
    for (Half& half : kept) {
      half.entry -= static_cast<std::size_t>(
          std::count_if(left_out.begin(), left_out.end(), [&](const Half& gone) {
            return gone.account == half.account && gone.entry < half.entry;
          }));
      makes_other_side_.insert({half.account, half.entry});
    }
  }

  // A program that keeps only the last of identical entries of an account (same date, amount,
  // payee, memo and category lines: HomeBank) drops the others: each but the last of a group gets
  // its place in the group after its memo, " (1)", " (2)", ... ("(1)" for an empty memo)
  void KeepIdenticalApart(std::size_t i) {
    MYM& mym = table_[i];
    std::map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t k = 0; k < mym.usMYMAcctNum; ++k) {
      const MYMAccount& entry = mym.mymaccount[k];
      std::string key = std::string(entry.sDate) + '\n' +
                        std::to_string(SignedAmount(entry).value_or(0)) + '\n' + entry.Payee +
                        '\n' + entry.sMemo;
      for (std::size_t c = 0; c < entry.usMYMCatNum; ++c) {
        key += '\n' + std::string(entry.MYMCat[c].Name) + '\n' +
               std::to_string(Decimal::ReadHundredths(entry.MYMCat[c].Amount).value_or(0));
      }
      groups[key].push_back(k);
    }
    for (const auto& [key, entries] : groups) {
      for (std::size_t n = 0; n + 1 < entries.size(); ++n) {
        MYMAccount& entry = mym.mymaccount[entries[n]];
        std::string memo = entry.sMemo;
        const std::string mark = (memo.empty() ? "(" : " (") + std::to_string(n + 1) + ")";
        memo = memo.substr(0, std::min(memo.size(), kMYMMemoSize - 1 - mark.size())) + mark;
        Put(entry.sMemo, memo);
        Tell(i, RegisterName(i), EntryLine(i, entries[n]), "written with the memo \"" + memo + "\"",
             "this entry is one of " + std::to_string(entries.size()) +
                 " identical ones (same date, amount, payee, memo and category lines): " +
                 std::string(rules_.name) +
                 " keeps only the last of them; its number after the memo keeps it apart");
      }
    }
  }

  void WriteInvestmentAsBank(std::size_t i) {
    MYM& mym = table_[i];
    if (!rules_.drops_investment_records || AccountKindOf(mym.Type) != AccountKind::kRetirement) {
      return;
    }
    if (mym.usMYMAcctNum == 0) {
      // No register: only a program that drops the transfers to it (KMyMoney) needs it otherwise.
      if (rules_.drops_investment_transfers) {
        Put(mym.Type, "*Checking");
        Tell(i, origin_.account_list.name, ListLine(i), "written as a bank account",
             Name(i) + ": " + std::string(rules_.name) +
                 " drops every transfer to or from an investment account, so the account is "
                 "written as a bank account (TBank)");
      }
      return;
    }
    Put(mym.Type, "*Checking");
    Tell(i, origin_.account_list.name, ListLine(i), "written as a bank account",
         Name(i) + ": " + std::string(rules_.name) +
             " drops the records of an investment register that have no action lines, so its "
             "account and register are written as a bank account's (TBank, !Type:Bank)");
  }

  void OpenRegister(std::size_t i) {
    const AccountCheck& account = check_.accounts[i];
    if (account.opening.IsZero() || !account.opening.InRange() || SharesName(i)) {
      return;
    }
    const std::int64_t opening = account.opening.WrittenHundredths();
    if (table_[i].usMYMAcctNum >= kMaxEntries || (OpeningNamesItself(i) && !Nameable(i))) {
      Tell(i, RegisterName(i), EntryLine(i, 0), "not added",
           "the register starts from " + FormatMoney(opening) +
               ", but no opening record can be added (the register is full, or the account's "
               "name is too long to be named in a category)");
      return;
    }
    const std::size_t first_line = EntryLine(i, 0);
    Insert(i, 0, Opening(i, opening, table_[i].mymaccount[0].sDate));
    Tell(i, RegisterName(i), first_line, "added",
         "an opening record of " + FormatMoney(opening) + " " + OpeningWords(i) +
             " before this entry: the register starts from " + FormatMoney(opening) +
             ", its first balance less its first amount");
  }

  // Writes a category with parentheses for its brackets: no longer a transfer, and no category of
  // an account's own name (GnuCash makes one account of the two).
  // about: the account whose balance it is written for.
  void Untransfer(std::size_t i, std::size_t k, std::size_t c, std::size_t about,
                  const std::string& why) {
    OwnCategories(&table_[i].mymaccount[k]);
    MYMCATEGORY& category = table_[i].mymaccount[k].MYMCat[c];
    std::string_view name = category.Name;
    const std::string before(name);
    if (!name.empty() && name.front() == '[') {
      name.remove_prefix(1);
    }
    if (!name.empty() && name.back() == ']') {
      name.remove_suffix(1);
    }
    Put(category.Name, "(" + std::string(name) + ")");
    const std::string plain = category.Name;  // as the field holds it: at most 29 characters
    Tell(about, RegisterName(i), EntryLine(i, k), "written as the category " + plain,
         "the category " + before + " " + why);
  }

  // One round: transfers whose side the program would create where MYM has none, and
  // self-transfers it would book as nothing, written as categories. False when there was none.
  bool Untransfer(const std::vector<bool>& had_register) {
    at_ = kList;
    const ImportPrediction prediction = PredictImport(table_, count_, origin_, rules_);
    bool changed = false;
    for (const CreatedSide& side : prediction.created_sides) {
      const ArrivingAccount& target = prediction.accounts[side.target];
      if (target.account && !had_register[*target.account]) {
        continue;  // the sides that an account without a register is made of
      }
      if (makes_other_side_.contains({side.account, side.entry})) {
        continue;  // the other half was left out for it
      }
      std::string why;
      if (!target.account) {
        why = "names no account of the list (it is read as " + target.name +
              "): " + std::string(rules_.name) + " would create an account that MYM lacks";
      } else if (rules_.pairs_need_payees) {
        why = "is a transfer that " + std::string(rules_.name) + " pairs with no record of " +
              target.name +
              "'s register (it pairs halves of one amount only where their payees agree): it "
              "would create a side there that MYM lacks";
      } else if (!rules_.pairs_transfers) {
        why = "is a transfer that no one-line record of " + target.name + "'s register answers (" +
              std::string(rules_.name) +
              " keeps a split line naming an account as a category): it would create a side "
              "there that MYM lacks";
      } else {
        why = "is a transfer that the register of " + target.name +
              " does not hold: " + std::string(rules_.name) +
              " would create a side there that MYM lacks";
      }
      at_ = side.account;
      Untransfer(side.account, side.entry, side.category, target.account.value_or(side.account),
                 why);
      changed = true;
    }
    if (rules_.self_transfers == SelfTransfers::kFirstRecordOpens) {
      for (const SelfTransfer& self : prediction.self_transfers) {
        if (!self.opens) {
          at_ = self.account;
          Untransfer(self.account, self.entry, self.category, self.account,
                     "names its own account after the register's first record: " +
                         std::string(rules_.name) +
                         " would book it against the account itself, adding nothing");
          changed = true;
        }
      }
    } else if (rules_.self_transfers == SelfTransfers::kNetsToZero) {
      for (const SelfTransfer& self : prediction.self_transfers) {
        at_ = self.account;
        Untransfer(self.account, self.entry, self.category, self.account,
                   "names its own account: " + std::string(rules_.name) +
                       " would book it there twice, as the amount and its opposite, adding "
                       "nothing");
        changed = true;
      }
    }
    return changed;
  }

  void BalanceSplits(std::size_t i) {
    MYM& mym = table_[i];
    for (std::size_t k = 0; k < mym.usMYMAcctNum; ++k) {
      MYMAccount& entry = mym.mymaccount[k];
      if (entry.usMYMCatNum < 2) {
        continue;
      }
      const std::optional<std::int64_t> amount = Decimal::ReadHundredths(AmountText(entry));
      Sum sum;
      for (std::size_t c = 0; c < entry.usMYMCatNum; ++c) {
        sum += Decimal::ReadHundredths(entry.MYMCat[c].Amount).value_or(0);
      }
      if (!amount || Sum::OfHundredths(*amount) == sum) {
        continue;
      }
      // As the texts hold it: a payment positive.
      const Sum exact_difference = Sum::OfHundredths(*amount) - sum;
      const std::optional<std::int64_t> written = exact_difference.Written();
      const bool payment = IsPayment(entry);
      const auto signed_sum = [&](const Sum& value) {
        return FormatMoney(payment ? -value : value);
      };
      const std::string words = ": the split lines add up to " + signed_sum(sum) +
                                ", the entry's amount is " +
                                FormatMoney(payment ? -*amount : *amount);
      if (!written) {
        Tell(i, RegisterName(i), EntryLine(i, k), "not added",
             "a split line of the difference" + words +
                 ", and a difference of 10^15 or more cannot be written as an amount");
        continue;
      }
      const std::int64_t difference = *written;
      if (entry.usMYMCatNum >= kMaxEntries) {
        Tell(i, RegisterName(i), EntryLine(i, k), "not added",
             "a split line of " + FormatMoney(payment ? -difference : difference) + words +
                 ", but the entry already holds " + std::to_string(kMaxEntries) +
                 " split lines, as many as it can");
        continue;
      }
      auto* categories =
          static_cast<MYMCATEGORY*>(AllocBlock((entry.usMYMCatNum + 1U) * sizeof(MYMCATEGORY)));
      std::memcpy(categories, entry.MYMCat, entry.usMYMCatNum * sizeof(MYMCATEGORY));
      FreeBlock(entry.MYMCat);
      entry.MYMCat = categories;
      Put(entry.MYMCat[entry.usMYMCatNum].Amount,
          Decimal::FromHundredths(difference).FormatHundredths());
      ++entry.usMYMCatNum;
      Tell(i, RegisterName(i), EntryLine(i, k), "added",
           "a split line of " + FormatMoney(payment ? -difference : difference) +
               " without a category" + words + ", which every program then books");
    }
  }

  void OpenAccountWithoutRegister(std::size_t i, const ArrivingAccount& arriving,
                                  const std::string& date) {
    const AccountCheck& account = check_.accounts[i];
    const Decimal balance = account.balance.value_or(Decimal());
    if (!balance.InRange() || SharesName(i)) {
      return;
    }
    const Sum exact_difference = Sum::Of(balance) - arriving.balance;
    if (exact_difference.IsZero()) {
      return;
    }
    const std::optional<std::int64_t> written = exact_difference.Written();
    if (!written) {
      Tell(i, origin_.account_list.name, ListLine(i), "not added",
           Name(i) + ": no opening record can be added (with the " + FormatMoney(arriving.balance) +
               " that other registers' transfers give it, it would be one of 10^15 or more, "
               "which cannot be written as an amount)");
      return;
    }
    const std::int64_t difference = *written;
    if ((OpeningNamesItself(i) && !Nameable(i)) || !arriving.predicted) {
      Tell(i, origin_.account_list.name, ListLine(i), "not added",
           Name(i) + ": no opening record can be added (" +
               (arriving.predicted ? "its name is too long to be named in a category"
                                   : "what arrives there cannot be predicted") +
               ")");
      return;
    }
    Insert(i, 0, Opening(i, difference, date));
    WriteInvestmentAsBank(i);
    Tell(i, origin_.account_list.name, ListLine(i), "added",
         Name(i) + ": no register; an opening record of " + FormatMoney(difference) + " on " +
             date + " " + OpeningWords(i) + ", so that with the " + FormatMoney(arriving.balance) +
             " that other registers' transfers give it, it arrives at " + "the list's balance of " +
             FormatMoney(balance.WrittenHundredths()));
  }

  MYM* table_;
  std::uint16_t count_;
  TableOrigin& origin_;
  const TableCheck& check_;
  const ImporterRules& rules_;
  std::vector<BalanceRewrite> rewrites_;
  // Transfers (account, entry) whose other half was left out: the program makes that side.
  std::set<std::pair<std::size_t, std::size_t>> makes_other_side_;
  std::size_t at_ = kList;  // the account whose register is being changed, or kList
};

}  // namespace

// The balance in hundredths that an account's figures agree on, or none. Without a register it is
// the listed balance, zero if none is listed. With one, each listed balance that is present must
// equal the computed one, and a missing one does not count against it.
std::optional<std::int64_t> ConsistentBalance(const AccountCheck& account) {
  if (account.verdict == Verdict::kNoRegister) {
    const Decimal balance = account.balance.value_or(Decimal());
    return balance.InRange() ? std::optional(balance.WrittenHundredths()) : std::nullopt;
  }
  const bool agree = (!account.balance || *account.balance == account.computed) &&
                     (!account.current_balance || *account.current_balance == account.computed);
  if (!agree || !account.computed.InRange()) {
    return std::nullopt;
  }
  return account.computed.WrittenHundredths();
}

Status RewriteForBalances(MYM* table, std::uint16_t count, TableOrigin* origin,
                          const TableCheck& check, const ImporterRules& rules,
                          std::vector<BalanceRewrite>* rewrites) {
  // Lives outside the guarded call so that the failure text can ask it which register or list was
  // being changed.
  Rewriter rewriter(table, count, origin, check, rules);
  const auto failure = [&](std::string_view why) {
    return Status::Failure("cannot rewrite " + rewriter.Where() +
                           " for its balances: " + std::string(why));
  };
  return StatusOf(
      [&] {
        std::vector<BalanceRewrite> made = rewriter.Run();
        // The caller's list is replaced after the whole run has succeeded, and may be null if the
        // notes are not wanted. The table and origin are edited as the run goes, so after a
        // failure they hold the changes made up to then.
        if (rewrites != nullptr) {
          *rewrites = std::move(made);
        }
        return Status::Success();
      },
      failure);
}

}  // namespace pellucor
