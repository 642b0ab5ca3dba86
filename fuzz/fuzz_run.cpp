// Fuzz target: a whole run of pellucor-convert, from the exports to the QIF file and the report,
// as the program runs it (RunConvert), in a folder of its own.
//
// Input: one control byte, then text cut at NUL bytes: the first piece is the account list, each
// further piece the register of the next account, counted from 1 (-r '#N'; an empty piece names
// none; a register beyond the accounts is a usage error). The control byte chooses
//   bits 0-1  what to do: -o out.qif, -o - (standard output), --check, or --list;
//   bit  2    --strict;
//   bits 3-4  the report: none, --report report.txt, --report -, or --report out.qif;
//   bit  5    --quiet;
//   bits 6-7  the encoding: none, -e CP850, -e UTF-8, or -e CP1252.
//
// A run ends with 0 or 1 (2 only where the options collide or name no account). Standard error is
// one line per message; neither it, the report nor --list holds a raw control character (C0, DEL,
// C1; with an encoding, no byte outside a UTF-8 character). Without
// --strict and without an encoding, a run that writes a QIF file writes exactly what the writer
// makes of the table, loaded again here. A run that fails leaves out.qif, which holds an old file
// when the run starts, as it was; no run leaves a temporary file behind.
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
#include <utility>
#include <vector>

#include "base/quoted.h"
#include "cli/convert.h"
#include "fuzz/fuzz_support.h"
#include "io/line_sink.h"
#include "mym/mym.h"
#include "qif/qif.h"

namespace {

namespace fs = std::filesystem;
using pellucor::fuzzing::Require;

constexpr std::string_view kOldContent = "old content\r\n";

// Whether text, line by line, is as the program shows texts: nothing in it that escaping would
// change (no C0 or C1 control, no DEL; in UTF-8, no byte outside a character).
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

// The QIF file that the writer makes of the files as they are loaded here.
std::string Expected(const fs::path& list,
                     const std::vector<std::pair<std::size_t, fs::path>>& registers) {
  MYM* table = nullptr;
  std::uint16_t count = 0;
  Require(pellucor::LoadAccountList(list.c_str(), &table, &count).ok,
          "a list that a run converts loads again");
  for (const auto& [account, path] : registers) {
    Require(pellucor::LoadRegister(path.c_str(), &table[account]).ok,
            "a register that a run converts loads again");
  }
  pellucor::StringSink sink;
  Require(pellucor::WriteQIF(sink, table, count) == 0, "a table that a run converts is written");
  FreeMYMData(table, count);
  return sink.text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const unsigned control = data[0];
  const std::vector<std::string_view> pieces =
      pellucor::fuzzing::CutAtNul({reinterpret_cast<const char*>(data) + 1, size - 1});
  pellucor::fuzzing::RunFiles run = pellucor::fuzzing::LayOutRun("run", pieces);
  const fs::path& folder = run.folder;
  const fs::path& list = run.list;
  const std::vector<std::pair<std::size_t, fs::path>>& registers = run.registers;
  std::vector<std::string>& words = run.words;
  const bool beyond = run.beyond;
  const fs::path qif = folder / "out.qif";
  const fs::path report = folder / "report.txt";
  Require(pellucor::fuzzing::WriteFile(qif, kOldContent), "cannot write the old QIF file");
  const unsigned action = control & 3U;
  const bool strict = (control & 4U) != 0;
  const unsigned report_choice = (control >> 3) & 3U;
  const unsigned encoding = (control >> 6) & 3U;
  const char* const actions[][2] = {
      {"-o", nullptr}, {"-o", "-"}, {"--check", nullptr}, {"--list", nullptr}};
  words.push_back(actions[action][0]);
  if (action == 0) {
    words.push_back(qif.string());
  } else if (actions[action][1] != nullptr) {
    words.push_back(actions[action][1]);
  }
  if (strict) {
    words.push_back("--strict");
  }
  if (report_choice != 0) {
    words.push_back("--report");
    words.push_back(report_choice == 1   ? report.string()
                    : report_choice == 2 ? std::string("-")
                                         : qif.string());
  }
  if ((control & 32U) != 0) {
    words.push_back("-q");
  }
  if (encoding != 0) {
    words.push_back("-e");
    words.push_back(encoding == 1 ? "CP850" : encoding == 2 ? "UTF-8" : "CP1252");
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

  const bool collide =
      (action == 3 && report_choice != 0) || (action == 1 && report_choice == 2) || beyond;
  Require(exit_code == 0 || exit_code == 1 || (exit_code == 2 && collide),
          "a run ends with 0 or 1, or 2 for options that collide: " + std::to_string(exit_code));
  const bool utf8 = encoding != 0;
  Require(ShownEscaped(err_bytes, utf8),
          "standard error holds no raw control character: " + err_bytes);
  Require(err_bytes.empty() || err_bytes.back() == '\n', "standard error ends its last line");
  std::string out_bytes;
  Require(pellucor::fuzzing::ReadFile(out_path, &out_bytes), "cannot read standard output");
  std::string report_bytes;
  if (pellucor::fuzzing::ReadFile(report, &report_bytes)) {
    Require(report_choice == 1, "the report is written only where --report says");
    Require(ShownEscaped(report_bytes, utf8), "the report holds no raw control character");
  }
  if ((report_choice == 2 || action == 3) && exit_code != 2) {
    Require(ShownEscaped(out_bytes, utf8),
            "the report and the account lines hold no raw control character");
  }

  std::string qif_bytes;
  Require(pellucor::fuzzing::ReadFile(qif, &qif_bytes), "out.qif is there after every run");
  const bool wrote_qif = action == 0 && exit_code == 0;
  if (!wrote_qif && report_choice != 3) {
    Require(qif_bytes == kOldContent, "a run that writes no QIF file leaves out.qif as it was");
  }
  if (exit_code == 0 && !strict && encoding == 0 && (action == 0 || action == 1)) {
    const std::string expected = Expected(list, registers);
    Require((action == 0 ? qif_bytes : out_bytes) == expected,
            "the QIF file holds what the writer makes of the table");
  }
  if (report_choice == 3 && action == 0) {
    Require(exit_code != 0 && qif_bytes == kOldContent,
            "a report that is the QIF file fails the run before either is written");
  }
  std::vector<std::string> expected_entries = {"accounts.csv", "out.qif", "stdout"};
  for (const auto& [account, path] : registers) {
    expected_entries.push_back(path.filename().string());
  }
  if (!report_bytes.empty() || fs::exists(report)) {
    expected_entries.push_back("report.txt");
  }
  std::sort(expected_entries.begin(), expected_entries.end());
  Require(pellucor::fuzzing::FolderEntries(folder) == expected_entries,
          "a run leaves no temporary file behind");
  return 0;
}
