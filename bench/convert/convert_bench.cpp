// pellucor-convert end to end (read, parse, write) on a generated account list and a register of
// 65,535 entries, each with a memo line and two category lines, against cp of the same files.
//
// Usage: convert_bench PELLUCOR_CONVERT [--against KEPT_CONVERT] [benchmark options...]
// Prints the times, the input rate of the converter and its ratio to cp, and its processor time
// against that of the build before the check: measured side by side when --against names that
// build's pellucor-convert (bench/convert/run.sh builds it from the repository's history), else
// against the figure kept below, kKeptBuildCpuMs.
//
// Notes. The build before the check is 7e569d6 (the commit before the command line ran the check
// on every conversion and before the readers told what they could not read); it writes the same
// bytes for these inputs, with no findings. Measured side by side on 2026-12-17, Release builds,
// on the shared 2-core build machine (load about 9), as the median processor time (user and
// system) of 11 interleaved runs of each on these inputs, 11.7 MB:
//   7e569d6                          108.7 ms, 701 million instructions (callgrind)
//   f0d4c08, with the check          142.8 ms (1.31x), 977 million instructions
//   amounts written from their count, plain numbers told in one pass, large blocks not written
//   with zeros                       131.0 ms (1.21x), 841 million instructions
// and again later that day (load about 3, 11 interleaved runs):
//   7e569d6                          114.9 ms, 183 page faults
//   every block from calloc          139 ms (1.21x), 6,000 page faults
//   large blocks and a register's category arrays on huge-page mappings, values scanned eight
//   characters at a time, the category lines counted in the first walk
//                                    121.7 ms (1.06x), 385 page faults, 799 million instructions
// Page faults, side by side with 7e569d6 (median of 11 interleaved runs each), with transparent
// huge pages allowed (this machine: "madvise") and refused for the converter
// (PR_SET_THP_DISABLE), on 2026-12-18 (load about 20, so the processor times are rough):
//   allowed    406 against 173 faults (2.35x); 82.3 against 76.2 ms (1.08x)
//   refused    11,163 against 10,928 faults (1.02x); 239 against 232 ms (1.03x)
// Refused, both builds fault in each 4 KiB of the register's text, entries and category arrays
// (about 44 MiB), which costs them about 160 ms more; the present build's extra faults are the
// record lines the check and the report name (a size_t per entry, 512 KiB) and the count of each
// entry's category lines. With a report (--report) the prediction for GnuCash and skrooge took
// 8,800 faults, and --for gnucash --balances mym 17,500; with the prediction's arrays obtained
// once and filled again for the second program, and the rewrite's copy laid out as a load lays a
// register out, about 3,500 and 7,000 (not part of the side-by-side run: 7e569d6 has neither).
// On 2027-01-05, on a 15-core machine of the same kind (load 20 to 60; "madvise"), with the run
// now making the report model's predictions for GnuCash and skrooge (the line per account tells
// what both show), median of 11 interleaved runs each:
//   allowed    before: 93.1 against 60.3 ms (1.54x), 3,593 against 183 faults (19.6x)
//              now:    66.5 against 49.0 ms (1.36x),   376 against 183 faults (2.05x)
//   refused    before: 108.8 against 83.7 ms (1.30x), 14,350 against 15,537 faults (0.92x)
//              now:    95.5 against 71.3 ms (1.34x), 14,325 against 15,537 faults (0.92x)
// The faults came from the prediction's records and lines arrays (13 MB from the C library, each
// 4 KiB faulted in; now blocks of AllocBlock), a plain run's generic prediction (now made only
// where a category line names an account without a register) and copies of the check and the
// predictions in each report model (now shared). What remains above 7e569d6's: the record lines
// (4 bytes an entry, 64 faults, in the array that first holds the category counts) and the check's
// and the model's records of the 200 accounts (about 130 faults). The processor time above
// 7e569d6's was the two predictions (about 14 ms, nearly all of it reading the records again for
// each program) and the check. Later that day (load about 15), with the records read once for
// both programs (dates, payees, amounts as written, categories), the days read only when a line
// of the table may name an account, and amounts kept whole without a division:
//   allowed    64.0 against 53.0 ms (1.21x), 376 against 183 faults (2.05x)
//   refused    94.9 against 78.9 ms (1.20x), 14,453 against 15,538 faults (0.93x)
// and again at load 8: allowed 66.2 against 56.0 ms (1.18x), 376 against 184 faults (2.04x);
// refused 104.1 against 93.5 ms (1.11x), 14,453 against 15,538 faults (0.93x) (the 128 more
// faults refused: each record's amount as written, kept beside the one the program keeps);
// and by callgrind 1,080 million instructions before, 893 million now, against 7e569d6's 701
// million (1.54x, now 1.27x); the two predictions 272 million before, 85 million now (29 million
// of them reading the amounts once). The rest above 7e569d6's: the register's reader (459 million
// against 333), the check (52 million, most of it reading the same amounts again), less the QIF
// writer's gain (287 million against 364).
// Later on 2027-01-05 (load 2 to 9), the check's and the report model's records of the 200
// accounts: a check's account holds 488 bytes (seven exact figures of 48 bytes, its name, file and
// reason) and had eight reason texts besides, a model's account 296 bytes (two sums of 64 bytes)
// in an array grown by copies, and each model a copy of every finding. Now the reasons only of
// accounts that have one, a sum in 16 bytes (its exact value held apart), the model's array sized
// once and the findings shared: 375 faults, now 343 (perf stat, with paths as long as the bench's).
// Every amount of the usual form ("1,234.56") is read in one short pass where it is asked, under
// 80 instructions instead of 142, for the check, the prediction and the QIF writer alike: the
// check 52 million instructions, now 30 million; the whole run 818 million against 7e569d6's 701
// (1.17x; the prediction, made lighter meanwhile, 51 million). Side by side, 11 runs each:
//   allowed    1.09x to 1.15x processor time, 344 against 183 faults (1.88x)
//   refused    1.11x to 1.13x, 13,399 against 15,537 faults (0.86x)
// Median of 31 runs: user 45.5 against 39.5 ms, system 11.9 against 11.1: what remains is
// instructions, most of them the register's reader (453 million against 333). The faults above
// 7e569d6's: the reader's record lines (64), the check's accounts and the texts of their findings
// and reasons (about 50; the accounts alone 24), the prediction (about 21, and its records of 144
// bytes each on five more huge pages: 27 a run against 22), the model (about 15).
// Later on 2027-01-05 (load 3 to 11), the register's reader: its value scanner copied every value
// into a buffer of its own before it was stored, and searched every run for a quote or a comma.
// Now a value of one run (nearly every value, quoted or plain) is taken where it stands in the
// line, quoted text is searched for its closing quote alone, the text behind it for its comma
// alone, and a quote or comma met at once is taken without a search: the reader 455 million
// instructions, now 327 million, against 7e569d6's 333 million (the walks over the lines take 40
// million of them, the values' checks for findings 28 million); the whole run 828 million, 702
// million with this alone, 693 million with the other steps landed meanwhile, against 701 (0.99x).
// The record lines, and before them the counts of category lines, are on a mapping marked for huge
// pages: one fault instead of 64 where huge pages are allowed (refused, 64 as before), for 1.8 MB
// more resident (49.2 MB); their array is sized by the text (an entry every 64 bytes), so that a
// small register's takes no huge page. Side by side, 11 runs each:
//   before     allowed 1.09x processor time, 344 against 183 faults (1.88x); refused 1.10x
//   scanner    allowed 0.94x, 344 faults; refused 1.00x, 13,400 against 15,538 faults (0.86x)
//   and lines  allowed 0.97x to 1.00x, 280 against 183 faults (1.53x); refused 1.00x to 1.06x,
//              13,398 against 15,538 faults (0.86x)
// With every step above landed (c239154), on the same 15-core machine at load 4 to 5, three
// side-by-side runs of 11 each:
//   allowed    1.00x to 1.01x processor time (49.2 against 49.4 ms), 280 to 281 against 182 to
//              183 faults (1.54x)
//   refused    1.02x (75.1 against 73.6 ms), 13,398 to 13,399 against 15,537 faults (0.86x)
// A busy machine moves every figure; the ratio of interleaved runs moves much less. The wall time
// is longer than 7e569d6's by the fdatasync that makes the written file durable before it
// replaces the old one (about 45 ms on this machine's disk), which 7e569d6 did not do.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/inputs.h"
#include "mym/mym.h"
#include "qif/qif.h"
#include "testing/files.h"
#include "testing/spawn.h"

namespace {

namespace fs = std::filesystem;

// The processor time of one conversion of these inputs by the build before the check (see the
// notes at the top), and the most that the present build should take of it.
constexpr double kKeptBuildCpuMs = 108.7;
constexpr double kKeptBuildGoal = 1.2;
constexpr double kKeptBuildFaultsGoal = 2;
using pellucor::bench::Amount;
using pellucor::bench::kAccountListHeader;
using pellucor::bench::RegisterHeader;

constexpr int kEntries = pellucor::bench::kLargestRegister;
constexpr int kAccounts = 200;

struct Inputs {
  fs::path directory;
  fs::path accounts;
  fs::path register_file;
  std::uintmax_t bytes = 0;
};

// Writes an account list of kAccounts accounts of every type and a register of kEntries entries
// (alternately payments and deposits, each with a memo line and two category lines).
Inputs Generate(const fs::path& directory) {
  static constexpr const char* kTypes[] = {"*Checking", "*Savings",        "*Charge",
                                           "*Cash",     "*IRA/Keogh/401K", "Noncash"};
  Inputs inputs{directory, directory / "accounts.csv", directory / "register.csv", 0};
  {
    std::ofstream out(inputs.accounts, std::ios::binary);
    out << kAccountListHeader;
    for (int i = 0; i < kAccounts; ++i) {
      out << "\"Account " << i << "\",\"" << 1000 + i << "-" << 7 * i << "\",\"" << kTypes[i % 6]
          << "\",\"1043\",\"First Federal\",\"6\",\"01/02/95\",\"11/30/97\",\"" << Amount(i * 12345)
          << "\",\"2.5\",\"" << (i % 6 == 2 ? Amount(250000) : "") << "\",\"01/10/98\",\""
          << Amount(i * 12345) << "\",\r\n";
    }
  }
  {
    std::ofstream out(inputs.register_file, std::ios::binary);
    out << RegisterHeader("Account 0");
    for (int i = 0; i < kEntries; ++i) {
      const int cents = 100 + (i * 7919) % 500000;
      const std::string amount = Amount(cents);
      out << "\"" << (i % 3 == 0 ? std::to_string(1000 + i) : "") << "\",\"" << 1 + i % 12 << "/"
          << 1 + i % 28 << "/" << 90 + i % 10 << "\",\"Payee number " << i % 977 << "\",\""
          << (i % 4 == 0 ? "" : "R") << "\",\"" << (i % 2 == 0 ? amount : "") << "\",\""
          << (i % 2 == 1 ? amount : "") << "\",\"" << Amount(i * 31) << "\",\r\n";
      out << "\"Memo line of entry " << i << ", with a comma\"\r\n";
      out << ",\"" << Amount(cents - cents / 3) << "\",\"Category " << i % 53
          << ":Subcategory\",\"E\"\r\n";
      out << ",\"" << Amount(cents / 3) << "\",\"Category " << i % 31 << "\",\"E\"\r\n";
    }
  }
  inputs.bytes = fs::file_size(inputs.accounts) + fs::file_size(inputs.register_file);
  return inputs;
}

// Runs a program with its output and its messages thrown away (the converter tells of each account
// of these inputs without a register; run it by hand to see why it failed); its exit code, or -1.
// Adds the processor time it used (user and system) to *cpu_seconds and raises *max_rss_kb to its
// peak resident memory; *page_faults (when given) receives its page faults.
int Spawn(std::vector<std::string> words, double* cpu_seconds, long* max_rss_kb,
          long* page_faults = nullptr) {
  pellucor::testing::SpawnOptions options;
  options.stdout_path = "/dev/null";
  options.stderr_path = "/dev/null";
  const pellucor::testing::SpawnResult result = pellucor::testing::Spawn(std::move(words), options);
  const struct rusage& usage = result.usage;
  *cpu_seconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  *max_rss_kb = std::max(*max_rss_kb, usage.ru_maxrss);
  if (page_faults != nullptr) {
    *page_faults = usage.ru_minflt + usage.ru_majflt;
  }
  return result.exit_code;
}

std::string g_converter;  // path of pellucor-convert
Inputs g_inputs;

// Times the program; the counter child_cpu_ms is the processor time of one run, which a busy
// machine disturbs less than the wall-clock time, and child_max_rss_mb its peak resident memory.
void RunOrSkip(benchmark::State& state, const std::vector<std::string>& words) {
  double cpu_seconds = 0;
  long max_rss_kb = 0;
  for (auto _ : state) {
    if (Spawn(words, &cpu_seconds, &max_rss_kb) != 0) {
      state.SkipWithError(("failed: " + words[0]).c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_inputs.bytes));
  state.counters["child_cpu_ms"] =
      benchmark::Counter(cpu_seconds * 1e3 / static_cast<double>(state.iterations()));
  state.counters["child_max_rss_mb"] = benchmark::Counter(static_cast<double>(max_rss_kb) / 1e3);
}

void BM_ConvertEndToEnd(benchmark::State& state) {
  RunOrSkip(state, {g_converter, "-r", "#1", g_inputs.register_file.string(), "-o",
                    (g_inputs.directory / "out.qif").string(), g_inputs.accounts.string()});
}

void BM_CopyInputs(benchmark::State& state) {
  fs::create_directories(g_inputs.directory / "copy");
  RunOrSkip(state, {"cp", g_inputs.accounts.string(), g_inputs.register_file.string(),
                    (g_inputs.directory / "copy").string()});
}

// The same work inside one process, without starting a program.
void BM_LoadAndExportInProcess(benchmark::State& state) {
  const std::string output = (g_inputs.directory / "in-process.qif").string();
  for (auto _ : state) {
    MYM* table = nullptr;
    std::uint16_t count = 0;
    if (!pellucor::LoadAccountList(g_inputs.accounts.c_str(), &table, &count).ok ||
        !pellucor::LoadRegister(g_inputs.register_file.c_str(), &table[0]).ok ||
        ExportQIF(output.c_str(), table, count) != 0) {
      state.SkipWithError("load or export failed");
    }
    FreeMYMData(table, count);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_inputs.bytes));
}

// The kept build and the present one, run by turns on the same inputs, each kSideBySideRuns times:
// a busy machine slows both alike, so the ratio of their medians moves much less than either.
constexpr int kSideBySideRuns = 11;

struct SideBySide {
  double kept_ms = 0;         // median processor time of the kept build
  double present_ms = 0;      // and of the present one
  double kept_faults = 0;     // median page faults of the kept build
  double present_faults = 0;  // and of the present one
  bool same_bytes = false;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Whether the started programs may have transparent huge pages. A process's refusal
// (PR_SET_THP_DISABLE) passes to the programs it starts, so the runs measure a machine whose
// kernel gives none: every 4 KiB of fresh memory then costs a page fault.
enum class HugePages { kAllowed, kRefused };

// Sets the refusal for the programs started while it lives.
class HugePagesFor {
 public:
  explicit HugePagesFor(HugePages pages) {
    ::prctl(PR_SET_THP_DISABLE, pages == HugePages::kRefused ? 1 : 0, 0, 0, 0);
  }
  ~HugePagesFor() { ::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0); }
  HugePagesFor(const HugePagesFor&) = delete;
  HugePagesFor& operator=(const HugePagesFor&) = delete;
};

std::optional<SideBySide> MeasureSideBySide(const std::string& kept, HugePages pages) {
  struct Build {
    std::string converter;
    fs::path output;
    std::vector<double> cpu_ms;
    std::vector<double> faults;
  };
  Build builds[] = {{kept, g_inputs.directory / "kept.qif", {}, {}},
                    {g_converter, g_inputs.directory / "present.qif", {}, {}}};
  const HugePagesFor huge_pages(pages);
  for (int run = 0; run < kSideBySideRuns; ++run) {
    for (Build& build : builds) {
      double cpu_seconds = 0;
      long max_rss_kb = 0;
      long faults = 0;
      if (Spawn({build.converter, "-r", "#1", g_inputs.register_file.string(), "-o",
                 build.output.string(), g_inputs.accounts.string()},
                &cpu_seconds, &max_rss_kb, &faults) != 0) {
        std::fprintf(stderr, "convert_bench: %s failed\n", build.converter.c_str());
        return std::nullopt;
      }
      build.cpu_ms.push_back(cpu_seconds * 1e3);
      build.faults.push_back(static_cast<double>(faults));
    }
  }
  return SideBySide{Median(builds[0].cpu_ms), Median(builds[1].cpu_ms), Median(builds[0].faults),
                    Median(builds[1].faults),
                    pellucor::testing::ReadFile(builds[0].output) ==
                        pellucor::testing::ReadFile(builds[1].output)};
}

BENCHMARK(BM_ConvertEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CopyInputs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoadAndExportInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Shows the usual table and keeps each benchmark's real time for the summary.
class Reporter : public benchmark::ConsoleReporter {
 public:
  Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        if (const auto cpu = run.counters.find("child_cpu_ms"); cpu != run.counters.end()) {
          cpu_milliseconds[run.run_name.function_name] = cpu->second.value;
        }
        if (const auto rss = run.counters.find("child_max_rss_mb"); rss != run.counters.end()) {
          max_rss_mb[run.run_name.function_name] = rss->second.value;
        }
      }
    }
  }
  std::map<std::string, double> milliseconds;
  std::map<std::string, double> cpu_milliseconds;
  std::map<std::string, double> max_rss_mb;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: convert_bench PELLUCOR_CONVERT [--against KEPT_CONVERT] "
                 "[benchmark options...]\n");
    return 2;
  }
  g_converter = argv[1];
  argv[1] = argv[0];
  --argc;
  ++argv;
  std::string kept_converter;
  if (argc >= 3 && std::string_view(argv[1]) == "--against") {
    kept_converter = argv[2];
    argv[2] = argv[0];
    argc -= 2;
    argv += 2;
  }

  const pellucor::testing::TempDir folder;
  if (folder.path().empty()) {
    std::perror("convert_bench: no folder for the inputs");
    return 1;
  }
  g_inputs = Generate(folder.path());
  std::printf(
      "inputs: %d accounts, a register of %d entries (memo and two category lines each), "
      "%.1f MB\n",
      kAccounts, kEntries, static_cast<double>(g_inputs.bytes) / 1e6);

  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // Wall-clock time, then processor time (user and system) of the started program.
  for (const auto* times : {&reporter.milliseconds, &reporter.cpu_milliseconds}) {
    const auto convert = times->find("BM_ConvertEndToEnd");
    const auto copy = times->find("BM_CopyInputs");
    if (convert == times->end() || copy == times->end()) {
      continue;
    }
    const double rate = static_cast<double>(g_inputs.bytes) / 1e6 / (convert->second / 1e3);
    std::printf("\n%s:\n", times == &reporter.milliseconds ? "wall-clock time" : "processor time");
    std::printf(
        "  pellucor-convert end to end: %7.1f ms, %4.0f MB/s of input (goal: 100 MB/s or more)\n",
        convert->second, rate);
    std::printf(
        "  cp of the same inputs:       %7.1f ms; the converter takes %.1fx its time (goal: 10x or "
        "less)\n",
        copy->second, convert->second / copy->second);
  }
  int exit_code = 0;
  if (!kept_converter.empty()) {
    std::printf(
        "\nagainst the build before the check (7e569d6), side by side, median of %d runs each "
        "(goal: processor time %.1fx or less, page faults %.0fx or less):\n",
        kSideBySideRuns, kKeptBuildGoal, kKeptBuildFaultsGoal);
    for (const HugePages pages : {HugePages::kAllowed, HugePages::kRefused}) {
      const std::optional<SideBySide> measured = MeasureSideBySide(kept_converter, pages);
      if (!measured) {
        return 1;
      }
      const double cpu = measured->present_ms / measured->kept_ms;
      const double faults = measured->present_faults / measured->kept_faults;
      std::printf(
          "  huge pages %s: processor time %.1f ms against %.1f ms: %.2fx; page faults %.0f "
          "against %.0f: %.2fx; %s\n",
          pages == HugePages::kAllowed ? "allowed" : "refused", measured->present_ms,
          measured->kept_ms, cpu, measured->present_faults, measured->kept_faults, faults,
          measured->same_bytes ? "the same bytes out" : "but the two outputs differ");
      if (!measured->same_bytes) {
        exit_code = 1;
      }
    }
  } else if (const auto cpu = reporter.cpu_milliseconds.find("BM_ConvertEndToEnd");
             cpu != reporter.cpu_milliseconds.end()) {
    std::printf(
        "\nprocessor time against the build before the check (7e569d6, %.0f ms when measured side "
        "by side):\n  %.2fx (goal: %.1fx or less; a busy machine moves this figure, so compare "
        "builds side by side)\n",
        kKeptBuildCpuMs, cpu->second / kKeptBuildCpuMs, kKeptBuildGoal);
  }
  if (const auto rss = reporter.max_rss_mb.find("BM_ConvertEndToEnd");
      rss != reporter.max_rss_mb.end()) {
    std::printf("\npeak memory of pellucor-convert: %.1f MB resident for %.1f MB of input\n",
                rss->second, static_cast<double>(g_inputs.bytes) / 1e6);
  }
  return exit_code;
}
