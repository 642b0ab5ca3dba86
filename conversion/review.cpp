#include "conversion/review.h"

#include <cstdint>
#include <string_view>

#include "check/importers.h"
#include "money/decimal.h"
#include "mym/entry.h"

namespace pellucor {
namespace {

std::string Count(std::size_t count) {
  return std::to_string(count);
}

// What to do where an account of the list will not arrive as MYM shows it.
std::string ActionFor(const ReportModel& model, const AccountReport& account) {
  if (!account.account) {
    return "check where its entries come from; the report names each";
  }
  const Cause cause = account.causes.empty() ? Cause::kProgramRule : account.causes.front().cause;
  if (cause == Cause::kMymDisagrees) {
    return "correct the account in MYM and export it again";
  }
  if (model.balances_mym || model.target == ReportTarget::kJournal) {
    return "check it after the import against MYM's balance";
  }
  if (cause == Cause::kNoRegister) {
    return account.shown != Shown::kAbsent
               ? "load its register, or enter MYM's balance by hand after the import"
               : "load its register, or create it and enter MYM's balance by hand";
  }
  return "check it first after the import, or choose Options > Make MYM's Balances Arrive";
}

}  // namespace

Review ReviewOf(const ReportModel& model) {
  Review review;
  review.program = model.target == ReportTarget::kFinancePrograms ? std::string(kFinancePrograms)
                                                                  : TargetName(model);
  review.listed = model.listed;
  review.agreeing = model.Arriving();
  for (const AccountReport& account : model.accounts) {
    AccountReview row;
    row.name = account.name;
    row.created = !account.account;
    if (account.account) {
      row.mym_balance = FormatMoney(account.mym_balance);
      row.mym_entries = Count(account.mym_entries);
    }
    switch (account.shown) {
      case Shown::kUnpredicted:
        row.shown_balance = "not predicted";
        break;
      case Shown::kAbsent:
        row.shown_balance = "does not appear";
        break;
      case Shown::kFileRefused:
        row.shown_balance = "refused";
        break;
      case Shown::kVaries:
        row.shown_balance = "by program";
        break;
      case Shown::kFigure:
        row.shown_balance = FormatMoney(account.balance);
        if (account.splits) {
          row.shown_entries = Count(*account.splits);
        } else if (account.account && *account.account < model.check.accounts.size()) {
          // Finance programs and the journal tools count the register's entries.
          const AccountCheck& checked = model.check.accounts[*account.account];
          row.shown_entries = Count(checked.verdict != Verdict::kNoRegister ? checked.entries : 0);
        }
        break;
    }
    row.agrees = account.arrives;
    if (!row.agrees) {
      row.reason = account.causes.empty() ? std::string("it does not arrive with MYM's balance")
                                          : account.causes.front().text;
      row.action = ActionFor(model, account);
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
    row.computed = FormatMoney(running);
    if (!parted && stated.has_value() && stated_value != running) {
      row.first_difference = true;
      parted = true;
    }
    entries.push_back(std::move(row));
  }
  return entries;
}

}  // namespace pellucor
