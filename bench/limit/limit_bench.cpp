// Peak memory of pellucor-convert at the size limit, output by output: generates a register of
// 65,535 entries of 201 category lines of 20 bytes each (13.2 million lines, about 252 MiB) and an
// account list of 65,535 accounts with 20 values beyond its 13 columns each (about 255 MiB, one
// finding of 4 KiB an account) and a register of 65,535 entries of 165 transfers each to an
// account of its list without a register (10.8 million one-sided transfers, about 251 MiB),
// converts them into each output, and prints each run's peak
// resident memory (ru_maxrss of the started program) with its multiple of the input read, against
// the goal of 4 times the input.
//
// Usage: limit_bench PELLUCOR_CONVERT FOLDER
// The inputs and outputs go to FOLDER (bench/limit/run.sh makes a temporary one and removes it);
// each output is removed once measured. Each output's size and FNV-1a hash are printed, so that
// two builds can be compared for the same bytes out. Exit status 1 when a run fails.
//
// Measured on 2027-01-05 (2c94222, Release, transparent huge pages "madvise", a 15-core machine
// at load 1; the register's set 255.0 MiB, the account list 255.0 MiB):
//   QIF file                          1.75 GB  6.5x
//   hledger journal                   1.54 GB  5.8x
//   beancount file                    1.54 GB  5.8x
//   --for gnucash --balances mym      1.77 GB  6.6x
//   JSON report of the account list   0.96 GB  3.6x
//   text report of the account list   1.84 GB  6.9x
// The text report, once the report model shared the run's findings: 1.53 GB (5.7x); written as
// it is made, in pieces of whole lines, as the JSON report is: 0.66 GB (2.5x), the JSON report's
// peak, the same bytes out.
// The transfers' register (251.2 MiB with its list; /usr/bin/time -v, 2027-01-05, c239154): the
// QIF file 12.27 GB (46.6x), --for generic 8.63 GB (32.8x), a finding, a cause in each prediction
// and a day key of 88 bytes for every transfer; with the first 100 findings of a register and
// causes of an account told one by one, the others summed up in one, and smaller transfers and
// created sides: 2.34 GB (8.9x) and 2.17 GB (8.2x); with no line waiting for a half that no
// record looks for, and the check's pairing (20 bytes) and transfer (56 bytes) smaller: 1.96 GB
// (7.4x) and 1.79 GB (6.8x), the same bytes out.
//
// This program holds little memory of its own: a started program's peak counts the memory of the
// one that started it until it runs its own (posix_spawn shares it), so the inputs are written
// through a small buffer and the outputs read back in pieces.
#include <sys/resource.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/inputs.h"
#include "testing/spawn.h"

namespace {

namespace fs = std::filesystem;
using pellucor::bench::Amount;
using pellucor::bench::kAccountListHeader;
using pellucor::bench::kLargestRegister;
using pellucor::bench::RegisterHeader;

constexpr double kGoal = 4;                // the most any output may peak at, times its input
constexpr int kCategoryLines = 201;        // of each entry of the register, 1.00 each
constexpr int kTransferLines = 165;        // of each entry of the transfers' register, 1.00 each
constexpr int kValuesBeyond = 20;          // values beyond an account line's 13 columns
constexpr std::size_t kListLine = 4080;    // bytes of an account line of the account list
constexpr std::size_t kFlushAt = 1 << 20;  // bytes gathered before they are written

// Writes text to a file in pieces of about kFlushAt bytes.
class Writer {
 public:
  explicit Writer(const fs::path& path) : file_(std::fopen(path.c_str(), "wb")) {
    buffer_.reserve(2 * kFlushAt);
  }
  ~Writer() { Close(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Add(const std::string& text) {
    buffer_ += text;
    if (buffer_.size() >= kFlushAt) {
      Flush();
    }
  }
  // Whether every byte reached the file.
  bool Close() {
    if (file_ != nullptr) {
      Flush();
      ok_ = std::fclose(file_) == 0 && ok_;
      file_ = nullptr;
    }
    return ok_;
  }

 private:
  void Flush() {
    ok_ = ok_ && file_ != nullptr &&
          std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
    buffer_.clear();
  }
  std::FILE* file_;
  std::string buffer_;
  bool ok_ = true;
};

// The register of Household Checking at the size limit: kLargestRegister payments of
// lines_per_entry category lines of 1.00 each, the line-th of each entry's named by name_of(line),
// its running balance MYM's own, and its account list (Household Checking and, with wallet, a
// Wallet without a register).
template <typename NameOf>
bool WriteHouseholdSet(const fs::path& accounts, const fs::path& register_file, int lines_per_entry,
                       NameOf name_of, bool wallet) {
  const long long entry_cents = 100LL * lines_per_entry;
  Writer out(register_file);
  out.Add(RegisterHeader("Household Checking"));
  for (int i = 0; i < kLargestRegister; ++i) {
    out.Add("\"" + std::to_string(i % 1000) + "\",\"12/03/97\",\"Grocer\",\"R\",\"" +
            Amount(entry_cents) + "\",\"\",\"" + Amount(-entry_cents * (i + 1)) + "\",\r\n");
    for (int line = 0; line < lines_per_entry; ++line) {
      out.Add(std::string(",\"1.00\",\"") + name_of(line) + "\",\"E\"\r\n");
    }
  }
  const std::string balance = Amount(-entry_cents * kLargestRegister);
  Writer list(accounts);
  list.Add(std::string(kAccountListHeader) +
           "\"Household Checking\",\"1234-5678\",\"*Checking\",\"\",\"\",\"" +
           std::to_string(kLargestRegister) + "\",\"\",\"\",\"" + balance + "\",\"\",\"\",\"\",\"" +
           balance + "\",\r\n" +
           (wallet ? "\"Wallet\",\"\",\"*Cash\",\"\",\"\",\"0\",\"\",\"\",\"0.00\",\"\",\"\",\"\","
                     "\"0.00\",\r\n"
                   : ""));
  return out.Close() && list.Close();
}

// The register at the size limit of kCategoryLines lines an entry, which a check finds nothing in.
bool WriteRegisterSet(const fs::path& accounts, const fs::path& register_file) {
  static constexpr const char* kCategories[] = {"Food", "Rent", "Fuel", "Gift"};
  return WriteHouseholdSet(
      accounts, register_file, kCategoryLines, [](int line) { return kCategories[line % 4]; },
      false);
}

// The register at the size limit whose kTransferLines lines an entry are all transfers to Wallet,
// an account of its list without a register (10.8 million transfers, one side created for each).
bool WriteTransferSet(const fs::path& accounts, const fs::path& register_file) {
  return WriteHouseholdSet(
      accounts, register_file, kTransferLines, [](int) { return "[Wallet]"; }, true);
}

// An account list at the size limit: kLargestRegister accounts, no registers, each line
// kListLine bytes with kValuesBeyond values beyond its columns.
bool WriteAccountList(const fs::path& accounts) {
  static constexpr const char* kTypes[] = {"*Checking", "*Savings",        "*Charge",
                                           "*Cash",     "*IRA/Keogh/401K", "Noncash"};
  Writer out(accounts);
  out.Add(kAccountListHeader);
  for (int i = 0; i < kLargestRegister; ++i) {
    std::string line = "\"Account " + std::to_string(i) + "\",\"" + std::to_string(1000 + i) + "-" +
                       std::to_string(7 * i) + "\",\"" + kTypes[i % 6] +
                       "\",\"\",\"\",\"0\",\"\",\"\",\"0.00\",\"\",\"\",\"\",\"0.00\",";
    const std::size_t value_bytes = (kListLine - line.size() - 2) / kValuesBeyond;
    for (int v = 0; v < kValuesBeyond; ++v) {
      // The last value takes what the others leave of the line, so every line is as long.
      const std::size_t bytes = v + 1 < kValuesBeyond ? value_bytes : kListLine - 2 - line.size();
      std::string value = "value " + std::to_string(v) + " of account " + std::to_string(i) + " ";
      value.resize(bytes - 3, 'x');  // within its quotes and its comma
      line += "\"" + value + "\",";
    }
    out.Add(line + "\r\n");
  }
  return out.Close();
}

// FNV-1a of the file's bytes, read in pieces; its size in *bytes.
std::uint64_t Hash(const fs::path& path, std::uintmax_t* bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  *bytes = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return 0;
  }
  std::vector<unsigned char> piece(kFlushAt);
  std::size_t got = 0;
  while ((got = std::fread(piece.data(), 1, piece.size(), file)) > 0) {
    for (std::size_t i = 0; i < got; ++i) {
      hash = (hash ^ piece[i]) * 1099511628211ULL;
    }
    *bytes += got;
  }
  std::fclose(file);
  return hash;
}

// The inputs a run converts.
enum class Input { kRegister, kTransfers, kList };

struct Run {
  const char* output;  // what it writes, as the table names it
  Input input;
  std::vector<std::string> words;  // the options, before the output's path and the inputs
  const char* file;                // the output's name in the folder
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: limit_bench PELLUCOR_CONVERT FOLDER\n");
    return 2;
  }
  const std::string converter = fs::absolute(argv[1]).string();
  const fs::path folder = argv[2];
  const fs::path register_accounts = folder / "accounts.csv";
  const fs::path register_file = folder / "register.csv";
  const fs::path list = folder / "list.csv";
  const fs::path transfer_accounts = folder / "transfer-accounts.csv";
  const fs::path transfer_file = folder / "transfers.csv";
  if (!WriteRegisterSet(register_accounts, register_file) || !WriteAccountList(list) ||
      !WriteTransferSet(transfer_accounts, transfer_file)) {
    std::fprintf(stderr, "limit_bench: cannot write the inputs into %s\n", folder.c_str());
    return 1;
  }
  const double register_bytes =
      static_cast<double>(fs::file_size(register_accounts) + fs::file_size(register_file));
  const double list_bytes = static_cast<double>(fs::file_size(list));
  const double transfer_bytes =
      static_cast<double>(fs::file_size(transfer_accounts) + fs::file_size(transfer_file));
  constexpr double kMiB = 1024.0 * 1024.0;
  std::printf(
      "peak memory at the size limit (ru_maxrss of pellucor-convert; goal: %.0fx the input or "
      "less)\n"
      "  register: %d entries of %d category lines each, %.1f MiB with its account list\n"
      "  account list: %d accounts with %d values beyond the columns each, no registers, %.1f "
      "MiB\n"
      "  transfers: %d entries of %d transfers each to an account without a register, %.1f MiB "
      "with its account list\n",
      kGoal, kLargestRegister, kCategoryLines, register_bytes / kMiB, kLargestRegister,
      kValuesBeyond, list_bytes / kMiB, kLargestRegister, kTransferLines, transfer_bytes / kMiB);

  const Run runs[] = {
      {"QIF file", Input::kRegister, {"-o"}, "out.qif"},
      {"hledger journal", Input::kRegister, {"--format", "hledger", "-o"}, "out.journal"},
      {"beancount file", Input::kRegister, {"--format", "beancount", "-o"}, "out.beancount"},
      {"--for gnucash --balances mym",
       Input::kRegister,
       {"--for", "gnucash", "--balances", "mym", "-o"},
       "gnucash.qif"},
      {"JSON report of the account list",
       Input::kList,
       {"--check", "--report-format", "json", "--report"},
       "report.json"},
      {"text report of the account list", Input::kList, {"--check", "--report"}, "report.txt"},
      {"QIF file of the transfers", Input::kTransfers, {"-o"}, "transfers.qif"},
      {"--for generic, the transfers",
       Input::kTransfers,
       {"--for", "generic", "-o"},
       "generic.qif"},
  };
  std::printf("  %-32s %9s %8s  %-14s %14s  %s\n", "output", "peak", "of input", "goal",
              "bytes out", "FNV-1a of them");
  int exit_code = 0;
  for (const Run& run : runs) {
    const fs::path output = folder / run.file;
    std::vector<std::string> words = {converter};
    words.insert(words.end(), run.words.begin(), run.words.end());
    // Named within the folder, so that the reports, which name the files, are alike in every run.
    words.push_back(run.file);
    if (run.input == Input::kList) {
      words.push_back(list.filename());
    } else if (run.input == Input::kTransfers) {
      words.insert(words.end(),
                   {"-r", "#1", transfer_file.filename(), transfer_accounts.filename()});
    } else {
      words.insert(words.end(),
                   {"-r", "#1", register_file.filename(), register_accounts.filename()});
    }
    pellucor::testing::SpawnOptions streams;
    streams.stdout_path = "/dev/null";
    streams.stderr_path = "/dev/null";
    streams.cwd = folder.string();
    const pellucor::testing::SpawnResult result = pellucor::testing::Spawn(words, streams);
    std::uintmax_t bytes = 0;
    const std::uint64_t hash = Hash(output, &bytes);
    fs::remove(output);
    if (result.exit_code != 0 || bytes == 0) {
      std::printf("  %-32s failed (exit %d): run it by hand to see why\n", run.output,
                  result.exit_code);
      exit_code = 1;
      continue;
    }
    const double peak = static_cast<double>(result.usage.ru_maxrss) * 1024.0;
    const double times = peak / (run.input == Input::kList        ? list_bytes
                                 : run.input == Input::kTransfers ? transfer_bytes
                                                                  : register_bytes);
    std::printf("  %-32s %6.2f GB %7.1fx  %-14s %14ju  %016" PRIx64 "\n", run.output, peak / 1e9,
                times, times <= kGoal ? "within" : "over the goal", bytes, hash);
  }
  return exit_code;
}
