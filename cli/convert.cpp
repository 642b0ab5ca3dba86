#include "cli/convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/quoted.h"
#include "check/importers.h"
#include "cli/command_line.h"
#include "conversion/arrival.h"
#include "conversion/conversion.h"
#include "conversion/inputs.h"
#include "conversion/report.h"
#include "io/encoding.h"
#include "io/held_output.h"
#include "io/line_sink.h"
#include "io/safe_file.h"
#include "mym/export_set.h"
#include "mym/input_trust.h"
#include "mym/mym.h"

namespace pellucor {
namespace {

constexpr std::string_view kPrefix = "pellucor-convert: ";
constexpr std::string_view kHelpHint = "Try 'pellucor-convert --help' for more information.\n";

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

  // The run: the options, then what it reads (gathered, placed and loaded), then the steps
  // before writing in their one order (Conversion::Prepare), then the files written.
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
    output_options_ = {options_.format, converter_.get()};
    if (const std::optional<int> stop = Load()) {
      return *stop;
    }
    if (options_.list) {
      TellFindings(conversion_.findings());
      return Strict(conversion_.findings().size()) ? List() : kExitFileError;
    }
    if (const std::optional<int> stop = PrepareRun()) {
      return *stop;
    }
    return options_.check ? kExitSuccess : Convert();
  }

 private:
  // The account list and the registers: gathered (Gather), the -r accounts found, the others
  // placed by their first lines, all loaded. An exit status when the run ends here.
  std::optional<int> Load() {
    std::vector<OfferedRegister> offered;  // registers to place by their first lines
    if (const std::optional<int> stop = Gather(&offered)) {
      return *stop;
    }
    if (const Status status = conversion_.LoadAccountList(accounts_file_); !status) {
      return FileError(status.message);
    }
    if (conversion_.count() == 0) {
      // It would convert to a QIF file without accounts: likely not the file meant.
      conversion_.AddFinding(
          {FindingKind::kCheck, accounts_file_, 0, "'" + accounts_file_ + "' holds no accounts"});
    }
    TellHeader(accounts_file_, ExportHeader::Kind::kAccountList, {});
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
                            Quoted(Accounts()[index].Account_Name) + ") is named twice: as " +
                            Quoted(options_.registers[earlier].account) + " and as " +
                            Quoted(option.account));
        }
      }
      chosen.push_back(index);
      registers_.push_back({index, option.file});
      TellHeader(option.file, ExportHeader::Kind::kRegister, Accounts()[index].Account_Name);
    }
    if (!Place(offered, chosen)) {
      return kExitFileError;
    }
    for (const auto& [index, path] : registers_) {
      if (const Status status = conversion_.LoadRegister(index, path); !status) {
        return FileError(status.message);
      }
    }
    return std::nullopt;
  }

  // Check, rewrite and predict as the options ask; the findings and the line per account told, the
  // report written. An exit status when the run ends here: a step that cannot be made, or
  // --strict failing on the file that would be written.
  std::optional<int> PrepareRun() {
    // The report and the QIF file lead to none of the inputs nor to each other, by any name:
    // refused before either is written.
    if (const Status status = CheckOutputsApart(Outputs(), Inputs()); !status) {
      return FileError(status.message);
    }
    const ImporterRules* for_program =
        options_.for_program ? RulesNamed(*options_.for_program) : nullptr;
    if (const Status status = conversion_.Prepare({.format = options_.format,
                                                   .program = for_program,
                                                   .balances_mym = options_.balances_mym,
                                                   .converter = converter_.get()});
        !status) {
      return FileError(status.message);
    }
    model_ = conversion_.Model();
    TellFindings(*model_.findings);
    // What --strict fails on is gathered only when it is given: its lines hold the findings'
    // texts again, which may be as large as the files.
    if (!TellAccounts() || !Strict(options_.strict ? model_.StrictFailures().size() : 0)) {
      return kExitFileError;
    }
    return std::nullopt;
  }

  // The account list, and the registers to place by their first lines: those given after the
  // list, or the files of the folder given instead of it (but those that -r reads). An exit
  // status when the run ends here.
  std::optional<int> Gather(std::vector<OfferedRegister>* offered) {
    for (const RegisterOption& option : options_.registers) {
      if (const Status status = CheckInputTrusted(option.file); !status) {
        return FileError(status.message);
      }
    }
    std::error_code error;
    if (!std::filesystem::is_directory(options_.accounts_file, error)) {
      accounts_file_ = options_.accounts_file;
      if (const Status status = CheckInputTrusted(accounts_file_); !status) {
        return FileError(status.message);
      }
      OfferedFiles given = OfferFiles(options_.register_files);
      for (const std::string& untrusted : given.untrusted) {
        if (!untrusted.empty()) {
          return FileError(untrusted);
        }
      }
      if (!given.unreadable.empty()) {
        return FileError(given.unreadable.front());
      }
      *offered = std::move(given.files);
      return std::nullopt;
    }
    if (!options_.register_files.empty()) {
      return UsageError("the folder " + Quoted(options_.accounts_file) +
                        " stands for the whole export; " + Quoted(options_.register_files[0]) +
                        " cannot be given beside it (give a register's account with -r)");
    }
    // Another user's file there is not opened at all, not even for its first line.
    GatheredExport found = GatherExport({options_.accounts_file}, UntrustedFiles::kNotOpened);
    if (const Status status = WholeFolderStatus(found, options_.accounts_file); !status) {
      return FileError(status.message);
    }
    accounts_file_ = found.account_list;
    // The registers before the other files, so that what is wrong with a register is told first.
    std::vector<OfferedRegister>& files = found.rest.files;
    std::stable_partition(files.begin(), files.end(), [](const OfferedRegister& file) {
      return file.header.kind == ExportHeader::Kind::kRegister;
    });
    for (OfferedRegister& file : files) {
      if (!ReadWithR(file.path)) {
        offered->push_back(std::move(file));
      }
    }
    folder_ = true;
    return std::nullopt;
  }

  // Whether path is one of the files that -r reads, by any name.
  bool ReadWithR(const std::string& path) const {
    return std::any_of(options_.registers.begin(), options_.registers.end(),
                       [&](const RegisterOption& option) {
                         std::error_code error;
                         return std::filesystem::equivalent(path, option.file, error);
                       });
  }

  // A finding when the first line of path is not what MYM writes at the top of such an export: a
  // file given as the account list that does not look like one, a register read with -r whose
  // first line names another account.
  // (A pipe or device is read once, by the reader: its first line is not looked at here.)
  void TellHeader(const std::string& path, ExportHeader::Kind kind, std::string_view account) {
    struct stat info {};
    ExportHeader header;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !ReadExportHeader(path, &header)) {
      return;
    }
    std::string what;
    if (kind == ExportHeader::Kind::kRegister) {
      what = RegisterHeaderMismatch(header, account);
    } else if (header.kind != kind) {
      what =
          "this does not look like an MYM account list: its first line does not begin with "
          "\"Account List\"";
    }
    if (!what.empty()) {
      conversion_.AddFinding({FindingKind::kCheck, path, 1, std::move(what)});
    }
  }

  // Places the offered registers by their first lines, after those of -r (chosen), which win.
  // False, with every file that cannot be placed told, when one cannot.
  bool Place(const std::vector<OfferedRegister>& offered, const std::vector<std::size_t>& chosen) {
    std::vector<bool> taken(conversion_.count());
    for (const std::size_t index : chosen) {
      taken[index] = true;
    }
    const RegisterPlacement placement = PlaceOffered(conversion_, offered, taken);
    std::vector<std::string> problems = ProblemLines(placement.problems);
    // A folder's file for an account that -r serves is left aside; a file given by name is not.
    for (const std::size_t file : folder_ ? std::vector<std::size_t>{} : placement.set_aside) {
      const std::size_t index =
          AccountNamedBy(offered[file].header, Accounts(), conversion_.count());
      problems.push_back(Quoted(offered[file].path) + " and " + Quoted(RFileOf(index)) +
                         " (-r) are both registers of " + Quoted(Accounts()[index].Account_Name));
    }
    for (const std::string& problem : problems) {
      Print(Escaped(problem) + "\n");
    }
    if (!problems.empty()) {
      Print("give a register its account with -r ACCOUNT FILE; nothing was written\n");
      return false;
    }
    for (const RegisterPlacement::Placed& placed : placement.placed) {
      registers_.push_back({placed.account, offered[placed.file].path});
    }
    return true;
  }

  const std::string& RFileOf(std::size_t index) const {
    for (const auto& [account, path] : registers_) {
      if (account == index) {
        return path;
      }
    }
    return accounts_file_;
  }

  const MYM* Accounts() const { return conversion_.accounts(); }

  // Tells the findings of the run in file order on standard error (unless quiet).
  void TellFindings(const Findings& findings) {
    if (!options_.quiet) {
      PrintPlain(FindingsText(findings, converter_.get()));
    }
  }

  // Tells the line of each account on standard error, and writes the whole report where --report
  // asks. False when the report could not be written.
  bool TellAccounts() {
    PrintPlain(AccountLinesText(model_, converter_.get()));
    return !options_.report || WriteReport();
  }

  // False, said, when --strict and the model holds what it fails on (ReportModel::StrictFailures),
  // of which there are failures.
  bool Strict(std::size_t failures) {
    if (options_.strict && failures > 0) {
      FileError(std::to_string(failures) + (failures == 1 ? " finding" : " findings") +
                (!options_.output                        ? " (--strict)"
                 : options_.format == OutputFormat::kQif ? "; no QIF file written (--strict)"
                                                         : "; no journal written (--strict)"));
      return false;
    }
    return true;
  }

  // The report, like the QIF file, never replaces or joins one of the inputs.
  bool WriteReport() {
    const ReportOptions report = {.json = options_.report_json, .converter = converter_.get()};
    if (*options_.report == "-" || DescriptorOf(*options_.report) == STDOUT_FILENO) {
      if (const Status status = CheckOutputIsNoInput(out_fd_, "standard output", Inputs());
          !status) {
        FileError(status.message);
        return false;
      }
      // Written as it is made: a report as large as its files is never held whole.
      int error = 0;
      Conversion::WriteReport(model_, report, [&](std::string_view piece) {
        if (error == 0) {
          error = WriteAll(out_fd_, piece);
        }
      });
      if (error != 0) {
        FileError("cannot write standard output: " + std::generic_category().message(error));
        return false;
      }
      return true;
    }
    std::vector<std::string> notes;
    const Status status =
        conversion_.WriteReportFile(model_, *options_.report, report, file_ops_, &notes);
    for (const std::string& note : notes) {
      Print(Escaped(note, ShownBytes()) + "\n");
    }
    if (!status) {
      FileError(status.message);
    }
    return status.ok;
  }

  // The accounts as the main window lists them: "%s - %s" with name and number.
  int List() {
    std::string text;
    for (std::size_t i = 0; i < conversion_.count(); ++i) {
      const MYM& account = Accounts()[i];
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

  // A value of the list, converted where an encoding is given, its control characters escaped.
  bool AppendText(std::string_view value, std::size_t index, std::string* text) {
    std::string why;
    std::string converted;
    if (converter_ && !converter_->Append(value, &converted, &why)) {
      FileError("cannot convert account #" + std::to_string(index + 1) + ": " + why);
      return false;
    }
    text->append(Escaped(converter_ ? converted : value, ShownBytes()));
    return true;
  }

  // With an encoding, what the program shows is UTF-8: any byte outside a character is escaped.
  OtherBytes ShownBytes() const { return converter_ ? OtherBytes::kEscaped : OtherBytes::kKept; }

  // The outputs of this run: standard output, by any of its names, is the descriptor given.
  std::vector<RunOutput> Outputs() const {
    std::vector<RunOutput> outputs;
    const auto add = [&](std::string what, const std::string& path) {
      const bool standard = path == "-" || DescriptorOf(path) == STDOUT_FILENO;
      outputs.push_back({std::move(what), path, standard ? out_fd_ : -1});
    };
    if (options_.report) {
      add("the report", *options_.report);
    }
    if (options_.output && !options_.check) {
      add("the QIF file", *options_.output);
    }
    return outputs;
  }

  // The files this run has read: the output may be none of them.
  const std::vector<std::string>& Inputs() const { return conversion_.inputs(); }

  int Convert() {
    const std::vector<std::string>& inputs = Inputs();
    const std::string& target = *options_.output;
    // Standard output, by any of its names: written into the descriptor the program was given,
    // never opened anew (a file it is appended to stays appended to).
    if (target == "-" || DescriptorOf(target) == STDOUT_FILENO) {
      if (const Status status = CheckOutputIsNoInput(out_fd_, "standard output", inputs); !status) {
        return FileError(status.message);
      }
      // The whole text is held until it is complete, so that nothing reaches standard output
      // when the conversion fails half-way.
      HeldSink output("standard output");
      output.set_converter(converter_.get());
      if (const Status status = conversion_.Write(output, output_options_); !status) {
        return FileError(status.message);
      }
      return Output(output);
    }
    if (IsTheReport(target)) {
      return FileError("cannot write " + Quoted(target) + ": it is the report " +
                       Quoted(*options_.report) +
                       " of this run, which would be lost; choose another output file");
    }
    std::vector<std::string> notes;
    const Status status = conversion_.WriteFile(target, output_options_, file_ops_, &notes);
    for (const std::string& note : notes) {
      Print(Escaped(note, ShownBytes()) + "\n");
    }
    return status ? kExitSuccess : FileError(status.message);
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
    const std::string list = Quoted(accounts_file_);
    std::size_t number = 0;
    if (IsNumberReference(reference, &number)) {
      if (number < 1 || number > conversion_.count()) {
        *error = "no account " + std::string(reference) + " in " + list + ", which lists " +
                 AccountCount(conversion_.count());
        return false;
      }
      *index = number - 1;
      return true;
    }
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < conversion_.count(); ++i) {
      if (NameMatches(Accounts()[i].Account_Name, reference)) {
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

  int Output(const HeldSink& output) {
    int error = 0;
    std::string why;
    if (!output.Deliver(
            [&](std::string_view text) { return (error = WriteAll(out_fd_, text)) == 0; }, &why)) {
      return FileError("cannot write standard output: " +
                       (error != 0 ? std::generic_category().message(error) : why));
    }
    return kExitSuccess;
  }

  // Messages reach a terminal: whatever text they quote, its control characters are shown
  // escaped (quoting escapes them already; this keeps any that slipped through off the terminal).
  int FileError(const std::string& message) {
    Print(Escaped(message, ShownBytes()) + "\n");
    return kExitFileError;
  }

  int UsageError(const std::string& message) {
    Print(Escaped(message, ShownBytes()) + "\n" + std::string(kHelpHint));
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
  std::string accounts_file_;  // the account list: as given, or found in the folder given
  bool folder_ = false;        // a folder was given instead of the account list
  // The registers to read: each account's index and file, those of -r first, in order.
  std::vector<std::pair<std::size_t, std::string>> registers_;
  Conversion conversion_;
  OutputOptions output_options_;  // --format, and the code page of --encoding
  ReportModel model_;             // what the run writes, as the report tells it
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
  // The core turns its own failures into messages; this only keeps anything left (the memory
  // running out in the front itself) from ending the program without one.
  try {
    return Run(command_line.options, out_fd, err, file_ops).Execute();
  } catch (const std::exception& error) {
    std::fputs((std::string(kPrefix) + "cannot go on: " +
                (dynamic_cast<const std::bad_alloc*>(&error) != nullptr ? "out of memory"
                                                                        : Escaped(error.what())) +
                "\n")
                   .c_str(),
               err);
    return kExitFileError;
  }
}

}  // namespace pellucor
