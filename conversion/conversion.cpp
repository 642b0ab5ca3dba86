#include "conversion/conversion.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "conversion/arrival.h"
#include "conversion/report.h"
#include "journal/journal.h"
#include "mym/register_copy.h"
#include "mym/unload.h"
#include "qif/qif.h"

namespace pellucor {
namespace {

JournalOptions JournalFor(OutputFormat format, const TextConverter* converter) {
  return {format == OutputFormat::kBeancount ? JournalFormat::kBeancount : JournalFormat::kLedger,
          converter};
}

JournalOptions JournalFor(const OutputOptions& options) {
  return JournalFor(options.format, options.converter);
}

// A copy of the table with every register and category line, in blocks of AllocBlock, so that
// FreeMYMData releases it. Throws std::bad_alloc when the memory runs out, keeping nothing.
MYM* CopyTable(const MYM* table, std::uint16_t count) {
  if (table == nullptr) {
    return nullptr;
  }
  auto* copy = static_cast<MYM*>(AllocBlock(count * sizeof(MYM)));
  try {
    // Each array is hung into the copy as soon as it exists (blocks come zero-filled), so that
    // FreeMYMData releases a copy left half made.
    for (std::size_t a = 0; a < count; ++a) {
      const MYM& account = table[a];
      copy[a] = account;
      copy[a].mymaccount = nullptr;
      copy[a].usMYMAcctNum = 0;
      if (account.mymaccount == nullptr) {
        continue;
      }
      copy[a].mymaccount = CopyRegister(account.mymaccount, account.usMYMAcctNum);
      copy[a].usMYMAcctNum = account.usMYMAcctNum;
    }
  } catch (...) {
    FreeMYMData(copy, count);
    throw;
  }
  return copy;
}

// Whether a category line of the table may name an account without a register: only such a line
// ("[Name]") gives that account a balance in finance programs, which create its side. Without
// one, such an account arrives with nothing, as the check has it. Names are compared without
// regard to case or the closing bracket, so that every line the prediction takes is found.
bool NamesAnAccountWithoutRegister(const MYM* table, std::uint16_t count, const TableCheck& check) {
  const auto folded = [](std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
  };
  std::unordered_set<std::string> without_register;
  for (std::size_t a = 0; a < count && a < check.accounts.size(); ++a) {
    if (check.accounts[a].verdict == Verdict::kNoRegister) {
      without_register.insert(folded(table[a].Account_Name));
    }
  }
  if (without_register.empty()) {
    return false;
  }
  for (std::size_t a = 0; a < count; ++a) {
    for (std::size_t k = 0; k < table[a].usMYMAcctNum; ++k) {
      const MYMAccount& entry = table[a].mymaccount[k];
      for (std::size_t c = 0; c < entry.usMYMCatNum; ++c) {
        const char* const category = entry.MYMCat[c].Name;
        if (category[0] != '[') {
          continue;  // no account named, told without measuring the category
        }
        std::string_view name = category + 1;
        if (!name.empty() && name.back() == ']') {
          name.remove_suffix(1);
        }
        if (without_register.contains(folded(name))) {
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace

Conversion::~Conversion() {
  Release();
}

void Conversion::Release() {
  ForgetRewrite();
  FreeMYMData(accounts_, count_);
  accounts_ = nullptr;
  count_ = 0;
  origin_ = {};
  inputs_.clear();
  shown_.clear();
  reading_.clear();
  findings_ = NoFindings();
  check_ = std::make_shared<const TableCheck>();
  checked_ = false;
  kept_predictions_.clear();
  predictions_ = NoPredictions();
  journal_plan_.reset();
  journal_plan_check_.reset();
  choice_ = {};
  caller_.clear();
}

void Conversion::ForgetRewrite() {
  FreeMYMData(rewritten_, count_);
  rewritten_ = nullptr;
  rewritten_origin_ = {};
  rewrites_.clear();
  rewrite_in_use_ = false;
  std::erase_if(kept_predictions_, [](const KeptPrediction& kept) { return kept.rewritten; });
  journal_plan_.reset();
  journal_plan_check_.reset();
}

const std::vector<BalanceRewrite>& Conversion::rewrites() const {
  static const std::vector<BalanceRewrite> kNone;
  return Rewritten() ? rewrites_ : kNone;
}

Status Conversion::LoadAccountList(const std::string& path, std::string shown, Findings* reading) {
  if (shown.empty()) {
    shown = path;
  }
  // The new table is read into locals, and the members change only once the reader has succeeded.
  MYM* table = nullptr;
  std::uint16_t count = 0;
  RecordLines lines;
  Findings found;
  if (Status status = pellucor::LoadAccountList(path.c_str(), &table, &count,
                                                {.lines = &lines, .findings = &found});
      !status) {
    return status;
  }
  Release();  // a table loaded before is replaced, not kept alive
  accounts_ = table;
  count_ = count;
  origin_.account_list = {shown, std::move(lines)};
  // One slot per account, so that LoadRegister can use any index below count_.
  origin_.registers.resize(count);
  inputs_.push_back(path);
  shown_.push_back(shown);
  Found(shown, std::move(found), reading);
  return Status::Success();
}

Status Conversion::LoadRegister(std::size_t index, const std::string& path, std::string shown,
                                Findings* reading) {
  // With no table loaded count_ is 0, so this turns away every index before accounts_[index] is
  // formed.
  if (index >= count_) {
    return Status::Failure("There is no account " + std::to_string(index) +
                           " in the account table.");
  }
  if (shown.empty()) {
    shown = path;
  }
  RecordLines lines;
  Findings found;
  if (Status status = pellucor::LoadRegister(path.c_str(), &accounts_[index],
                                             {.lines = &lines, .findings = &found});
      !status) {
    return status;
  }
  TableOrigin::File& file = origin_.registers[index];
  // What was noticed in the register this one replaces no longer holds.
  if (!file.name.empty()) {
    // Matches by the name that Found stamps on each finding. It has to run before Found adds the
    // new ones: a register loaded again under the same name would otherwise lose its fresh
    // findings as well.
    std::erase_if(reading_, [&](const Finding& finding) { return finding.file == file.name; });
  }
  file = {shown, std::move(lines)};
  inputs_.push_back(path);
  shown_.push_back(shown);
  Found(shown, std::move(found), reading);
  return Status::Success();
}

bool Conversion::RemoveRegister(std::size_t index) {
  if (index >= count_ || origin_.registers[index].name.empty()) {
    return false;
  }
  TableOrigin::File& file = origin_.registers[index];
  std::erase_if(reading_, [&](const Finding& finding) { return finding.file == file.name; });
  // Findings follow the files in the order their records are loaded, as in a run without this
  // register; the file stays an input all the same: no output may replace it.
  if (const auto last = std::find(shown_.rbegin(), shown_.rend(), file.name);
      last != shown_.rend()) {
    shown_.erase(std::next(last).base());
  }
  file = {};
  UnloadRegister(&accounts_[index]);
  predictions_ = NoPredictions();
  Changed();
  return true;
}

void Conversion::AddFinding(Finding finding) {
  caller_.push_back(finding);
  reading_.push_back(std::move(finding));
  Changed();
}

void Conversion::Found(const std::string& shown, Findings found, Findings* reading) {
  for (Finding& finding : found) {
    finding.file = shown;
  }
  if (reading != nullptr) {
    reading_.insert(reading_.end(), found.begin(), found.end());
    *reading = std::move(found);
  } else {
    reading_.insert(reading_.end(), std::make_move_iterator(found.begin()),
                    std::make_move_iterator(found.end()));
  }
  Changed();
}

void Conversion::Changed() {
  Findings findings = reading_;
  SortInFileOrder(shown_, &findings);
  findings_ = std::make_shared<const Findings>(std::move(findings));
  check_ = std::make_shared<const TableCheck>();
  checked_ = false;
  ForgetRewrite();
  kept_predictions_.clear();
}

Status Conversion::Check() {
  rewrite_in_use_ = false;
  if (checked_) {
    return Status::Success();  // nothing changed since
  }
  // The findings before the check are those of reading_: they make room for the new list (a
  // large file's findings may be as large as the file).
  findings_ = NoFindings();
  Findings findings = reading_;
  TableCheck check;
  if (Status status = CheckTable(accounts_, count_, origin_, &findings, &check); !status) {
    findings = reading_;
    SortInFileOrder(shown_, &findings);
    findings_ = std::make_shared<const Findings>(std::move(findings));
    return status;
  }
  SortInFileOrder(shown_, &findings);
  findings_ = std::make_shared<const Findings>(std::move(findings));
  check_ = std::make_shared<const TableCheck>(std::move(check));
  checked_ = true;
  return Status::Success();
}

Status Conversion::MakeBalancesArrive(const ImporterRules& rules) {
  if (!checked_) {
    if (Status status = Check(); !status) {
      return status;
    }
  }
  if (rewritten_ != nullptr && rewritten_for_ == rules) {
    rewrite_in_use_ = true;  // the same rewrite of the same table
    return Status::Success();
  }
  ForgetRewrite();
  std::vector<BalanceRewrite> rewrites;
  try {
    rewritten_ = CopyTable(accounts_, count_);
    rewritten_origin_ = origin_;
  } catch (const std::bad_alloc&) {
    ForgetRewrite();
    return Status::Failure("not enough memory for a copy of the account table to rewrite");
  }
  if (Status status =
          RewriteForBalances(rewritten_, count_, &rewritten_origin_, *check_, rules, &rewrites);
      !status) {
    ForgetRewrite();  // only partly changed: nothing of it may be written
    return status;
  }
  rewrites_ = std::move(rewrites);
  rewritten_for_ = rules;
  rewrite_in_use_ = true;
  return Status::Success();
}

Status Conversion::Prepare(const RunChoice& choice) {
  choice_ = choice;
  if (Status status = Check(); !status) {
    return status;
  }
  const bool journal = FormatOf(choice.format).journal;
  if (choice.balances_mym && !journal) {
    if (Status status = MakeBalancesArrive(choice.program != nullptr ? *choice.program
                                                                     : RulesFor(Program::kGeneric));
        !status) {
      return status;
    }
  }
  if (journal) {
    predictions_ = NoPredictions();  // no QIF file is written: no program imports one
    const JournalOptions options = JournalFor(choice.format, choice.converter);
    if (KeptPlan(options) == nullptr) {
      journal_plan_.reset();  // its memory free before the next is made
      auto plan = std::make_shared<JournalPlan>();
      // A plan that cannot be made is not kept: the model and the writer tell why.
      if (MakeJournalPlan(Written(), count_, *check_, WrittenOrigin(), options, plan.get()).ok) {
        journal_plan_ = std::move(plan);
        journal_plan_check_ = check_;
      }
    }
  } else {
    journal_plan_.reset();  // no journal is written: its memory is not held
    journal_plan_check_.reset();
    Predict(choice.program);
  }
  return Status::Success();
}

ReportModel Conversion::Model() const {
  ReportModel model;
  model.accounts_file = origin_.account_list.name;
  model.format = choice_.format;
  model.findings = findings_;
  model.caller = caller_;
  model.check = check_;
  model.predictions = predictions_;
  model.rewrites = rewrites();
  model.balances_mym = Rewritten();
  if (model.balances_mym || FormatOf(choice_.format).journal) {
    // The check's words on what a plain QIF file would carry do not describe this file: its
    // accounts below say what arrives, and the rewrite's or the journal's notes what was booked.
    Findings findings;
    std::copy_if(findings_->begin(), findings_->end(), std::back_inserter(findings),
                 [](const Finding& finding) { return !finding.of_plain_qif; });
    model.findings = std::make_shared<const Findings>(std::move(findings));
  }
  const ImporterRules* program = choice_.program;
  if (FormatOf(choice_.format).journal) {
    model.target = ReportTarget::kJournal;
    const JournalOptions options = JournalFor(choice_.format, choice_.converter);
    const JournalPlan* plan = KeptPlan(options);
    JournalPlan made;
    if (plan == nullptr &&
        MakeJournalPlan(Written(), count_, *check_, WrittenOrigin(), options, &made).ok) {
      plan = &made;
    }
    if (plan != nullptr) {
      model.journal = NotesOf(*plan);
    }
    FillFromJournal(origin_, &model);
    if (plan != nullptr) {
      FillFromJournalPlan(*plan, &model);
    }
    return model;
  }
  if (program == nullptr || program->program == Program::kGeneric) {
    model.target = ReportTarget::kFinancePrograms;
    model.program = &RulesFor(Program::kGeneric);
    if (!model.balances_mym) {
      // The check's figures are those of the file as loaded; an account without a register gets
      // the generic prediction's exact balance, when a category line gives it one.
      if (NamesAnAccountWithoutRegister(Written(), count_, *check_)) {
        const ImportPrediction generic =
            PredictImport(Written(), count_, WrittenOrigin(), *model.program, SidesKept::kNone);
        FillFromCheck(origin_, &model, &generic);
      } else {
        FillFromCheck(origin_, &model, nullptr);
      }
    } else {
      FillFromPrediction(
          WrittenOrigin(),
          PredictImport(Written(), count_, WrittenOrigin(), *model.program, SidesKept::kNone),
          &model);
    }
    AgreeWithPrograms(&model);
    return model;
  }
  model.target = ReportTarget::kProgram;
  model.program = program;
  FillFromPrediction(
      WrittenOrigin(),
      !predictions_->empty() && predictions_->front().rules == program
          ? predictions_->front()
          : PredictImport(Written(), count_, WrittenOrigin(), *program, SidesKept::kNone),
      &model);
  return model;
}

void Conversion::Predict(const ImporterRules* for_program) {
  choice_.program = for_program;
  std::optional<ImporterRules> program;
  if (for_program != nullptr) {
    program = *for_program;
  }
  const auto kept = std::find_if(
      kept_predictions_.begin(), kept_predictions_.end(), [&](const KeptPrediction& prediction) {
        return prediction.for_program == program && prediction.rewritten == Rewritten();
      });
  if (kept != kept_predictions_.end()) {
    if (for_program != nullptr && std::any_of(kept->predictions->begin(), kept->predictions->end(),
                                              [&](const ImportPrediction& prediction) {
                                                return prediction.rules != for_program;
                                              })) {
      // The rules as given now, equal to those given then.
      auto renamed = std::make_shared<std::vector<ImportPrediction>>(*kept->predictions);
      for (ImportPrediction& prediction : *renamed) {
        prediction.rules = for_program;
      }
      kept->predictions = std::move(renamed);
    }
    predictions_ = kept->predictions;
    return;
  }
  predictions_ = std::make_shared<const std::vector<ImportPrediction>>(PredictImports(
      Written(), count_, WrittenOrigin(), ReportedPrograms(for_program), SidesKept::kNone));
  kept_predictions_.push_back({program, Rewritten(), predictions_});
}

std::shared_ptr<const Findings> Conversion::NoFindings() {
  static const auto none = std::make_shared<const Findings>();
  return none;
}

std::shared_ptr<const std::vector<ImportPrediction>> Conversion::NoPredictions() {
  static const auto none = std::make_shared<const std::vector<ImportPrediction>>();
  return none;
}

std::string Conversion::Report(const ReportOptions& options) const {
  std::string text;
  WriteReport(Model(), options, [&text](std::string_view piece) { text += piece; });
  return text;
}

void Conversion::WriteReport(const ReportModel& model, const ReportOptions& options,
                             const std::function<void(std::string_view)>& out) {
  if (options.json) {
    WriteReportJson(model, options.converter, out);
  } else if (options.wrap == 0) {
    WriteReportText(model, options.converter, out);
  } else {
    // Each piece ends with a line end: its lines are wrapped as the whole text's would be.
    WriteReportText(model, options.converter,
                    [&](std::string_view piece) { out(WrappedLines(piece, options.wrap)); });
  }
}

Status Conversion::WriteReportFile(const std::string& path, const ReportOptions& options,
                                   FileOps* file_ops, std::vector<std::string>* notes) const {
  return WriteReportFile(Model(), path, options, file_ops, notes);
}

Status Conversion::WriteReportFile(const ReportModel& model, const std::string& path,
                                   const ReportOptions& options, FileOps* file_ops,
                                   std::vector<std::string>* notes) const {
  const WriteOptions write = {.file_ops = file_ops, .inputs = inputs_, .notes = notes};
  return WriteFileSafely(path, write, [&](LineSink& sink) {
    WriteReport(model, options, [&sink](std::string_view piece) { sink.WriteLine(piece); });
  });
}

Status Conversion::Write(LineSink& sink, const OutputOptions& options) {
  if (options.format == OutputFormat::kQif) {
    WriteQIF(sink, Written(), count_);
    return sink.status();
  }
  // The journal books transfers as the check pairs them.
  if (!checked_) {
    if (Status status = Check(); !status) {
      return status;
    }
  }
  if (const JournalPlan* plan = KeptPlan(JournalFor(options))) {
    return WriteJournal(sink, *plan);
  }
  return WriteJournal(sink, Written(), count_, *check_, WrittenOrigin(), JournalFor(options));
}

const JournalPlan* Conversion::KeptPlan(const JournalOptions& options) const {
  const JournalPlan* plan = journal_plan_.get();
  if (plan == nullptr || journal_plan_check_ != check_ || plan->table != Written() ||
      plan->origin != &WrittenOrigin() || plan->format != options.format ||
      plan->converter != options.converter) {
    return nullptr;
  }
  return plan;
}

Status Conversion::WriteFile(const std::string& path, const OutputOptions& options,
                             FileOps* file_ops, std::vector<std::string>* notes) {
  if (options.format == OutputFormat::kQif) {
    Status status;
    if (ExportQIF(path.c_str(), Written(), count_, &status,
                  {.file_ops = file_ops,
                   .converter = options.converter,
                   .inputs = inputs_,
                   .notes = notes}) == 0) {
      return Status::Success();
    }
    return status;
  }
  if (!checked_) {
    if (Status status = Check(); !status) {
      return status;
    }
  }
  // The journal converts its texts itself: the file is written as it is given.
  if (const JournalPlan* plan = KeptPlan(JournalFor(options))) {
    return ExportJournal(path, *plan, {.file_ops = file_ops, .inputs = inputs_, .notes = notes});
  }
  return ExportJournal(path, Written(), count_, *check_, WrittenOrigin(), JournalFor(options),
                       {.file_ops = file_ops, .inputs = inputs_, .notes = notes});
}

}  // namespace pellucor
