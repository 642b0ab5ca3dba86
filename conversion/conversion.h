// conversion: one conversion of an MYM export, as both fronts drive it. A Conversion owns the
// account table with the file each record came from, every file read, the findings of the
// readers and of the check, and offers the steps in their one order: load, check, (make MYM's
// balances arrive), report, write. Knows nothing of a window or a command line: the command line
// and the window are dispatch over it, and show its Status and texts in their own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/findings.h"
#include "base/status.h"
#include "check/balances.h"
#include "check/check.h"
#include "check/importers.h"
#include "conversion/formats.h"
#include "conversion/report_model.h"
#include "io/line_sink.h"
#include "io/safe_file.h"
#include "journal/plan.h"
#include "mym/mym.h"

namespace pellucor {

// How the output is written.
struct OutputOptions {
  OutputFormat format = OutputFormat::kQif;
  const TextConverter* converter = nullptr;  // null: record texts byte for byte (QIF)
};

// How the report is written.
struct ReportOptions {
  bool json = false;                         // the JSON form instead of the text
  const TextConverter* converter = nullptr;  // record texts shown in UTF-8 when given
  // The text report's lines wrapped at this many columns (WrappedLines); 0: as long as they are.
  std::size_t wrap = 0;
};

// What a run writes and for whom, as Prepare makes it ready and the report speaks of it.
struct RunChoice {
  OutputFormat format = OutputFormat::kQif;
  // The program the QIF file is for (--for); null: none named, and the report's last section
  // speaks of GnuCash and skrooge. Not used for a journal.
  const ImporterRules* program = nullptr;
  bool balances_mym = false;                 // the QIF file written so that MYM's balances arrive
  const TextConverter* converter = nullptr;  // a journal's texts converted from this code page
};

class Conversion {
 public:
  Conversion() = default;
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
  ~Conversion();

  // --- Loading. A failed load leaves everything as it was. Findings and the report name each
  // file as `shown` (empty: as its path).

  // Reads the account list at path. It replaces the table and everything loaded with it.
  Status LoadAccountList(const std::string& path, std::string shown = {},
                         Findings* reading = nullptr);
  // Reads the register at path into account `index` of the table, replacing a register loaded
  // there before together with what was found in it. *reading (when given) receives what the
  // reader noticed in this file.
  Status LoadRegister(std::size_t index, const std::string& path, std::string shown = {},
                      Findings* reading = nullptr);
  // Takes the register of account `index` out again, with what was found in it: the account is
  // as before its register was loaded, and may take another. False when it has none.
  bool RemoveRegister(std::size_t index);
  // A finding of the caller's own (a file that does not look like what it was given as).
  void AddFinding(Finding finding);
  // Releases the table and forgets everything loaded: a new account list may be loaded (start
  // over).
  void Release();

  // --- What is loaded.
  MYM* accounts() const { return accounts_; }
  std::uint16_t count() const { return count_; }
  bool loaded() const { return accounts_ != nullptr || !inputs_.empty(); }
  const TableOrigin& origin() const { return origin_; }
  // Every file read, by the path it was read from: no output may be one of them.
  const std::vector<std::string>& inputs() const { return inputs_; }
  // What the readers noticed and, once checked, what the check found, in file order.
  const Findings& findings() const { return *findings_; }

  // --- Checking. Check() compares the table with MYM's own figures; its findings join
  // findings(), sorted in file order. Fails only when the check cannot be made (the memory).
  // It begins the steps again: a rewrite of MakeBalancesArrive made before is no longer written.
  // What the steps make of the table (the check, the rewrite, the predictions) is kept until the
  // table changes (a load, AddFinding, Release), so that the same step again costs nothing.
  Status Check();
  const TableCheck& check() const { return *check_; }
  // Makes each account arrive in the program of rules with MYM's balance (check/balances.h): the
  // rewrite is made on a copy of the table, which Predict, Write and WriteFile then take; the
  // table as loaded (accounts()) stays as read. What was added or rewritten is in rewrites().
  // Made again, it starts again from the table as loaded (for the same rules, the rewrite kept
  // from before is taken again); Check() and every load set it aside, so a second round of the
  // steps writes the same file as the first. A failure (the memory) leaves no rewrite behind, and
  // the caller must not write what it meant to rewrite.
  Status MakeBalancesArrive(const ImporterRules& rules);
  const std::vector<BalanceRewrite>& rewrites() const;
  // How the accounts will arrive in the programs the report speaks of (ReportedPrograms).
  void Predict(const ImporterRules* for_program);
  const std::vector<ImportPrediction>& predictions() const { return *predictions_; }

  // The steps before writing, in their one order, for both fronts: Check(), then (with
  // balances_mym) MakeBalancesArrive for the program, then Predict. A failure of any step (the
  // memory running out) leaves nothing that may be written: the caller tells it and writes
  // nothing, since a file whose check could not be made would go out unproven.
  Status Prepare(const RunChoice& choice);
  const RunChoice& choice() const { return choice_; }
  // The report model of what the choice writes (conversion/report_model.h), after Prepare.
  ReportModel Model() const;

  // --- Telling and writing.
  // The whole report: findings, a table per account, how the accounts arrive (after Check()).
  std::string Report(const ReportOptions& options = {}) const;
  // The report of a model (Model()) handed to out in pieces as it is made, none held longer than
  // its piece.
  static void WriteReport(const ReportModel& model, const ReportOptions& options,
                          const std::function<void(std::string_view)>& out);
  // Writes the report to the file at path safely; none of inputs() may be it.
  Status WriteReportFile(const std::string& path, const ReportOptions& options = {},
                         FileOps* file_ops = nullptr,
                         std::vector<std::string>* notes = nullptr) const;
  // The same of a model that the caller holds already (Model()), which is not made again. The
  // report goes to the file as it is made.
  Status WriteReportFile(const ReportModel& model, const std::string& path,
                         const ReportOptions& options = {}, FileOps* file_ops = nullptr,
                         std::vector<std::string>* notes = nullptr) const;
  // Writes the output into sink (a journal needs Check() first: it books transfers as paired).
  Status Write(LineSink& sink, const OutputOptions& options);
  // Writes the output to the file at path safely (io/safe_file.h); none of inputs() may be it.
  Status WriteFile(const std::string& path, const OutputOptions& options,
                   FileOps* file_ops = nullptr, std::vector<std::string>* notes = nullptr);

 private:
  // Adds what the reader found in the file shown as `shown`.
  void Found(const std::string& shown, Findings found, Findings* reading);
  // The table or its findings changed: the check, the rewrite and the predictions no longer hold.
  void Changed();
  // Forgets the rewritten copy of MakeBalancesArrive, what it changed and what was predicted of it.
  void ForgetRewrite();
  // The table and record lines that are written: the rewritten copy when it is in use.
  bool Rewritten() const { return rewritten_ != nullptr && rewrite_in_use_; }
  const MYM* Written() const { return Rewritten() ? rewritten_ : accounts_; }
  const TableOrigin& WrittenOrigin() const { return Rewritten() ? rewritten_origin_ : origin_; }
  // The journal's plan kept from Prepare, when it is of the table written now, for its check and
  // these options; null when not.
  const JournalPlan* KeptPlan(const JournalOptions& options) const;

  MYM* accounts_ = nullptr;
  std::uint16_t count_ = 0;
  TableOrigin origin_;
  std::vector<std::string> inputs_;
  std::vector<std::string> shown_;  // the files as findings name them, in the order read
  Findings reading_;                // what the readers noticed, and the caller's own findings
  // Those and the check's, in file order; held with the report models made of them.
  std::shared_ptr<const Findings> findings_ = NoFindings();
  static std::shared_ptr<const Findings> NoFindings();
  std::shared_ptr<const TableCheck> check_ = std::make_shared<const TableCheck>();
  bool checked_ = false;
  MYM* rewritten_ = nullptr;  // the copy MakeBalancesArrive rewrote; count_ accounts
  TableOrigin rewritten_origin_;
  std::vector<BalanceRewrite> rewrites_;
  ImporterRules rewritten_for_;  // the rules of the rewrite kept
  bool rewrite_in_use_ = false;  // whether the rewrite is what is written (since Check(): not)
  // Predictions made of the table as it is now, for the program (none: every program) and of the
  // table as loaded or as rewritten.
  struct KeptPrediction {
    std::optional<ImporterRules> for_program;
    bool rewritten = false;
    std::shared_ptr<const std::vector<ImportPrediction>> predictions;
  };
  std::vector<KeptPrediction> kept_predictions_;
  // The predictions in use, held with the kept ones and the report models made of them.
  std::shared_ptr<const std::vector<ImportPrediction>> predictions_ = NoPredictions();
  static std::shared_ptr<const std::vector<ImportPrediction>> NoPredictions();
  // The journal's plan, made once by Prepare for the report model and the writer alike (it holds a
  // posting per category line); none until a journal is prepared, and none once the table or its
  // check changes. check_ as it was made with.
  std::shared_ptr<const JournalPlan> journal_plan_;
  std::shared_ptr<const TableCheck> journal_plan_check_;
  RunChoice choice_;
  Findings caller_;  // the caller's own findings (AddFinding)
};

}  // namespace pellucor
