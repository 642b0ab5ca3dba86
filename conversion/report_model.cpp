/*
 * Fills the accounts of a report model by setting what will arrive against MYM's figures and
 * noting the causes where the two differ. FillFromCheck, FillFromPrediction and FillFromJournal
 * build the accounts afresh and set listed; AgreeWithPrograms and FillFromJournalPlan correct
 * accounts already there, so they come after a fill. The first listed accounts match the check's
 * by index, and those a prediction adds follow them. The check must be set before a fill, and the
 * predictions before AgreeWithPrograms. Arriving and StrictFailures read the result.
 */
#include "conversion/report_model.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/place.h"
#include "money/decimal.h"

namespace pellucor {
namespace {

// The two overloads let a figure be brought to a Sum whether its source holds a Decimal or a Sum,
// so balances are compared as one type.
Sum Exact(const Decimal& value) {
  return Sum::Of(value);
}

Sum Exact(const Sum& value) {
  return value;
}

std::string Entries(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// The lines may be fewer than the accounts; 0 then stands for a line that is not known.
std::size_t LineOf(const RecordLines& lines, std::size_t index) {
  return index < lines.size() ? lines[index] : 0;
}

// The list's account a: its name, its register and MYM's figures.
AccountReport Listed(const AccountCheck& account, std::size_t a) {
  AccountReport report;
  report.name = account.name;
  report.account = a;
  report.register_file = account.register_file;
  // mym_given turns false for a stated balance that is out of range, not for a missing one:
  // without a balance it stays true, and the figure from FiguresOf is compared.
  const MymFigures mym = FiguresOf(account);
  report.mym_balance = Exact(mym.balance);
  report.mym_entries = mym.entries;
  // A figure of MYM's too large to check is compared with nothing.
  report.mym_given = !(account.balance && !account.balance->InRange());
  return report;
}

// What keeps MYM's own figures of an account from a QIF file, whatever program reads it. After a
// rewrite for MYM's balances only the contradictions of MYM's figures remain: the rest was added.
std::vector<ReportNote> MymCauses(const TableOrigin& origin, const AccountCheck& account,
                                  std::size_t a, bool rewritten) {
  std::vector<ReportNote> causes;
  const std::string& list = origin.account_list.name;
  const std::size_t list_line = LineOf(origin.account_list.lines, a);
  // Without a register this is the one cause there can be. An account with a zero balance and no
  // entries loses nothing, so it gets none.
  if (account.verdict == Verdict::kNoRegister) {
    const MymFigures mym = FiguresOf(account);
    if (!rewritten && (!mym.balance.IsZero() || mym.entries != 0)) {
      causes.push_back({list, list_line,
                        "no register was converted: MYM's balance of " + FormatMoney(mym.balance) +
                            " and its " + Entries(mym.entries) + " are not in the QIF file",
                        Cause::kNoRegister});
    }
    return causes;
  }
  const RecordLines* lines = a < origin.registers.size() ? &origin.registers[a].lines : nullptr;
  if (!rewritten && !account.opening.IsZero()) {
    causes.push_back({account.register_file, lines != nullptr ? LineOf(*lines, 0) : 0,
                      "the register starts from " + FormatMoney(account.opening) +
                          ", which the QIF file does not carry",
                      Cause::kOpening});
  }
  // This can join the opening's cause, and comes after it; the account lines tell the first cause,
  // so the opening is what the user reads there.
  if (account.balance && *account.balance != account.computed) {
    causes.push_back({list, list_line,
                      "MYM's list says " + FormatMoney(*account.balance) +
                          ", its register's entries add up to " + FormatMoney(account.computed) +
                          ": the file carries the register",
                      Cause::kMymDisagrees});
  }
  return causes;
}

// The kind of the check's first disagreement of an account, from its figures.
Cause CheckCause(const AccountCheck& account) {
  // The order of the tests decides when several disagreements hold. With 2,110.57 computed and an
  // opening of 60.00, an arriving 2,050.57 is explained by the opening alone and gives kOpening;
  // an arriving 2,000.00 is not, and gives kMissingSide.
  if (account.verdict == Verdict::kNoRegister) {
    return Cause::kNoRegister;
  }
  if (account.running_differs_at != 0 ||
      (account.balance && *account.balance != account.computed) ||
      (account.current_balance && *account.current_balance != account.computed)) {
    return Cause::kMymDisagrees;
  }
  if (account.arriving != account.computed - account.opening) {
    return Cause::kMissingSide;
  }
  if (!account.opening.IsZero()) {
    return Cause::kOpening;
  }
  return Cause::kEntries;
}

// What was added, rewritten or booked for each account: the rewrite's changes by account, and
// the journal's choices that name it.
void AttachFixes(ReportModel* model) {
  // Both loops go by listed, so it must be set before this is called. A rewrite whose account lies
  // outside the list is passed over.
  for (const BalanceRewrite& rewrite : model->rewrites) {
    if (rewrite.account < model->listed) {
      model->accounts[rewrite.account].fixes.push_back(
          {rewrite.file, rewrite.line, rewrite.action + ": " + rewrite.text});
    }
  }
  if (!model->journal) {
    return;
  }
  for (std::size_t a = 0; a < model->listed; ++a) {
    AccountReport& account = model->accounts[a];
    for (const std::string& choice : model->journal->choices) {
      // A choice is tied to an account by finding the name in its text. FillFromJournalPlan
      // replaces these fixes with the choices the plan records for the account.
      if (choice.find(account.name) != std::string::npos) {
        account.fixes.push_back({"", 0, choice});
      }
    }
  }
}

}  // namespace

// Needs listed to be no larger than the number of accounts, since it bounds the range counted.
std::size_t ReportModel::Arriving() const {
  return static_cast<std::size_t>(
      std::count_if(accounts.begin(), accounts.begin() + static_cast<std::ptrdiff_t>(listed),
                    [](const AccountReport& account) { return account.arrives; }));
}

std::vector<std::string> ReportModel::StrictFailures() const {
  std::vector<std::string> failures;
  // Without a rewrite or a journal's bookings nothing resolves a disagreement of MYM's figures:
  // every finding stands. Otherwise the readers' and the caller's findings stand, and of the
  // check's only what remains in the accounts below.
  const bool resolves = balances_mym || target == ReportTarget::kJournal;
  for (const Finding& finding : *findings) {
    if (!resolves || finding.kind != FindingKind::kCheck) {
      failures.push_back(FindingLine(finding));
    }
  }
  if (resolves) {
    for (const Finding& finding : caller) {
      failures.push_back(FindingLine(finding));
    }
  }
  // Worked out before the loop, which adds to failures itself: tested inside, the first failing
  // account would silence those after it. Without a rewrite or journal, a single finding is enough
  // to leave the accounts out; with one, both are told.
  const bool stands_alone = failures.empty() || resolves;
  // Accounts the import creates are included: FillFromPrediction leaves arrives false for them, so
  // each one is a failure.
  for (const AccountReport& account : accounts) {
    if (account.arrives || !stands_alone) {
      continue;
    }
    const std::string place = account.causes.empty()
                                  ? accounts_file
                                  : Place(account.causes.front().file, account.causes.front().line);
    failures.push_back(place + ": " + account.name + ": " +
                       (account.causes.empty() ? "does not arrive with MYM's balance"
                                               : account.causes.front().text));
  }
  for (const BalanceRewrite& rewrite : rewrites) {
    // The action is recognised by its exact words, so whatever makes the rewrites must keep to
    // this wording.
    if (rewrite.action == "not added") {
      failures.push_back(Place(rewrite.file, rewrite.line) + ": not added: " + rewrite.text);
    }
  }
  return failures;
}

// For kProgram the model's program must be set, as its name is read untested.
std::string TargetName(const ReportModel& model) {
  switch (model.target) {
    case ReportTarget::kFinancePrograms:
      return "finance programs";
    case ReportTarget::kProgram:
      return std::string(model.program->name);
    case ReportTarget::kJournal:
      return model.format == OutputFormat::kBeancount ? "beancount" : "hledger and ledger";
  }
  return "finance programs";
}

void FillFromCheck(const TableOrigin& origin, ReportModel* model, const ImportPrediction* generic) {
  const TableCheck& check = *model->check;
  model->accounts.clear();
  model->accounts.reserve(check.accounts.size());
  for (std::size_t a = 0; a < check.accounts.size(); ++a) {
    const AccountCheck& checked = check.accounts[a];
    AccountReport account = Listed(checked, a);
    account.balance = Exact(checked.arriving);
    // The check's arriving figure is replaced by the generic prediction's for an account without a
    // register, if that prediction was given and reaches this account.
    if (checked.verdict == Verdict::kNoRegister && generic != nullptr &&
        a < generic->accounts.size()) {
      account.balance = Exact(generic->accounts[a].balance);
    }
    // arrives looks at the balance alone while the cause below follows the verdict, so an account
    // can arrive and still carry a cause.
    account.arrives = account.mym_given && account.balance == account.mym_balance;
    if (checked.verdict != Verdict::kAgrees) {
      // The check's first disagreement, placed at the account's line of the list.
      account.causes.push_back({origin.account_list.name, LineOf(origin.account_list.lines, a),
                                checked.reason, CheckCause(checked)});
    }
    model->accounts.push_back(std::move(account));
  }
  model->listed = model->accounts.size();
  AttachFixes(model);
}

void FillFromPrediction(const TableOrigin& origin, const ImportPrediction& prediction,
                        ReportModel* model) {
  const TableCheck& check = *model->check;
  model->accounts.clear();
  model->accounts.reserve(prediction.accounts.size());
  for (std::size_t a = 0; a < prediction.accounts.size(); ++a) {
    const ArrivingAccount& arriving = prediction.accounts[a];
    // The prediction lists the check's accounts first and in their order; an index past them is an
    // account the import creates, which has no MYM figures and cannot arrive.
    const bool listed = a < check.accounts.size();
    AccountReport account;
    if (listed) {
      account = Listed(check.accounts[a], a);
    } else {
      account.name = arriving.name;
    }
    // predicted is tested first, so an account nothing is known about is not reported as absent.
    account.shown = !arriving.predicted ? Shown::kUnpredicted
                    : !arriving.appears ? Shown::kAbsent
                                        : Shown::kFigure;
    account.balance = Exact(arriving.balance);
    if (account.shown == Shown::kFigure) {
      account.splits = arriving.splits;
    }
    account.arrives = listed && account.mym_given && account.shown == Shown::kFigure &&
                      account.balance == account.mym_balance;
    if (!account.arrives) {
      if (listed) {
        // MYM's own causes go before the program's, which makes them the ones told where a single
        // cause is shown.
        account.causes = MymCauses(origin, check.accounts[a], a, model->balances_mym);
      }
      for (const ArrivalCause& cause : CausesOf(prediction, a)) {
        account.causes.push_back(
            {cause.file, cause.line, cause.text, listed ? Cause::kProgramRule : Cause::kCreated});
      }
      // A created account thus has at least one cause. A listed one may be left without, and
      // StrictFailures has words of its own for that.
      if (!listed && account.causes.empty()) {
        account.causes.push_back({origin.account_list.name, 0,
                                  "no account of MYM's list has this name", Cause::kCreated});
      }
    }
    model->accounts.push_back(std::move(account));
  }
  // A prediction shorter than the check leaves the remaining accounts without a report, and listed
  // must not count them.
  model->listed = std::min(prediction.accounts.size(), check.accounts.size());
  AttachFixes(model);
}

void AgreeWithPrograms(ReportModel* model) {
  if (model->predictions->empty()) {
    return;
  }
  for (std::size_t a = 0; a < model->listed; ++a) {
    AccountReport& account = model->accounts[a];
    bool unpredicted = false;
    bool all_absent = true;
    bool any_absent = false;
    std::optional<Sum> figure;
    bool same = true;
    for (const ImportPrediction& prediction : *model->predictions) {
      // One program without a prediction for the account is enough to make the whole unpredicted,
      // whatever the others show.
      if (a >= prediction.accounts.size() || !prediction.accounts[a].predicted) {
        unpredicted = true;
        continue;
      }
      const ArrivingAccount& arriving = prediction.accounts[a];
      all_absent = all_absent && !arriving.appears;
      any_absent = any_absent || !arriving.appears;
      if (arriving.appears) {
        // figure holds the last balance shown, and same stays false once two differ: 100.00,
        // 100.00 and 90.00 end as kVaries.
        same = same && (!figure || *figure == arriving.balance);
        figure = arriving.balance;
      }
    }
    const Shown before = account.shown;
    const Sum before_balance = account.balance;
    // unpredicted has to be tested before all_absent, which starts true and stays so when no
    // program predicts the account. In the last branch some program has shown the account, so
    // figure holds a value.
    if (unpredicted) {
      account.shown = Shown::kUnpredicted;
    } else if (all_absent) {
      account.shown = Shown::kAbsent;
    } else if (any_absent || !same) {
      account.shown = Shown::kVaries;
    } else {
      account.shown = Shown::kFigure;
      account.balance = *figure;
    }
    if (account.shown != Shown::kFigure) {
      account.splits.reset();
    }
    account.arrives = account.mym_given && account.shown == Shown::kFigure &&
                      account.balance == account.mym_balance;
    // Causes that were given for the same state and the same figure still explain it, and are kept
    // as they are.
    if (account.arrives ||
        (before == account.shown && before_balance == account.balance && !account.causes.empty())) {
      continue;
    }
    // The figure the causes gave is not what the programs show: of them only those stay that hold
    // whatever a program makes of the file, and the programs' own causes join them, each once.
    std::erase_if(account.causes, [](const ReportNote& note) {
      return note.cause != Cause::kNoRegister && note.cause != Cause::kMymDisagrees;
    });
    // The programs' own causes of what they show, each once.
    std::unordered_set<std::string_view> known;
    for (const ReportNote& note : account.causes) {
      known.insert(note.text);
    }
    // known holds views into the texts of account.causes. Adding to that vector inside the loop
    // could move the strings and leave the views dangling, so new causes are gathered apart and
    // joined at the end.
    std::vector<ReportNote> own;
    for (const ImportPrediction& prediction : *model->predictions) {
      for (const ArrivalCause& cause : CausesOf(prediction, a)) {
        if (known.insert(cause.text).second) {
          own.push_back({cause.file, cause.line, cause.text, Cause::kProgramRule});
        }
      }
    }
    std::move(own.begin(), own.end(), std::back_inserter(account.causes));
  }
}

void FillFromJournalPlan(const JournalPlan& plan, ReportModel* model) {
  std::vector<std::uint32_t> order = plan.order;
  // Balances are run up by day, so a balance asserted on a day is tested against what was booked
  // up to then. The stable sort keeps the plan's order within a day.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return plan.transactions[a].day < plan.transactions[b].day;
  });
  std::vector<Sum> balances(plan.accounts.size());
  std::optional<std::uint32_t> refused;  // the journal account whose assertion fails first
  for (const std::uint32_t t : order) {
    for (const JournalPlan::Posting& posting : plan.PostingsOf(plan.transactions[t])) {
      balances[posting.account] += posting.amount;
      // The amount has been added before the test, so the asserted balance includes its own
      // posting: from 100.00, a posting of -30.00 agrees with an asserted 70.00, while 75.00 is
      // refused.
      if (posting.asserted && !refused &&
          !(balances[posting.account] == Sum::OfHundredths(plan.AssertedBalance(posting)))) {
        refused = posting.account;
      }
    }
  }
  // The plan's accounts must begin with the listed ones in their order, as all three are read by
  // the same index. Listed accounts past the shortest of them keep what the earlier fill gave.
  const std::size_t listed = std::min({model->listed, plan.bookings.size(), balances.size()});
  for (std::size_t a = 0; a < listed; ++a) {
    AccountReport& account = model->accounts[a];
    account.balance = balances[a];
    // With no refusal, refused is empty and equals no index. Since it holds the first failure
    // alone, at most one account is marked as refused.
    account.shown = refused == a ? Shown::kFileRefused : Shown::kFigure;
    account.arrives = account.mym_given && account.shown == Shown::kFigure &&
                      account.balance == account.mym_balance;
    if (account.shown == Shown::kFigure) {
      // A refusal the check foresaw that the journal does not make (it books what differs).
      std::erase_if(account.causes,
                    [](const ReportNote& note) { return note.cause == Cause::kMymDisagrees; });
    }
    if (account.arrives) {
      account.causes.clear();
    } else if (account.causes.empty()) {
      account.causes.push_back({model->accounts_file, 0,
                                account.shown == Shown::kFileRefused
                                    ? "one of MYM's balances for it is not what its amounts give"
                                    : "the journal's bookings do not give MYM's balance",
                                Cause::kMymDisagrees});
    }
    account.fixes.clear();
    for (const std::size_t choice : plan.bookings[a].choices) {
      // A choice number outside the plan's choices is passed over.
      if (choice < plan.choices.size()) {
        account.fixes.push_back({"", 0, plan.choices[choice]});
      }
    }
  }
}

// Foresees the journal from the check alone, before a plan is at hand; FillFromJournalPlan then
// puts the plan's own balances in place of these.
void FillFromJournal(const TableOrigin& origin, ReportModel* model) {
  const TableCheck& check = *model->check;
  const std::string tool = TargetName(*model);
  model->accounts.clear();
  model->accounts.reserve(check.accounts.size());
  for (std::size_t a = 0; a < check.accounts.size(); ++a) {
    const AccountCheck& checked = check.accounts[a];
    AccountReport account = Listed(checked, a);
    const std::size_t list_line = LineOf(origin.account_list.lines, a);
    if (checked.verdict == Verdict::kNoRegister) {
      // Booked as an opening balance with the transfers the registers make to it: the list's
      // balance; without one, those transfers alone.
      account.balance = checked.balance ? Exact(*checked.balance) : Exact(checked.arriving);
    } else {
      // The register's opening and amounts; one-sided transfers go to a suspense account.
      account.balance = Exact(checked.computed);
      // A running balance that fails is told in preference to the list's balance; the two are
      // alternatives, so a refused account gets one cause.
      if (checked.running_differs_at != 0) {
        account.shown = Shown::kFileRefused;
        account.causes.push_back(
            {checked.register_file, checked.running_differs_at,
             "MYM's running balance after this entry is not what the amounts give: " + tool +
                 (model->format == OutputFormat::kBeancount ? " stops" : " stop") +
                 " at its assertion",
             Cause::kMymDisagrees});
      } else if (checked.balance && *checked.balance != checked.computed) {
        account.shown = Shown::kFileRefused;
        account.causes.push_back(
            {origin.account_list.name, list_line,
             "MYM's list says " + FormatMoney(*checked.balance) +
                 ", its register's entries add up to " + FormatMoney(checked.computed) + ": " +
                 tool + (model->format == OutputFormat::kBeancount ? " stops" : " stop") +
                 " at the list's balance",
             Cause::kMymDisagrees});
      }
    }
    account.arrives = account.mym_given && account.shown == Shown::kFigure &&
                      account.balance == account.mym_balance;
    // Reached when nothing refuses the file and the figure is still not MYM's, so that an account
    // that does not arrive has a cause to show.
    if (!account.arrives && account.causes.empty()) {
      account.causes.push_back({origin.account_list.name, list_line,
                                "MYM's list gives no balance; the journal carries the register's "
                                "entries",
                                Cause::kMymDisagrees});
    }
    model->accounts.push_back(std::move(account));
  }
  model->listed = model->accounts.size();
  AttachFixes(model);
}

}  // namespace pellucor
