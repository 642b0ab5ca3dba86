// The check of a loaded table against MYM's figures, and the report made of it, next to the
// conversion they accompany: an account list of 200 accounts and a register of 65,535 entries,
// each with a memo line, two category lines and its running balance; every tenth entry is a
// transfer to another account whose register is loaded and holds the other side (every
// thousandth goes to one without a register, and is told).
//
// BM_LoadAndExport is the conversion (read both files, write the QIF file); BM_Check the check
// of the loaded table; BM_CheckAndReport the check with the text of the whole report and of the
// lines for standard error; BM_LoadKeepingFindings and BM_Load the reading with and without the
// readers' findings, whose difference is what telling them costs the reading. The summary at the
// end gives each as a share of the conversion's time.
//
// Times on a shared machine vary from run to run; instruction counts do not. `check_bench --once`
// runs each step once, without timing, for counting under callgrind, one step at a time:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*OnceCheck(*'
//       build/bench/check_bench --once
// with OnceConversion, OnceLoad, OnceLoadKeepingFindings, OnceCheck or OnceCheckAndReport.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bench/inputs.h"
#include "check/check.h"
#include "conversion/report.h"
#include "mym/mym.h"
#include "qif/qif.h"
#include "testing/files.h"

namespace {

namespace fs = std::filesystem;
using pellucor::bench::Amount;
using pellucor::bench::kAccountListHeader;
using pellucor::bench::RegisterHeader;

constexpr int kEntries = pellucor::bench::kLargestRegister;
constexpr int kAccounts = 200;

struct Inputs {
  fs::path directory;
  fs::path accounts;
  fs::path register_file;   // of account 0
  fs::path other_register;  // of account 1: the other sides of account 0's transfers to it
  fs::path output;
};

Inputs Generate(const fs::path& directory) {
  Inputs inputs{directory, directory / "accounts.csv", directory / "register.csv",
                directory / "other.csv", directory / "out.qif"};
  std::string main_register = RegisterHeader("Account 0");
  std::string other_register = RegisterHeader("Account 1");
  long long balance = 0;
  long long other_balance = 0;
  int other_entries = 0;
  for (int i = 0; i < kEntries; ++i) {
    const long long cents = 100 + (i * 7919LL) % 500000;
    const bool payment = i % 2 == 0;
    balance += payment ? -cents : cents;
    const std::string date = std::to_string(1 + i % 12) + "/" + std::to_string(1 + i % 28) + "/" +
                             std::to_string(90 + i % 10);
    main_register += "\"" + (i % 3 == 0 ? std::to_string(1000 + i) : "") + "\",\"" + date +
                     "\",\"Payee number " + std::to_string(i % 977) + "\",\"R\",\"" +
                     (payment ? Amount(cents) : "") + "\",\"" + (payment ? "" : Amount(cents)) +
                     "\",\"" + Amount(balance) + "\",\r\n";
    main_register += "\"Memo line of entry " + std::to_string(i) + ", with a comma\"\r\n";
    if (i % 10 == 0) {
      const bool loaded = i % 1000 != 0;
      main_register +=
          ",\"" + Amount(cents) + "\",\"[Account " + (loaded ? "1" : "2") + "]\",\"T\"\r\n";
      if (loaded) {
        other_balance += payment ? cents : -cents;
        ++other_entries;
        other_register += "\"\",\"" + date + "\",\"From account 0\",\"\",\"" +
                          (payment ? "" : Amount(cents)) + "\",\"" +
                          (payment ? Amount(cents) : "") + "\",\"" + Amount(other_balance) +
                          "\",\r\n,\"" + Amount(cents) + "\",\"[Account 0]\",\"T\"\r\n";
      }
    } else {
      main_register += ",\"" + Amount(cents - cents / 3) + "\",\"Category " +
                       std::to_string(i % 53) + ":Subcategory\",\"E\"\r\n";
      main_register +=
          ",\"" + Amount(cents / 3) + "\",\"Category " + std::to_string(i % 31) + "\",\"E\"\r\n";
    }
  }
  std::ofstream(inputs.register_file, std::ios::binary) << main_register;
  std::ofstream(inputs.other_register, std::ios::binary) << other_register;

  std::ofstream out(inputs.accounts, std::ios::binary);
  out << kAccountListHeader;
  for (int i = 0; i < kAccounts; ++i) {
    const int entries = i == 0 ? kEntries : i == 1 ? other_entries : 0;
    const long long account_balance = i == 0 ? balance : i == 1 ? other_balance : i * 12345LL;
    out << "\"Account " << i << "\",\"" << 1000 + i << "\",\"*Checking\",\"\",\"\",\"" << entries
        << "\",\"\",\"\",\"" << Amount(account_balance) << "\",\"\",\"\",\"\",\""
        << Amount(account_balance) << "\",\r\n";
  }
  return inputs;
}

Inputs g_inputs;

// Whether a load keeps the readers' findings, as pellucor-convert does, or leaves them.
enum class ReaderFindings { kLeft, kKept };

// The loaded table of the inputs, with where its records came from.
struct Loaded {
  explicit Loaded(ReaderFindings reader_findings = ReaderFindings::kLeft) {
    pellucor::Findings* const kept = reader_findings == ReaderFindings::kKept ? &findings : nullptr;
    origin.account_list.name = g_inputs.accounts.string();
    ok = pellucor::LoadAccountList(g_inputs.accounts.c_str(), &table, &count,
                                   {.lines = &origin.account_list.lines, .findings = kept})
             .ok;
    origin.registers.resize(count);
    origin.registers[0].name = g_inputs.register_file.string();
    origin.registers[1].name = g_inputs.other_register.string();
    ok = ok &&
         pellucor::LoadRegister(g_inputs.register_file.c_str(), &table[0],
                                {.lines = &origin.registers[0].lines, .findings = kept})
             .ok &&
         pellucor::LoadRegister(g_inputs.other_register.c_str(), &table[1],
                                {.lines = &origin.registers[1].lines, .findings = kept})
             .ok;
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  ~Loaded() { FreeMYMData(table, count); }

  MYM* table = nullptr;
  std::uint16_t count = 0;
  pellucor::TableOrigin origin;
  pellucor::Findings findings;
  bool ok = false;
};

// One conversion: both files read, the QIF file written. False when something failed.
bool Convert() {
  const Loaded loaded;
  return loaded.ok && ExportQIF(g_inputs.output.c_str(), loaded.table, loaded.count) == 0;
}

// The check of a loaded table; the number of its findings.
std::size_t Check(const Loaded& loaded) {
  pellucor::Findings findings;
  const pellucor::TableCheck check =
      pellucor::CheckTable(loaded.table, loaded.count, loaded.origin, &findings);
  benchmark::DoNotOptimize(findings.data());
  return findings.size() + check.Agreeing();
}

// The check with everything pellucor-convert makes of it: the findings in file order, the lines
// for standard error and the whole report. The number of bytes of text.
std::size_t CheckAndReport(const Loaded& loaded) {
  pellucor::Findings findings = loaded.findings;
  const pellucor::TableCheck check =
      pellucor::CheckTable(loaded.table, loaded.count, loaded.origin, &findings);
  pellucor::SortInFileOrder({loaded.origin.account_list.name, loaded.origin.registers[0].name,
                             loaded.origin.registers[1].name},
                            &findings);
  pellucor::ReportModel model;
  model.accounts_file = loaded.origin.account_list.name;
  model.findings = std::make_shared<const pellucor::Findings>(std::move(findings));
  model.check = std::make_shared<const pellucor::TableCheck>(check);
  pellucor::FillFromCheck(loaded.origin, &model);
  const std::string told =
      pellucor::FindingsText(*model.findings) + pellucor::AccountLinesText(model);
  const std::string report = pellucor::ReportText(model);
  benchmark::DoNotOptimize(report.data());
  return told.size() + report.size();
}

void BM_LoadAndExport(benchmark::State& state) {
  for (auto _ : state) {
    if (!Convert()) {
      state.SkipWithError("load or export failed");
      break;
    }
  }
}

void BM_Load(benchmark::State& state) {
  for (auto _ : state) {
    const Loaded loaded;
    benchmark::DoNotOptimize(loaded.table);
  }
}

void BM_LoadKeepingFindings(benchmark::State& state) {
  std::size_t findings = 0;
  for (auto _ : state) {
    const Loaded loaded(ReaderFindings::kKept);
    findings = loaded.findings.size();
  }
  state.counters["findings"] = static_cast<double>(findings);
}

void BM_Check(benchmark::State& state) {
  const Loaded loaded;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Check(loaded));
  }
}

void BM_CheckAndReport(benchmark::State& state) {
  const Loaded loaded(ReaderFindings::kKept);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = CheckAndReport(loaded);
  }
  state.counters["text_bytes"] = static_cast<double>(bytes);
}

// Only reading the amount texts that the check reads, for comparison: exactly, as the check
// reads them, and through the general Decimal.
void BM_ReadAmounts(benchmark::State& state) {
  const Loaded loaded;
  const bool general = state.range(0) != 0;
  const auto read = [general](const char* text) -> std::int64_t {
    return general ? pellucor::Decimal::Read(text).WrittenHundredths()
                   : pellucor::Decimal::ReadHundredths(text).value_or(0);
  };
  for (auto _ : state) {
    std::int64_t total = 0;
    const MYM& account = loaded.table[0];
    for (std::size_t k = 0; k < account.usMYMAcctNum; ++k) {
      const MYMAccount& entry = account.mymaccount[k];
      total += read(entry.sOut[0] != '\0' ? entry.sOut : entry.sIn);
      total += read(entry.sBalance);
      for (std::size_t c = 0; c < entry.usMYMCatNum; ++c) {
        total += read(entry.MYMCat[c].Amount);
      }
    }
    benchmark::DoNotOptimize(total);
  }
}

// Each step once, for counting instructions (see the top of the file). Not inlined, so that
// callgrind can start and stop counting at each.
[[gnu::noinline]] bool OnceConversion() {
  return Convert();
}
[[gnu::noinline]] bool OnceLoad() {
  const Loaded loaded;
  return loaded.ok;
}
[[gnu::noinline]] bool OnceLoadKeepingFindings() {
  const Loaded loaded(ReaderFindings::kKept);
  return loaded.ok;
}
[[gnu::noinline]] std::size_t OnceCheck(const Loaded& loaded) {
  return Check(loaded);
}
[[gnu::noinline]] std::size_t OnceCheckAndReport(const Loaded& loaded) {
  return CheckAndReport(loaded);
}

int RunOnce() {
  if (!OnceConversion() || !OnceLoad() || !OnceLoadKeepingFindings()) {
    std::fputs("check_bench: load or export failed\n", stderr);
    return 1;
  }
  const Loaded loaded;
  const Loaded telling(ReaderFindings::kKept);
  std::printf("check: %zu, check and report: %zu\n", OnceCheck(loaded),
              OnceCheckAndReport(telling));
  return 0;
}

BENCHMARK(BM_ReadAmounts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadAndExport)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadKeepingFindings)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CheckAndReport)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class Reporter : public benchmark::ConsoleReporter {
 public:
  Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        milliseconds[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
  }
  std::map<std::string, double> milliseconds;
};

}  // namespace

int main(int argc, char** argv) {
  const pellucor::testing::TempDir folder;
  if (folder.path().empty()) {
    std::perror("check_bench: no folder for the inputs");
    return 1;
  }
  g_inputs = Generate(folder.path());
  std::printf(
      "inputs: %d accounts, a register of %d entries and one of its transfers' other "
      "sides, %.1f MB\n",
      kAccounts, kEntries,
      static_cast<double>(fs::file_size(g_inputs.accounts) + fs::file_size(g_inputs.register_file) +
                          fs::file_size(g_inputs.other_register)) /
          1e6);

  if (argc > 1 && std::string_view(argv[1]) == "--once") {
    const int status = RunOnce();
    fs::remove_all(g_inputs.directory);
    return status;
  }

  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto time = [&](const char* name) -> std::optional<double> {
    const auto found = reporter.milliseconds.find(name);
    return found == reporter.milliseconds.end() ? std::nullopt
                                                : std::optional<double>(found->second);
  };
  if (const std::optional<double> convert = time("BM_LoadAndExport")) {
    std::printf("\nthe conversion (read, write the QIF file): %.2f ms of processor time\n",
                *convert);
    const auto share = [&](const char* what, double milliseconds) {
      std::printf("  %-44s %7.2f ms, %5.1f%% of the conversion\n", what, milliseconds,
                  100.0 * milliseconds / *convert);
    };
    if (const std::optional<double> check = time("BM_Check")) {
      share("the check", *check);
    }
    const std::optional<double> report = time("BM_CheckAndReport");
    if (report) {
      share("the check and the report", *report);
    }
    const std::optional<double> load = time("BM_Load");
    const std::optional<double> keeping = time("BM_LoadKeepingFindings");
    if (load && keeping) {
      share("the readers' findings (reading with - without)", *keeping - *load);
      if (report) {
        share("all that telling adds to a conversion", *report + *keeping - *load);
      }
    }
  }
  return 0;
}
