#include "check/check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/place.h"
#include "base/quoted.h"
#include "money/sum.h"
#include "mym/entry.h"

namespace pellucor {
namespace {

// Why an account disagrees, most telling first; the summary gives the first one found.
enum Reason : std::size_t {
  kTooLarge,
  kRunningBalance,
  kListBalance,
  kCurrentBalance,
  kOpening,
  kMissingSide,
  kSplits,
  kEntryCount,
  kReasonCount,
};

// An account's reasons, by kind; empty where none of that kind was found.
using Reasons = std::array<std::string, kReasonCount>;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The whole number at the start of text (after blanks); none when it holds no digit there.
std::optional<std::size_t> WholeNumber(std::string_view text) {
  std::size_t pos = text.find_first_not_of(" \t");
  if (pos == std::string_view::npos || !IsDigit(text[pos])) {
    return std::nullopt;
  }
  std::size_t value = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    if (value > 1'000'000'000) {
      return std::nullopt;  // far beyond any count of entries
    }
    value = value * 10 + static_cast<std::size_t>(text[pos] - '0');
  }
  return value;
}

// The day a date names (DayOf in mym/entry.h), held in place: a completed year of a field's 29
// characters and two numbers of at most 10 digits fit.
class DateKey {
 public:
  DateKey() = default;
  explicit DateKey(std::string_view date) { Append(DayOf(date)); }

  std::string_view view() const { return {text_, size_}; }

 private:
  void Append(std::string_view piece) {
    piece = piece.substr(0, sizeof text_ - size_);
    std::memcpy(text_ + size_, piece.data(), piece.size());
    size_ += piece.size();
  }

  char text_[80] = {};
  std::size_t size_ = 0;
};

// Figures of MYM's at or beyond this magnitude are too large to check. No sum of amounts comes
// near them (an amount is below 10^15, a table holds fewer than 2^32 entries), and below it every
// sum the check makes, of amounts and a few figures, is exact: a figure at or beyond 10^15 keeps
// at most a field's 29 digits, so no sum spans more than about 130 places.
const Decimal& FigureLimit() {
  static const Decimal limit = Decimal::Read("1e100");
  return limit;
}

constexpr std::size_t kNoAccount = static_cast<std::size_t>(-1);
constexpr std::size_t kNoPartner = static_cast<std::size_t>(-1);

// A transfer: a category line naming an account, in some account's register.
// Of 4-byte indexes, its date where the entry holds it: a large register makes millions.
struct Transfer {
  std::uint32_t account = 0;  // whose register holds it
  std::uint32_t entry = 0;
  std::uint32_t category = 0;  // the category line in the entry
  std::uint32_t line = 0;
  std::string_view target;         // the account it names
  std::size_t names = kNoAccount;  // the first account of the list with that name, if any
  std::int64_t amount = 0;  // in hundredths, as written: the entry's amount, or the split line's
  std::size_t partner = kNoPartner;  // the transfer it is paired with; kNoPartner while unpaired
};
static_assert(sizeof(void*) != 8 || sizeof(Transfer) == 56, "a transfer grew");

// What a transfer's other side shows: held by one account, naming another (by its index), on a
// day, for an amount. Its date key points into a day held while the key is.
struct TransferKey {
  std::size_t holder = 0;
  std::size_t names = kNoAccount;
  std::string_view date_key;
  std::int64_t amount = 0;  // in hundredths
  friend bool operator==(const TransferKey&, const TransferKey&) = default;
};

struct TransferKeyHash {
  std::size_t operator()(const TransferKey& key) const {
    std::size_t hash = std::hash<std::string_view>{}(key.date_key);
    for (const std::uint64_t part : {std::uint64_t{key.holder}, std::uint64_t{key.names},
                                     static_cast<std::uint64_t>(key.amount)}) {
      hash ^= part + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    }
    return hash;
  }
};

std::string TransferWords(const Transfer& transfer) {
  const bool from = transfer.amount >= 0;
  return "the transfer of " + FormatMoney(Sum::OfHundredths(transfer.amount)) +
         (from ? " from [" : " to [") + std::string(transfer.target) + "]";
}

class Checker {
 public:
  Checker(const MYM* table, std::uint16_t count, const TableOrigin& origin, Findings* findings)
      : table_(table), count_(count), origin_(origin), findings_(findings) {}

  TableCheck Run() {
    by_name_.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) {
      // The first of a name is the one it names.
      by_name_.emplace(std::string_view(table_[i].Account_Name), i);
    }
    result_.accounts.resize(count_);
    arriving_.resize(count_);
    // As many as the category lines that may name an account at most, so that the array is not
    // copied as it grows, at millions of transfers.
    std::size_t lines = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      for (std::size_t k = 0; k < table_[i].usMYMAcctNum; ++k) {
        const MYMAccount& entry = table_[i].mymaccount[k];
        for (std::size_t c = 0; c < entry.usMYMCatNum; ++c) {
          lines += entry.MYMCat[c].Name[0] == '[' ? 1 : 0;
        }
      }
    }
    transfers_.reserve(lines);
    for (std::size_t i = 0; i < count_; ++i) {
      CheckRegister(i);
    }
    MatchTransfers();
    for (std::size_t i = 0; i < count_; ++i) {
      Conclude(i);
    }
    result_.transfers.reserve(transfers_.size());
    for (const Transfer& transfer : transfers_) {
      result_.transfers.push_back(
          {transfer.account, transfer.entry, transfer.category,
           transfer.names == kNoAccount ? TransferLink::kNone
                                        : static_cast<std::uint32_t>(transfer.names),
           transfer.partner == kNoPartner ? TransferLink::kNone
                                          : static_cast<std::uint32_t>(transfer.partner)});
    }
    return std::move(result_);
  }

 private:
  const TableOrigin::File* RegisterFile(std::size_t account) const {
    return account < origin_.registers.size() ? &origin_.registers[account] : nullptr;
  }

  bool HasRegister(std::size_t account) const {
    const TableOrigin::File* file = RegisterFile(account);
    return table_[account].usMYMAcctNum > 0 || (file != nullptr && !file->name.empty());
  }

  std::size_t EntryLine(std::size_t account, std::size_t entry) const {
    const TableOrigin::File* file = RegisterFile(account);
    return file != nullptr && entry < file->lines.size() ? file->lines[entry] : 0;
  }

  std::size_t AccountLine(std::size_t account) const {
    const RecordLines& lines = origin_.account_list.lines;
    return account < lines.size() ? lines[account] : 0;
  }

  std::string RegisterName(std::size_t account) const {
    const TableOrigin::File* file = RegisterFile(account);
    return file != nullptr ? file->name : std::string();
  }

  // Whether a finding speaks of what a plain QIF file carries (Finding::of_plain_qif).
  enum class Of { kFigures, kPlainQif };

  void AddFinding(std::string file, std::size_t line, std::string what, Of of) {
    if (findings_ != nullptr) {
      findings_->push_back(
          {FindingKind::kCheck, std::move(file), line, std::move(what), of == Of::kPlainQif});
    }
  }
  void AboutEntry(std::size_t account, std::size_t entry, std::string what, Of of = Of::kFigures) {
    AddFinding(RegisterName(account), EntryLine(account, entry), std::move(what), of);
  }
  void AboutAccount(std::size_t account, const std::string& what, Of of = Of::kFigures) {
    AddFinding(origin_.account_list.name, AccountLine(account),
               std::string(table_[account].Account_Name) + ": " + what, of);
  }

  // Records a reason of an account, unless one of its kind is recorded already.
  void Because(std::size_t account, Reason kind, std::string why) {
    std::string& slot = reasons_[account][kind];
    if (slot.empty()) {
      slot = std::move(why);
    }
  }

  // An amount text as the writer writes it (rounded to hundredths), with the given sign. One
  // that cannot be written counts as zero and is told.
  std::int64_t Written(const char* text, AmountSign sign, std::string_view what,
                       std::size_t account, std::size_t entry) {
    const std::optional<std::int64_t> hundredths = Decimal::ReadHundredths(text);
    if (!hundredths) [[unlikely]] {
      TooLarge(text, what, account, entry);
      return 0;
    }
    // Below 10^17, so negating it cannot overflow.
    return sign == AmountSign::kNegated ? -*hundredths : *hundredths;
  }

  // Tells of an amount too large to be written; apart, so that Written stays small.
  [[gnu::noinline]] void TooLarge(const char* text, std::string_view what, std::size_t account,
                                  std::size_t entry) {
    AboutEntry(account, entry,
               "the " + std::string(what) + " " + std::string(text) +
                   " is too large to be written exactly (10^15 or more); the conversion will "
                   "fail");
    Because(account, kTooLarge,
            "the " + std::string(what) + " " + std::string(text) + " on line " +
                std::to_string(EntryLine(account, entry)) + " is too large to be written");
  }

  // A figure of MYM's, as the reader of a report sees it: rounded to hundredths when it can be.
  // None when it is too large to check (10^100 or more), which is told as being about where:
  // "the list's balance", "the balance of this entry".
  std::optional<Sum> Figure(const char* text, std::string_view where, std::size_t account,
                            std::optional<std::size_t> entry) {
    if (const std::optional<std::int64_t> hundredths = Decimal::ReadHundredths(text)) {
      return Sum::OfHundredths(*hundredths);
    }
    const Decimal value = Decimal::Read(text);
    if (value.Abs() < FigureLimit()) {
      return Sum::Of(value);
    }
    const std::string what =
        std::string(where) + " " + std::string(text) + " is too large to check (10^100 or more)";
    if (entry) {
      AboutEntry(account, *entry, what);
      Because(account, kTooLarge, what + " on line " + std::to_string(EntryLine(account, *entry)));
    } else {
      AboutAccount(account, what);
      Because(account, kTooLarge, "MYM's list: " + what);
    }
    return std::nullopt;
  }

  void CheckRegister(std::size_t i) {
    const MYM& mym = table_[i];
    AccountCheck& account = result_.accounts[i];
    account.name = mym.Account_Name;
    account.register_file = RegisterName(i);
    account.entries = mym.usMYMAcctNum;
    account.listed_entries = WholeNumber(mym.Num_Trans);
    std::optional<Sum> balance;
    std::optional<Sum> current_balance;
    at_ = {i, std::nullopt};
    // A figure too large to check is shown, but compared with nothing.
    if (mym.balance[0] != '\0') {
      balance = Figure(mym.balance, "the balance", i, std::nullopt);
      account.balance = balance ? balance->ToDecimal() : Decimal::Read(mym.balance);
    }
    if (mym.Cur_Bal[0] != '\0') {
      current_balance = Figure(mym.Cur_Bal, "the current balance", i, std::nullopt);
      account.current_balance =
          current_balance ? current_balance->ToDecimal() : Decimal::Read(mym.Cur_Bal);
    }
    if (!HasRegister(i)) {
      account.verdict = Verdict::kNoRegister;
      return;
    }

    bool running_told = false;
    Sum payments;
    Sum deposits;
    Sum opening;
    Sum running;
    for (std::size_t k = 0; k < mym.usMYMAcctNum; ++k) {
      at_ = {i, k};
      const MYMAccount& entry = mym.mymaccount[k];
      const bool payment = IsPayment(entry);
      const AmountSign sign = SignOf(entry);
      const std::int64_t amount =
          Written(AmountText(entry).data(), sign, payment ? "payment" : "deposit", i, k);
      if (payment) {
        payments -= amount;
      } else {
        deposits += amount;
      }

      bool stated = entry.sBalance[0] != '\0';
      // The stated balance is read once the check needs it, and only then; one too large to
      // check counts as not stated.
      std::optional<Sum> given;
      if (k == 0 && stated) {
        given = Figure(entry.sBalance, "the balance", i, k);
        stated = given.has_value();
      }
      if (k == 0 && stated) {
        const Sum& first = *given;
        opening = first;
        opening -= amount;
        if (!opening.IsZero()) {
          AboutEntry(i, k,
                     "the register does not start at zero: the first entry's balance " +
                         FormatMoney(first) + " less its amount " +
                         FormatMoney(Sum::OfHundredths(amount)) + " is " + FormatMoney(opening) +
                         ", which the QIF cannot carry; finance programs will start the account "
                         "at zero",
                     Of::kPlainQif);
        }
        running = opening;
      }
      running += amount;
      if (stated && !running_told && !given) {
        given = Figure(entry.sBalance, "the balance", i, k);
      }
      if (given && !running_told) {
        if (*given != running) {
          running_told = true;
          account.running_differs_at = EntryLine(i, k);
          AboutEntry(i, k,
                     "the balance after this entry is " + FormatMoney(running) +
                         " by the amounts; the register says " + FormatMoney(*given));
          Because(i, kRunningBalance,
                  "after the entry on line " + std::to_string(EntryLine(i, k)) +
                      " the amounts give " + FormatMoney(running) + ", the register " +
                      FormatMoney(*given));
        }
      }

      split_amounts_.clear();
      if (entry.usMYMCatNum >= 2) {
        Sum splits;
        split_amounts_.resize(entry.usMYMCatNum);
        for (std::size_t c = 0; c < entry.usMYMCatNum; ++c) {
          split_amounts_[c] = Written(entry.MYMCat[c].Amount, sign, "split amount", i, k);
          splits += split_amounts_[c];
        }
        if (splits != Sum::OfHundredths(amount)) {
          AboutEntry(i, k,
                     "the split amounts add up to " + FormatMoney(splits) +
                         "; the entry's amount is " + FormatMoney(Sum::OfHundredths(amount)));
          Because(i, kSplits,
                  "the splits of the entry on line " + std::to_string(EntryLine(i, k)) +
                      " add up to " + FormatMoney(splits) + ", not " +
                      FormatMoney(Sum::OfHundredths(amount)));
        }
      }
      CollectTransfers(i, k, amount);
    }
    account.payments = payments.ToDecimal();
    account.deposits = deposits.ToDecimal();
    account.opening = opening.ToDecimal();
    account.computed = running.ToDecimal();
    arriving_[i] = running - opening;
    at_ = {i, std::nullopt};

    if (account.listed_entries && *account.listed_entries != account.entries) {
      AboutAccount(i, "the register holds " + std::to_string(account.entries) +
                          (account.entries == 1 ? " entry" : " entries") + "; the list says " +
                          std::to_string(*account.listed_entries));
      Because(i, kEntryCount,
              "MYM's list says " + std::to_string(*account.listed_entries) + " entries");
    }
    if (balance && *balance != running) {
      AboutAccount(i, "the register's entries add up to " + FormatMoney(account.computed) +
                          "; the list's balance is " + FormatMoney(*account.balance));
      Because(i, kListBalance, "MYM's list says " + FormatMoney(*account.balance));
    }
    if (current_balance && *current_balance != running) {
      AboutAccount(i, "the register's entries add up to " + FormatMoney(account.computed) +
                          "; the list's current balance is " +
                          FormatMoney(*account.current_balance));
      Because(i, kCurrentBalance,
              "MYM's current balance is " + FormatMoney(*account.current_balance));
    }
  }

  // The transfers of an entry: its one category, or its split lines (split_amounts_ holds their
  // amounts as written).
  void CollectTransfers(std::size_t i, std::size_t k, std::int64_t amount) {
    const MYMAccount& entry = table_[i].mymaccount[k];
    for (std::size_t c = 0; c < entry.usMYMCatNum; ++c) {
      if (entry.MYMCat[c].Name[0] != '[') {
        continue;  // no transfer, told without measuring the name
      }
      const std::string_view target = TransferTarget(entry.MYMCat[c].Name);
      if (target.empty()) {
        continue;
      }
      Transfer transfer;
      transfer.account = static_cast<std::uint32_t>(i);
      transfer.entry = static_cast<std::uint32_t>(k);
      transfer.category = static_cast<std::uint32_t>(c);
      transfer.line = static_cast<std::uint32_t>(EntryLine(i, k));
      transfer.target = target;
      transfer.names = AccountNamed(target);
      transfer.amount = entry.usMYMCatNum == 1 ? amount : split_amounts_[c];
      transfers_.push_back(transfer);
    }
  }

  // The first account of the list with that name; kNoAccount when none has it.
  std::size_t AccountNamed(std::string_view name) const {
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? kNoAccount : found->second;
  }

  // A transfer's date, as the register holds it.
  const char* DateOf(const Transfer& transfer) const {
    return table_[transfer.account].mymaccount[transfer.entry].sDate;
  }

  // The key under which a transfer waits for its other side.
  static TransferKey Key(std::size_t holder, std::size_t names, std::string_view date_key,
                         std::int64_t amount) {
    return {holder, names, date_key, amount};
  }

  void MatchTransfers() {
    std::unordered_multimap<TransferKey, std::size_t, TransferKeyHash> waiting;
    // Only a transfer naming another account with a register is ever another's other side.
    const auto waits = [&](const Transfer& transfer) {
      return transfer.names != kNoAccount && transfer.names != transfer.account &&
             HasRegister(transfer.names);
    };
    // The days of those that wait, which their keys point into: sized once, never moved.
    std::vector<DateKey> days;
    days.reserve(
        static_cast<std::size_t>(std::count_if(transfers_.begin(), transfers_.end(), waits)));
    waiting.reserve(days.capacity());
    for (std::size_t t = 0; t < transfers_.size(); ++t) {
      const Transfer& transfer = transfers_[t];
      if (waits(transfer)) {
        days.emplace_back(DateOf(transfer));
        waiting.emplace(Key(transfer.account, transfer.names, days.back().view(), transfer.amount),
                        t);
      }
    }
    // By register: its one-sided transfers, told one by one up to kListedOneSided.
    std::vector<std::size_t> one_sided(count_, 0);
    const auto tell = [&](const Transfer& transfer, const auto& words) {
      if (one_sided[transfer.account]++ < kListedOneSided) {
        AboutEntry(transfer.account, transfer.entry, words(), Of::kPlainQif);
      }
    };
    for (std::size_t t = 0; t < transfers_.size(); ++t) {
      Transfer& transfer = transfers_[t];
      if (transfer.partner != kNoPartner) {
        continue;
      }
      at_ = {transfer.account, transfer.entry};
      const std::size_t from = transfer.account;
      const std::string_view from_name = table_[from].Account_Name;
      if (transfer.names == kNoAccount) {
        tell(transfer, [&] {
          return TransferWords(transfer) +
                 " names no account of the list; finance programs will make a new account of "
                 "that name";
        });
        continue;
      }
      const std::size_t to = transfer.names;
      if (to == from) {
        continue;  // an account naming itself: how QIF marks an opening balance
      }
      if (!HasRegister(to)) {
        tell(transfer, [&] {
          return TransferWords(transfer) +
                 ": that account has no register, so finance programs will create its side alone";
        });
        continue;
      }
      const std::int64_t other_amount = -transfer.amount;
      const DateKey day(DateOf(transfer));
      const auto [first, last] =
          waiting.equal_range(Key(to, AccountNamed(from_name), day.view(), other_amount));
      // The first unpaired side in register order, so that twins pair one to one in order.
      std::size_t partner = kNoPartner;
      for (auto it = first; it != last; ++it) {
        if (it->second != t && transfers_[it->second].partner == kNoPartner &&
            it->second < partner) {
          partner = it->second;
        }
      }
      if (partner != kNoPartner) {
        transfer.partner = partner;
        transfers_[partner].partner = t;
        continue;
      }
      tell(transfer, [&] {
        const std::string to_name = table_[to].Account_Name;
        const std::string missing = FormatMoney(Sum::OfHundredths(other_amount));
        std::string what = TransferWords(transfer);
        what.append(" on ").append(DateOf(transfer));
        what.append(" is not in the register of ").append(to_name);
        what.append(" (no ").append(missing).append(" naming [").append(from_name);
        what.append("] that day); finance programs will create that side, and ").append(to_name);
        what.append(" will differ from MYM's balance by ").append(missing);
        return what;
      });
      arriving_[to] += other_amount;
      Because(to, kMissingSide,
              "they add the other side of " + std::string(from_name) + "'s transfer of " +
                  FormatMoney(Sum::OfHundredths(transfer.amount)) + " on " +
                  std::string(DateOf(transfer)) + " (" + Place(RegisterName(from), transfer.line) +
                  "), which this register does not hold");
    }
    for (std::size_t a = 0; a < count_; ++a) {
      if (one_sided[a] > kListedOneSided) {
        AddFinding(RegisterName(a), 0,
                   std::to_string(one_sided[a] - kListedOneSided) +
                       " more one-sided transfers than the " + std::to_string(kListedOneSided) +
                       " told one by one: finance programs will create their other sides",
                   Of::kPlainQif);
      }
    }
  }

  void Conclude(std::size_t i) {
    at_ = {i, std::nullopt};
    AccountCheck& account = result_.accounts[i];
    account.arriving = arriving_[i].ToDecimal();
    if (account.verdict == Verdict::kNoRegister) {
      const bool counted = account.listed_entries && *account.listed_entries > 0;
      if (account.balance && !account.balance->IsZero()) {
        account.reason = (counted ? "its " + std::to_string(*account.listed_entries) +
                                        " entries and its balance of "
                                  : std::string("its balance of ")) +
                         FormatMoney(*account.balance) +
                         " will not arrive (the QIF carries no opening balance for it)";
        AboutAccount(i, "no register: " + account.reason, Of::kPlainQif);
      } else if (counted) {
        account.reason =
            "its " + std::to_string(*account.listed_entries) + " entries will not arrive";
        AboutAccount(i, "no register: " + account.reason, Of::kPlainQif);
      } else {
        account.reason = "nothing to carry";
      }
      return;
    }
    Reasons reasons;
    if (const auto found = reasons_.find(i); found != reasons_.end()) {
      reasons = std::move(found->second);
    }
    if (reasons[kOpening].empty() && reasons[kMissingSide].empty() && !account.opening.IsZero()) {
      reasons[kOpening] = "it starts from " + FormatMoney(account.opening) +
                          ", which the QIF cannot carry: finance programs will show " +
                          FormatMoney(account.arriving);
    }
    if (!reasons[kMissingSide].empty()) {
      reasons[kMissingSide] = "finance programs will show " + FormatMoney(account.arriving) + ": " +
                              reasons[kMissingSide];
    }
    for (std::string& reason : reasons) {
      if (!reason.empty()) {
        account.verdict = Verdict::kDiffers;
        account.reason = std::move(reason);
        return;
      }
    }
  }

  // What the check is at: an account, and one of its entries or the account's own figures.
  struct Position {
    std::size_t account = kNoAccount;
    std::optional<std::size_t> entry;
  };

 public:
  // A failure of the check where it is: "FILE:LINE: cannot check: why", or "cannot check 'FILE':
  // why" when it is at no line.
  std::string Failure(std::string_view why) const {
    std::string file = origin_.account_list.name;
    std::size_t line = 0;
    if (at_.account != kNoAccount && at_.entry) {
      file = RegisterName(at_.account);
      line = EntryLine(at_.account, *at_.entry);
    } else if (at_.account != kNoAccount) {
      line = AccountLine(at_.account);
    }
    if (line != 0) {
      return AtPlace(file, line, "cannot check: " + std::string(why));
    }
    return "cannot check " + Quoted(file) + ": " + std::string(why);
  }

 private:
  const MYM* table_;
  std::uint16_t count_;
  Position at_;
  const TableOrigin& origin_;
  Findings* findings_;
  TableCheck result_;
  std::unordered_map<std::string_view, std::size_t> by_name_;  // into the table's names
  std::unordered_map<std::size_t, Reasons> reasons_;           // of the accounts that have any: few
  std::vector<Transfer> transfers_;
  std::vector<std::int64_t> split_amounts_;  // of the entry being checked, in hundredths
  std::vector<Sum> arriving_;                // by account: what finance programs will show
};

}  // namespace

std::size_t TableCheck::Agreeing() const {
  std::size_t agreeing = 0;
  for (const AccountCheck& account : accounts) {
    agreeing += account.verdict == Verdict::kAgrees ? 1 : 0;
  }
  return agreeing;
}

TableCheck CheckTable(const MYM* table, std::uint16_t count, const TableOrigin& origin,
                      Findings* findings) {
  if (table == nullptr) {
    count = 0;
  }
  return Checker(table, count, origin, findings).Run();
}

Status CheckTable(const MYM* table, std::uint16_t count, const TableOrigin& origin,
                  Findings* findings, TableCheck* check) {
  if (table == nullptr) {
    count = 0;
  }
  Checker checker(table, count, origin, findings);
  const auto failure = [&](std::string_view why) { return Status::Failure(checker.Failure(why)); };
  return StatusOf(
      [&] {
        TableCheck result = checker.Run();
        if (check != nullptr) {
          *check = std::move(result);
        }
        return Status::Success();
      },
      failure);
}

std::string SummaryLine(const AccountCheck& account) {
  if (account.verdict == Verdict::kNoRegister) {
    return account.name + ": no register; " + account.reason;
  }
  std::string line = account.name + ": " + std::to_string(account.entries) +
                     (account.entries == 1 ? " entry" : " entries") + ", balance " +
                     FormatMoney(account.computed);
  if (account.verdict == Verdict::kAgrees) {
    return line + " agrees with MYM";
  }
  return line + "; " + account.reason;
}

std::string FindingLine(const Finding& finding) {
  return AtPlace(finding.file, finding.line, finding.what);
}

}  // namespace pellucor
