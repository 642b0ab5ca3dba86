// Fuzz target: whole runs of pellucor-convert (RunConvert) that write a journal, or a QIF file
// for one finance program, with and without making MYM's balances arrive there, in a folder of
// their own.
//
// Input: one control byte, then text cut at NUL bytes: the first piece is the account list, each
// further piece the register of the next account, counted from 1 (-r '#N'; an empty piece names
// none; a register beyond the accounts is a usage error). The control byte chooses
//   bits 0-1  the output: --format hledger -o out.journal, --format beancount -o out.beancount,
//             -o out.qif, or --format hledger -o - (standard output);
//   bits 2-4  --for: none, generic, gnucash, skrooge, kmymoney, homebank; or none with the
//             encoding -e CP850 (6) or -e UTF-8 (7);
//   bit  5    --balances mym;
//   bit  6    --report report.txt;
//   bit  7    --strict (with --balances mym, a QIF file and --for, also -q).
//
// A run ends with 0 or 1 (2 only for a register beyond the accounts, or --balances mym with a
// journal, which asserts MYM's own figures). Standard error and the report hold no raw control
// character. A journal that a run writes is one that hledger and ledger, or beancount, read
// whole (journal_check.h): every posting's amount well-formed, every transaction adding up to
// zero, every text in its place; after a strict run (no finding that the journal's bookings do
// not resolve) every balance it asserts holds. A QIF file holds lines that end with CR LF and
// records that end; one that a strict run writes for MYM's balances (-q then) makes every account
// arrive with MYM's balance in its program. A failed run leaves the old output file as it was; no
// run leaves a temporary file behind.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/quoted.h"
#include "cli/convert.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/journal_check.h"
#include "mym/mym.h"

namespace {

namespace fs = std::filesystem;
using pellucor::fuzzing::Require;

constexpr std::string_view kOldContent = "old content\n";

enum class Output { kHledger, kBeancount, kQif, kHledgerToStdout };

// Whether text, line by line, is as the program shows texts: nothing in it that escaping would
// change (with an encoding, no byte outside a UTF-8 character either).
bool ShownEscaped(std::string_view text, bool utf8) {
  const pellucor::OtherBytes other =
      utf8 ? pellucor::OtherBytes::kEscaped : pellucor::OtherBytes::kKept;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    if (pellucor::Escaped(line, other) != line) {
      return false;
    }
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return true;
}

// A QIF file's frame: every line ends with CR LF, no CR or LF elsewhere, and the last line closes
// a record or is a header.
bool IsQifFrame(std::string_view qif) {
  if (qif.size() < 2 || !qif.ends_with("\r\n")) {
    return false;
  }
  for (std::size_t index = 0; index < qif.size(); ++index) {
    if (qif[index] == '\r' && (index + 1 >= qif.size() || qif[index + 1] != '\n')) {
      return false;
    }
    if (qif[index] == '\n' && (index == 0 || qif[index - 1] != '\r')) {
      return false;
    }
  }
  return qif.ends_with("^\r\n") || qif.ends_with("!Clear:AutoSwitch\r\n") ||
         qif.substr(qif.rfind('\n', qif.size() - 3) + 1).starts_with("!");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const unsigned control = data[0];
  const std::vector<std::string_view> pieces =
      pellucor::fuzzing::CutAtNul({reinterpret_cast<const char*>(data) + 1, size - 1});
  pellucor::fuzzing::RunFiles run = pellucor::fuzzing::LayOutRun("journal", pieces);
  const fs::path& folder = run.folder;
  std::vector<std::string>& words = run.words;
  const bool beyond = run.beyond;
  std::vector<std::string> expected_entries = {"accounts.csv", "stdout"};
  for (const auto& registered : run.registers) {
    expected_entries.push_back(registered.second.filename().string());
  }

  const auto output = static_cast<Output>(control & 3U);
  const unsigned program = (control >> 2) & 7U;
  const bool balances = (control & 32U) != 0;
  const bool report = (control & 64U) != 0;
  const bool strict = (control & 128U) != 0;
  const bool journal = output != Output::kQif;
  const char* const file_names[] = {"out.journal", "out.beancount", "out.qif", nullptr};
  const char* const file_name = file_names[static_cast<unsigned>(output)];
  const fs::path out_file = file_name != nullptr ? folder / file_name : fs::path();
  if (file_name != nullptr) {
    Require(pellucor::fuzzing::WriteFile(out_file, kOldContent), "cannot write the old file");
    expected_entries.push_back(file_name);
  }
  if (journal) {
    words.push_back("--format");
    words.push_back(output == Output::kBeancount ? "beancount" : "hledger");
  }
  words.push_back("-o");
  words.push_back(file_name != nullptr ? out_file.string() : std::string("-"));
  const char* const programs[] = {nullptr,    "generic",  "gnucash", "skrooge",
                                  "kmymoney", "homebank", nullptr,   nullptr};
  if (programs[program] != nullptr) {
    words.push_back("--for");
    words.push_back(programs[program]);
  }
  if (balances) {
    words.push_back("--balances");
    words.push_back("mym");
  }
  const fs::path report_file = folder / "report.txt";
  if (report) {
    words.push_back("--report");
    words.push_back(report_file.string());
  }
  if (strict) {
    words.push_back("--strict");
  }
  const bool encoded = program >= 6;
  if (encoded) {
    words.push_back("-e");
    words.push_back(program == 6 ? "CP850" : "UTF-8");
  }
  // A strict run fails on none of the check's findings that the rewrite resolves: without them
  // on standard error, what remains there is the line per account.
  const bool lines_only = !journal && balances && strict && programs[program] != nullptr;
  if (lines_only) {
    words.push_back("-q");
  }
  const std::vector<std::string_view> args(words.begin(), words.end());

  const fs::path out_path = folder / "stdout";
  const int out_fd = ::open(out_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Require(out_fd >= 0, "cannot open standard output");
  char* err_text = nullptr;
  std::size_t err_size = 0;
  std::FILE* err = ::open_memstream(&err_text, &err_size);
  Require(err != nullptr, "cannot open standard error");
  const int exit_code = pellucor::RunConvert(args, out_fd, err, nullptr);
  std::fclose(err);
  const std::string err_bytes(err_text, err_size);
  std::free(err_text);
  ::close(out_fd);

  Require(exit_code == 0 || exit_code == 1 || (exit_code == 2 && (beyond || (balances && journal))),
          "a run ends with 0 or 1, or 2 for a usage error: " + std::to_string(exit_code));
  Require(exit_code == 2 || !(balances && journal),
          "--balances mym with a journal is a usage error");
  Require(ShownEscaped(err_bytes, encoded),
          "standard error holds no raw control character: " + err_bytes);
  Require(err_bytes.empty() || err_bytes.back() == '\n', "standard error ends its last line");

  std::string report_bytes;
  if (pellucor::fuzzing::ReadFile(report_file, &report_bytes)) {
    Require(report, "the report is written only where --report says");
    Require(ShownEscaped(report_bytes, encoded), "the report holds no raw control character");
    expected_entries.push_back("report.txt");
  }

  std::string written;
  if (file_name != nullptr) {
    Require(pellucor::fuzzing::ReadFile(out_file, &written), "the output file is there");
    if (exit_code != 0) {
      Require(written == kOldContent, "a failed run leaves the old file as it was");
    }
  } else {
    Require(pellucor::fuzzing::ReadFile(out_path, &written), "cannot read standard output");
  }
  if (exit_code == 0) {
    if (journal) {
      const std::string problem = pellucor::fuzzing::CheckJournal(
          written,
          output == Output::kBeancount ? pellucor::fuzzing::JournalForm::kBeancount
                                       : pellucor::fuzzing::JournalForm::kHledger,
          strict ? pellucor::fuzzing::Assertions::kChecked
                 : pellucor::fuzzing::Assertions::kUnchecked);
      Require(problem.empty(), "the journal is one the tools read: " + problem);
    } else {
      Require(IsQifFrame(written), "the QIF file's lines end with CR LF and its records end");
    }
  }
  // A strict run that writes the file for MYM's balances makes every account arrive with MYM's
  // balance in the program it is for: each line on standard error says so.
  if (exit_code == 0 && lines_only) {
    std::string_view lines = err_bytes;
    while (!lines.empty()) {
      const std::size_t end = lines.find('\n');
      const std::string_view line = lines.substr(0, end);
      Require(line.ends_with(", as MYM") || line.ends_with(", MYM's balance"),
              "every account arrives with MYM's balance: " + std::string(line));
      lines.remove_prefix(end + 1);
    }
  }

  std::sort(expected_entries.begin(), expected_entries.end());
  Require(pellucor::fuzzing::FolderEntries(folder) == expected_entries,
          "a run leaves no temporary file behind");
  return 0;
}
