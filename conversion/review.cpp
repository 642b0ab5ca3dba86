/*
 * Turns a finished report model into display rows and, separately, an account's register into
 * entries with a recomputed running balance. ReviewOf takes the verdicts, counts and first causes
 * from the model and decides none itself; WhyItDiffers and WhatToDo supply sentences from the same
 * model. EntriesOf bypasses the model and reads the conversion's table directly, so it keeps its
 * own arithmetic, in whole hundredths. Nothing here changes the model or the conversion.
 */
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

}  // namespace

std::string WhyItDiffers(const ReportModel& model, const AccountReport& account) {
  const Cause cause = account.causes.empty() ? Cause::kProgramRule : account.causes.front().cause;
  switch (cause) {
    case Cause::kNoRegister:
      return "its register was not converted";
    case Cause::kOpening:
      return "its register does not start at zero, and the file carries no opening balance";
    case Cause::kMissingSide:
      return "another account's register holds a transfer that its own register does not";
    case Cause::kMymDisagrees:
      return "MYM's own figures for it do not agree with each other";
    case Cause::kCreated:
      return "a transfer names an account that MYM's list does not have";
    case Cause::kEntries:
    case Cause::kProgramRule:
      break;
  }
  return model.target == ReportTarget::kProgram
             ? TargetName(model) + " imports some of its records in its own way"
             : TargetName(model) + " import some of its records in their own way";
}

std::string WhatToDo(const ReportModel& model, const AccountReport& account) {
  // A journal counts as rewritten, so its accounts are never sent to the menu option for MYM's
  // balances.
  const bool rewritten = model.balances_mym || model.target == ReportTarget::kJournal;
  // Tests whether there is an index, not its value: index 0 is a listed account.
  if (!account.account) {
    return rewritten ? "Check it after the import."
                     : "Choose Options > Make MYM's Balances Arrive and export again.";
  }
  const Cause cause = account.causes.empty() ? Cause::kProgramRule : account.causes.front().cause;
  // Comes before the question of rewriting, so contradicting figures get the same advice with or
  // without it.
  if (cause == Cause::kMymDisagrees) {
    return "Look at the account in MYM, correct it there and export it again.";
  }
  if (!rewritten) {
    return cause == Cause::kNoRegister
               ? "Load its register, or choose Options > Make MYM's Balances Arrive, and export "
                 "again."
               : "Choose Options > Make MYM's Balances Arrive and export again.";
  }
  // Only kFigure has a balance to subtract. With 100.00 in MYM and 80.00 shown, the amount to
  // enter is 20.00; the other way round it is negative.
  if (account.shown == Shown::kFigure) {
    return "After the import, enter " + FormatMoney(account.mym_balance - account.balance) +
           " there by hand.";
  }
  return "After the import, check the account there against MYM's balance.";
}

Review ReviewOf(const ReportModel& model) {
  Review review;
  // TargetName gives the lower-case form used inside a sentence; the constant is capitalised to
  // stand alone.
  review.program = model.target == ReportTarget::kFinancePrograms ? std::string(kFinancePrograms)
                                                                  : TargetName(model);
  review.target = model.target;
  review.listed = model.listed;
  review.agreeing = model.Arriving();
  for (const AccountReport& account : model.accounts) {
    AccountReview row;
    row.name = account.name;
    row.created = !account.account;
    // A created account leaves both MYM columns empty, not zero.
    if (account.account) {
      row.mym_balance = FormatMoney(account.mym_balance);
      row.mym_entries = Count(account.mym_entries);
    }
    // Only kFigure fills shown_entries; the other cases put words in the balance column and leave
    // the count empty.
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
        } else if (account.account && *account.account < model.check->accounts.size()) {
          // Finance programs and the journal tools count the register's entries.
          const AccountCheck& checked = model.check->accounts[*account.account];
          // Without a register the count is 0, even where mym_entries holds the list's own count.
          row.shown_entries = Count(checked.verdict != Verdict::kNoRegister ? checked.entries : 0);
        }
        break;
    }
    row.agrees = account.arrives;
    row.fixes = account.fixes.size();
    // The balance alone decides: an account that arrives gets no reason or action, even if it has
    // causes.
    if (!row.agrees) {
      row.reason =
          account.causes.empty() ? WhyItDiffers(model, account) : account.causes.front().text;
      row.action = WhatToDo(model, account);
    }
    review.accounts.push_back(std::move(row));
  }
  return review;
}

std::vector<EntryReview> EntriesOf(const Conversion& conversion, std::size_t index) {
  std::vector<EntryReview> entries;
  // Also covers a released conversion, whose count is 0 and whose accounts() is null.
  if (index >= conversion.count()) {
    return entries;
  }
  const MYM& account = conversion.accounts()[index];
  entries.reserve(account.usMYMAcctNum);
  std::int64_t running = 0;
  bool parted = false;
  // An account without a register may have a null mymaccount; its zero count keeps the loop from
  // touching it.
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
      // An amount of -25.00 with a stated 100.00 starts at 12500; adding -2500 returns to 10000,
      // so the first entry never parts. Without a readable first balance the start stays 0.
      running = stated_value - signed_amount;
    }
    running += signed_amount;
    row.computed = FormatMoney(running);
    // Entries without a readable balance are passed over. The running sum is not reset to the
    // stated one, so a single error shifts later rows too; only the first is marked.
    if (!parted && stated.has_value() && stated_value != running) {
      row.first_difference = true;
      parted = true;
    }
    entries.push_back(std::move(row));
  }
  return entries;
}

}  // namespace pellucor
