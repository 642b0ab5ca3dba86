#include "check/balances.h"

#include <algorithm>
#include <cstring>
#include <optional>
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
  const std::size_t size = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), size);
  field[size] = '\0';
}

// The day of a date as a comparable key: year, month, day; none for a date not of three pieces.
std::optional<std::tuple<long long, long long, long long>> DayKey(std::string_view date) {
  const std::optional<DateParts> parts = SplitDate(date);
  if (!parts) {
    return std::nullopt;
  }
  const auto number = [](std::string_view text) {
    long long value = 0;
    for (const char c : text) {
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
      if (had_register[i]) {
        at_ = i;
        WriteInvestmentAsBank(i);
        OpenRegister(i);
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
    return std::move(rewrites_);
  }

  // Where the rewrite is, for a failure to name: the register it changes, or the account list.
  std::string Where() const {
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
    if (!ReadBackAsItself(i)) {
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

  // How an opening record of the account names it, for the report.
  std::string OpeningWords(std::size_t i) const {
    if (ReadBackAsItself(i)) {
      return "(\"Opening Balance\", [" + Name(i) + "])";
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

  void Insert(std::size_t i, std::size_t at, const MYMAccount& entry) {
    MYM& mym = table_[i];
    auto* entries =
        static_cast<MYMAccount*>(AllocBlock((mym.usMYMAcctNum + 1U) * sizeof(MYMAccount)));
    if (mym.mymaccount != nullptr) {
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

  void WriteInvestmentAsBank(std::size_t i) {
    MYM& mym = table_[i];
    if (!rules_.drops_investment_records || mym.usMYMAcctNum == 0 ||
        AccountKindOf(mym.Type) != AccountKind::kRetirement) {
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
    if (table_[i].usMYMAcctNum >= kMaxEntries || (ReadBackAsItself(i) && !Nameable(i))) {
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
      const std::string why = target.account ? "is a transfer that the register of " + target.name +
                                                   " does not hold: " + std::string(rules_.name) +
                                                   " would create a side there that MYM lacks"
                                             : "names no account of the list (it is read as " +
                                                   target.name + "): " + std::string(rules_.name) +
                                                   " would create an account that MYM lacks";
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
    if ((ReadBackAsItself(i) && !Nameable(i)) || !arriving.predicted) {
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
  std::size_t at_ = kList;  // the account whose register is being changed, or kList
};

}  // namespace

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
  Rewriter rewriter(table, count, origin, check, rules);
  const auto failure = [&](std::string_view why) {
    return Status::Failure("cannot rewrite " + rewriter.Where() +
                           " for its balances: " + std::string(why));
  };
  return StatusOf(
      [&] {
        std::vector<BalanceRewrite> made = rewriter.Run();
        if (rewrites != nullptr) {
          *rewrites = std::move(made);
        }
        return Status::Success();
      },
      failure);
}

}  // namespace pellucor
