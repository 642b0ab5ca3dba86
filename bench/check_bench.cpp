// The check of a loaded table against MYM's figures, and the report made of it, next to the
// conversion they accompany: an account list of 200 accounts and a register of 65,535 entries,
// each with a memo line, two category lines and its running balance; every tenth entry is a
// transfer to another account whose register is loaded and holds the other side (every
// thousandth goes to one without a register, and is told).
//
// BM_LoadAndExport is the conversion (read both files, write the QIF file); BM_Check the check
// of the loaded table; BM_CheckAndReport the check with the text of the whole report and of the
// lines for standard error. The summary at the end gives the check's time as a share of the
// conversion's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/inputs.h"
#include "check/check.h"
#include "cli/report.h"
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

// The loaded table of the inputs, with where its records came from.
struct Loaded {
  Loaded() {
    origin.account_list.name = g_inputs.accounts.string();
    ok = pellucor::LoadAccountList(g_inputs.accounts.c_str(), &table, &count,
                                   &origin.account_list.lines)
             .ok;
    origin.registers.resize(count);
    origin.registers[0].name = g_inputs.register_file.string();
    origin.registers[1].name = g_inputs.other_register.string();
    ok = ok &&
         pellucor::LoadRegister(g_inputs.register_file.c_str(), &table[0],
                                &origin.registers[0].lines)
             .ok &&
         pellucor::LoadRegister(g_inputs.other_register.c_str(), &table[1],
                                &origin.registers[1].lines)
             .ok;
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  ~Loaded() { FreeMYMData(table, count); }

  MYM* table = nullptr;
  std::uint16_t count = 0;
  pellucor::TableOrigin origin;
  bool ok = false;
};

void BM_LoadAndExport(benchmark::State& state) {
  for (auto _ : state) {
    const Loaded loaded;
    if (!loaded.ok || ExportQIF(g_inputs.output.c_str(), loaded.table, loaded.count) != 0) {
      state.SkipWithError("load or export failed");
      break;
    }
  }
}

void BM_Check(benchmark::State& state) {
  const Loaded loaded;
  std::size_t findings_count = 0;
  std::size_t agreeing = 0;
  for (auto _ : state) {
    pellucor::Findings findings;
    const pellucor::TableCheck check =
        pellucor::CheckTable(loaded.table, loaded.count, loaded.origin, &findings);
    findings_count = findings.size();
    agreeing = check.Agreeing();
    benchmark::DoNotOptimize(findings.data());
  }
  state.counters["findings"] = static_cast<double>(findings_count);
  state.counters["agreeing"] = static_cast<double>(agreeing);
}

void BM_CheckAndReport(benchmark::State& state) {
  const Loaded loaded;
  std::size_t bytes = 0;
  for (auto _ : state) {
    pellucor::Findings findings;
    const pellucor::TableCheck check =
        pellucor::CheckTable(loaded.table, loaded.count, loaded.origin, &findings);
    pellucor::SortInFileOrder({loaded.origin.account_list.name, loaded.origin.registers[0].name,
                               loaded.origin.registers[1].name},
                              &findings);
    const std::string told = pellucor::FindingsText(findings) + pellucor::SummaryText(check);
    const std::string report =
        pellucor::ReportText(loaded.origin.account_list.name, findings, check);
    bytes = told.size() + report.size();
    benchmark::DoNotOptimize(report.data());
  }
  state.counters["text_bytes"] = static_cast<double>(bytes);
}

// Only reading the amount texts that the check reads, for comparison.
void BM_ReadAmounts(benchmark::State& state) {
  const Loaded loaded;
  for (auto _ : state) {
    std::int64_t total = 0;
    const MYM& account = loaded.table[0];
    for (std::size_t k = 0; k < account.usMYMAcctNum; ++k) {
      const MYMAccount& entry = account.mymaccount[k];
      total += pellucor::Decimal::Read(entry.sOut[0] != '\0' ? entry.sOut : entry.sIn)
                   .WrittenHundredths();
      total += pellucor::Decimal::Read(entry.sBalance).WrittenHundredths();
      for (std::size_t c = 0; c < entry.usMYMCatNum; ++c) {
        total += pellucor::Decimal::Read(entry.MYMCat[c].Amount).WrittenHundredths();
      }
    }
    benchmark::DoNotOptimize(total);
  }
}

BENCHMARK(BM_ReadAmounts)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadAndExport)->Unit(benchmark::kMillisecond)->MinTime(1.0);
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

  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto convert = reporter.milliseconds.find("BM_LoadAndExport");
  if (convert != reporter.milliseconds.end()) {
    for (const char* name : {"BM_Check", "BM_CheckAndReport"}) {
      if (const auto found = reporter.milliseconds.find(name);
          found != reporter.milliseconds.end()) {
        std::printf("%-18s %7.2f ms of processor time, %5.1f%% of the conversion's %.2f ms\n", name,
                    found->second, 100.0 * found->second / convert->second, convert->second);
      }
    }
  }
  return 0;
}
