#include "conversion/review.h"

#include <cstdint>
#include <string_view>

#include "check/importers.h"
#include "conversion/arrival.h"
#include "money/decimal.h"
#include "mym/entry.h"

namespace pellucor {
namespace {

std::string Money(std::int64_t hundredths) {
  return FormatMoney(Decimal::FromHundredths(hundredths));
}

std::string Count(std::size_t count) {
  return std::to_string(count);
}

// What to do where an account of the list will not arrive as MYM shows it.
std::string ActionFor(const AccountCheck& account, bool appears) {
  if (account.verdict == Verdict::kNoRegister) {
    return appears ? "load its register, or enter MYM's balance by hand after the import"
                   : "load its register, or create it and enter MYM's balance by hand";
  }
  return "check it first after the import, or choose Options > Make MYM's Balances Arrive";
}

// The reason without the account's name in front, where the line begins with it.
std::string WithoutName(const std::string& line, const std::string& name) {
  if (line.starts_with(name + ": ")) {
    return line.substr(name.size() + 2);
  }
  return line;
}

}  // namespace

Review ReviewOf(const Conversion& conversion, const ImportPrediction* predicted) {
  const TableCheck& check = conversion.check();
  Review review;
  review.listed = check.accounts.size();
  if (predicted == nullptr) {
    review.program = std::string(kFinancePrograms);
    for (const AccountCheck& account : check.accounts) {
      const MymFigures mym = FiguresOf(account);
      AccountReview row;
      row.name = account.name;
      row.mym_balance = FormatMoney(mym.balance);
      row.mym_entries = Count(mym.entries);
      const bool has_register = account.verdict != Verdict::kNoRegister;
      row.shown_balance = has_register ? FormatMoney(account.arriving) : "0.00";
      row.shown_entries = Count(has_register ? account.entries : 0);
      row.agrees = account.verdict == Verdict::kAgrees;
      if (!row.agrees) {
        row.reason = account.reason;
        row.action = ActionFor(account, true);
      }
      review.agreeing += row.agrees ? 1 : 0;
      review.accounts.push_back(std::move(row));
    }
    return review;
  }
  review.program = std::string(predicted->rules->name);
  const std::vector<ArrivalLine> lines = ArrivalSummaryLines(check, *predicted);
  for (std::size_t a = 0; a < predicted->accounts.size(); ++a) {
    const ArrivingAccount& arriving = predicted->accounts[a];
    AccountReview row;
    row.name = arriving.name;
    row.created = a >= check.accounts.size();
    if (!arriving.predicted) {
      row.shown_balance = "not predicted";
    } else if (!arriving.appears) {
      row.shown_balance = "does not appear";
    } else {
      row.shown_balance = FormatMoney(arriving.balance);
      row.shown_entries = Count(arriving.splits);
    }
    row.agrees = a < lines.size() && lines[a].as_mym;
    if (!row.created) {
      const AccountCheck& account = check.accounts[a];
      const MymFigures mym = FiguresOf(account);
      row.mym_balance = FormatMoney(mym.balance);
      row.mym_entries = Count(mym.entries);
      review.agreeing += row.agrees ? 1 : 0;
      if (!row.agrees) {
        row.action = ActionFor(account, arriving.appears);
      }
    } else {
      row.action = "check where its entries come from; the report names each";
    }
    if (!row.agrees && a < lines.size()) {
      row.reason = WithoutName(lines[a].text, arriving.name);
    }
    review.accounts.push_back(std::move(row));
  }
  return review;
}

std::vector<EntryReview> EntriesOf(const Conversion& conversion, std::size_t index) {
  std::vector<EntryReview> entries;
  if (index >= conversion.count()) {
    return entries;
  }
  const MYM& account = conversion.accounts()[index];
  entries.reserve(account.usMYMAcctNum);
  std::int64_t running = 0;
  bool parted = false;
  for (std::size_t k = 0; k < account.usMYMAcctNum; ++k) {
    const MYMAccount& entry = account.mymaccount[k];
    EntryReview row;
    row.date = entry.sDate;
    row.number = entry.Num;
    row.payee = entry.Payee;
    row.payment = entry.sOut;
    row.deposit = entry.sIn;
    row.mym_balance = entry.sBalance;
    // As the check counts them: an amount too large to be written counts as zero, a balance too
    // large to compare as none.
    const std::int64_t amount = Decimal::ReadHundredths(AmountText(entry)).value_or(0);
    const std::int64_t signed_amount = SignOf(entry) == AmountSign::kNegated ? -amount : amount;
    const bool has_stated = entry.sBalance[0] != '\0';
    const std::optional<std::int64_t> stated =
        has_stated ? Decimal::ReadHundredths(entry.sBalance) : std::optional<std::int64_t>();
    const std::int64_t stated_value = stated.value_or(0);
    // A register that does not start at zero starts from its first balance less its amount.
    if (k == 0 && stated.has_value()) {
      running = stated_value - signed_amount;
    }
    running += signed_amount;
    row.computed = Money(running);
    if (!parted && stated.has_value() && stated_value != running) {
      row.first_difference = true;
      parted = true;
    }
    entries.push_back(std::move(row));
  }
  return entries;
}

}  // namespace pellucor
