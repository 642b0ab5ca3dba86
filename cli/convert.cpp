#include "cli/convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/quoted.h"
#include "check/check.h"
#include "check/importers.h"
#include "cli/arrival.h"
#include "cli/command_line.h"
#include "cli/report.h"
#include "io/encoding.h"
#include "io/line_sink.h"
#include "io/safe_file.h"
#include "mym/mym.h"
#include "qif/qif.h"

namespace pellucor {
namespace {

constexpr std::string_view kPrefix = "pellucor-convert: ";
constexpr std::string_view kHelpHint = "Try 'pellucor-convert --help' for more information.\n";

// The account table of one run, released when the run ends.
struct AccountTable {
  AccountTable() = default;
  AccountTable(const AccountTable&) = delete;
  AccountTable& operator=(const AccountTable&) = delete;
  ~AccountTable() { FreeMYMData(accounts, count); }

  MYM* accounts = nullptr;
  std::uint16_t count = 0;
};

// Writes all of bytes to fd; 0 or the errno value of the failure.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return written < 0 ? errno : EIO;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// An account reference of the form #N; N in *number (0 when it is too large to mean anything).
bool IsNumberReference(std::string_view reference, std::size_t* number) {
  if (reference.size() < 2 || reference.front() != '#' ||
      reference.find_first_not_of("0123456789", 1) != std::string_view::npos) {
    return false;
  }
  *number = 0;
  if (reference.size() <= 10) {
    for (char digit : reference.substr(1)) {
      *number = *number * 10 + static_cast<std::size_t>(digit - '0');
    }
  }
  return true;
}

std::string AccountCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " account" : " accounts");
}

class Run {
 public:
  Run(const ConvertOptions& options, int out_fd, std::FILE* err, FileOps* file_ops)
      : options_(options), out_fd_(out_fd), err_(err), file_ops_(file_ops) {}

  int Execute() {
    if (options_.help) {
      return Output(UsageText());
    }
    if (options_.version) {
      return Output("pellucor-convert " PELLUCOR_VERSION "\n");
    }
    if (options_.encoding) {
      Status status;
      converter_ = CodePageToUtf8::Open(*options_.encoding, &status);
      if (!converter_) {
        return UsageError(status.message);
      }
    }
    origin_.account_list.name = options_.accounts_file;
    if (const Status status =
            LoadAccountList(options_.accounts_file.c_str(), &table_.accounts, &table_.count,
                            &origin_.account_list.lines, &findings_);
        !status) {
      return FileError(status.message);
    }
    std::vector<std::size_t> chosen;  // the account of each -r, in order
    for (const RegisterOption& option : options_.registers) {
      std::size_t index = 0;
      std::string error;
      if (!FindAccount(option.account, &index, &error)) {
        return UsageError(error);
      }
      for (std::size_t earlier = 0; earlier < chosen.size(); ++earlier) {
        if (chosen[earlier] == index) {
          return UsageError("account #" + std::to_string(index + 1) + " (" +
                            Quoted(table_.accounts[index].Account_Name) + ") is named twice: as " +
                            Quoted(options_.registers[earlier].account) + " and as " +
                            Quoted(option.account));
        }
      }
      chosen.push_back(index);
    }
    origin_.registers.resize(table_.count);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      TableOrigin::File& file = origin_.registers[chosen[i]];
      file.name = options_.registers[i].file;
      if (const Status status =
              LoadRegister(file.name.c_str(), &table_.accounts[chosen[i]], &file.lines, &findings_);
          !status) {
        return FileError(status.message);
      }
    }
    if (options_.list) {
      return Tell(nullptr) ? List() : kExitFileError;
    }
    const TableCheck check = CheckTable(table_.accounts, table_.count, origin_, &findings_);
    if (options_.report) {
      const ImporterRules* for_program =
          options_.for_program ? RulesNamed(*options_.for_program) : nullptr;
      for (const ImporterRules* rules : ReportedPrograms(for_program)) {
        predictions_.push_back(PredictImport(table_.accounts, table_.count, origin_, *rules));
      }
    }
    if (!Tell(&check)) {
      return kExitFileError;
    }
    return options_.check ? kExitSuccess : Convert();
  }

 private:
  // Tells what the run found: the findings in file order (unless quiet) and the line of each
  // account on standard error, the whole report where --report asks. False when the run must
  // stop here: the report could not be written, or --strict and there are findings.
  bool Tell(const TableCheck* check) {
    std::vector<std::string> files = {options_.accounts_file};
    for (const RegisterOption& option : options_.registers) {
      files.push_back(option.file);
    }
    SortInFileOrder(files, &findings_);
    if (!options_.quiet) {
      PrintPlain(FindingsText(findings_, converter_.get()));
    }
    if (check != nullptr) {
      PrintPlain(SummaryText(*check, converter_.get()));
      if (options_.report && !WriteReport(Report(*check))) {
        return false;
      }
    }
    if (options_.strict && !findings_.empty()) {
      FileError(std::to_string(findings_.size()) +
                (findings_.size() == 1 ? " finding" : " findings") +
                (options_.output ? "; no QIF file written (--strict)" : " (--strict)"));
      return false;
    }
    return true;
  }

  std::string Report(const TableCheck& check) const {
    if (options_.report_json) {
      return ReportJson(options_.accounts_file, findings_, check, predictions_, rewrites_,
                        converter_.get());
    }
    return ReportText(options_.accounts_file, findings_, check, converter_.get()) +
           ArrivalText(options_.accounts_file, check, predictions_, rewrites_, converter_.get());
  }

  // The report, like the QIF file, never replaces or joins one of the inputs.
  bool WriteReport(const std::string& text) {
    if (*options_.report == "-") {
      if (const Status status = CheckOutputIsNoInput(out_fd_, "standard output", Inputs());
          !status) {
        FileError(status.message);
        return false;
      }
      return Output(text) == kExitSuccess;
    }
    const Status status =
        WriteFileSafely(*options_.report, {.file_ops = file_ops_, .inputs = Inputs()},
                        [&](LineSink& sink) { sink.WriteLine(text); });
    if (!status) {
      FileError(status.message);
    }
    return status.ok;
  }

  // The accounts as the main window lists them: "%s - %s" with name and number.
  int List() {
    std::string text;
    for (std::size_t i = 0; i < table_.count; ++i) {
      const MYM& account = table_.accounts[i];
      if (!AppendText(account.Account_Name, i, &text)) {
        return kExitFileError;
      }
      text += " - ";
      if (!AppendText(account.Account_Number, i, &text)) {
        return kExitFileError;
      }
      text += '\n';
    }
    return Output(text);
  }

  bool AppendText(std::string_view value, std::size_t index, std::string* text) {
    std::string why;
    if (converter_ && !converter_->Append(value, text, &why)) {
      FileError("cannot convert account #" + std::to_string(index + 1) + ": " + why);
      return false;
    }
    if (!converter_) {
      text->append(value);
    }
    return true;
  }

  // The files this run has read: the output may be none of them.
  std::vector<std::string> Inputs() const {
    std::vector<std::string> inputs = {options_.accounts_file};
    for (const RegisterOption& option : options_.registers) {
      inputs.push_back(option.file);
    }
    return inputs;
  }

  int Convert() {
    const std::vector<std::string> inputs = Inputs();
    const std::string& target = *options_.output;
    // Standard output, by any of its names: written into the descriptor the program was given,
    // never opened anew (a file it is appended to stays appended to).
    if (target == "-" || NamedDescriptor(target) == STDOUT_FILENO) {
      if (const Status status = CheckOutputIsNoInput(out_fd_, "standard output", inputs); !status) {
        return FileError(status.message);
      }
      // The whole text is held until it is complete, so that nothing reaches standard output
      // when the conversion fails half-way.
      StringSink output("standard output");
      output.set_converter(converter_.get());
      if (WriteQIF(output, table_.accounts, table_.count) != 0) {
        return FileError(output.status().message);
      }
      return Output(output.text());
    }
    if (IsTheReport(target)) {
      return FileError("cannot write " + Quoted(target) + ": it is the report " +
                       Quoted(*options_.report) +
                       " of this run, which would be lost; choose another output file");
    }
    Status status;
    if (ExportQIF(target.c_str(), table_.accounts, table_.count, &status,
                  {.file_ops = file_ops_, .converter = converter_.get(), .inputs = inputs}) != 0) {
      return FileError(status.message);
    }
    return kExitSuccess;
  }

  // Whether path is the file the report of this run has just been written to, by any name.
  bool IsTheReport(const std::string& path) const {
    if (!options_.report || *options_.report == "-") {
      return false;
    }
    struct stat report {};
    struct stat target {};
    return ::stat(options_.report->c_str(), &report) == 0 && ::stat(path.c_str(), &target) == 0 &&
           report.st_dev == target.st_dev && report.st_ino == target.st_ino;
  }

  // Finds the account that reference names: #N, or a name as stored (or, with an encoding, as
  // converted).
  bool FindAccount(std::string_view reference, std::size_t* index, std::string* error) const {
    const std::string list = Quoted(options_.accounts_file);
    std::size_t number = 0;
    if (IsNumberReference(reference, &number)) {
      if (number < 1 || number > table_.count) {
        *error = "no account " + std::string(reference) + " in " + list + ", which lists " +
                 AccountCount(table_.count);
        return false;
      }
      *index = number - 1;
      return true;
    }
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < table_.count; ++i) {
      if (NameMatches(table_.accounts[i].Account_Name, reference)) {
        matches.push_back(i);
      }
    }
    if (matches.empty()) {
      *error = "no account " + Quoted(reference) + " in " + list;
      return false;
    }
    if (matches.size() > 1) {
      std::string numbers;
      for (std::size_t i = 0; i < matches.size(); ++i) {
        numbers += (i == 0 ? "" : i + 1 == matches.size() ? " and " : ", ");
        numbers.append("#").append(std::to_string(matches[i] + 1));
      }
      *error = Quoted(reference) + " names " + AccountCount(matches.size()) + " in " + list + " (" +
               numbers + "); choose one by number";
      return false;
    }
    *index = matches.front();
    return true;
  }

  bool NameMatches(std::string_view name, std::string_view reference) const {
    if (name == reference) {
      return true;
    }
    std::string converted;
    std::string why;
    return converter_ && converter_->Append(name, &converted, &why) && converted == reference;
  }

  int Output(std::string_view text) {
    if (const int error = WriteAll(out_fd_, text); error != 0) {
      return FileError("cannot write standard output: " + std::generic_category().message(error));
    }
    return kExitSuccess;
  }

  // Messages reach a terminal: whatever text they quote, its control characters are shown
  // escaped (quoting escapes them already; this keeps any that slipped through off the terminal).
  int FileError(const std::string& message) {
    Print(Escaped(message) + "\n");
    return kExitFileError;
  }

  int UsageError(const std::string& message) {
    Print(Escaped(message) + "\n" + std::string(kHelpHint));
    return kExitUsageError;
  }

  void Print(const std::string& text) { PrintPlain(std::string(kPrefix) + text); }

  // Without the program's name in front: findings and account lines.
  void PrintPlain(const std::string& text) {
    std::fputs(text.c_str(), err_);
    std::fflush(err_);
  }

  const ConvertOptions& options_;
  int out_fd_;
  std::FILE* err_;
  FileOps* file_ops_;
  std::unique_ptr<CodePageToUtf8> converter_;
  AccountTable table_;
  TableOrigin origin_;
  Findings findings_;
  std::vector<ImportPrediction> predictions_;  // what the report says of each program
  std::vector<BalanceRewrite> rewrites_;       // what --balances mym added or rewrote
};

}  // namespace

int RunConvert(std::span<const std::string_view> args, int out_fd, std::FILE* err,
               FileOps* file_ops) {
  const CommandLine command_line = ParseCommandLine(args);
  if (!command_line.usage_error.empty()) {
    std::fputs(
        (std::string(kPrefix) + command_line.usage_error + "\n" + std::string(kHelpHint)).c_str(),
        err);
    return kExitUsageError;
  }
  return Run(command_line.options, out_fd, err, file_ops).Execute();
}

}  // namespace pellucor
