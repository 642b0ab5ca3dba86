// The journal next to the QIF file it stands beside: the register of 65,535 entries (each with a
// memo line and two category lines, bench/inputs.h) written as QIF, as an hledger/ledger journal
// and as a beancount file, into memory, from the same loaded and checked table. The journal lays
// the table out first (transactions, their order within each day, the assertions); that is
// measured on its own too. BM_Check is the check that every journal needs and the QIF does not.
// bytes_per_second is the output written, summed over the iterations.
//
// Measured (Release, the least CPU time of 8 to 12 repetitions, on a shared 2-core machine under
// load, so only the ratios count), before and after the journal writer was made to gather its
// output in one buffer handed on in 64 KiB pieces, to read record fields within their bounds, to
// keep the postings of all transactions in one array, to sort only what is out of order, and to
// skip the placing within a day where the sorted order keeps every register's order already:
//   BM_WriteQIF               51.4 ms  ->  55 ms    (8.4 MB)
//   BM_WriteHledgerJournal   116.7 ms  ->  72-77 ms (18.4 MB; 2.3x the QIF's time -> 1.3x)
//   BM_WriteBeancount        130.4 ms  ->  75-80 ms (2.5x -> 1.35x)
//   BM_PlanJournal            41.5 ms  ->  21 ms
// The journal is 2.2 times the QIF's size (the postings' columns, the assertions), so per byte
// written it was then the faster of the two.
// Then the QIF writer learnt to write an amount from its hundredths. On an idle 2-core machine
// (median of 5): BM_WriteQIF 27.2 ms (293 MB/s), BM_WriteHledgerJournal 65.8 ms (267 MB/s),
// BM_WriteBeancount 69.4 ms (251 MB/s): per byte written the journal runs at 91% of the QIF
// writer's rate; per entry it takes 2.4 times as long, writing 2.2 times the bytes.
// Then the journal was split into its plan (journal/plan.h) and a writer per syntax over it, its
// postings in one array obtained once at their full size, 24 bytes each instead of 48. Side by
// side with the build before (4 rounds of 6 repetitions, interleaved, on the shared 15-core
// machine at a load of 24 to 44, so only the ratios count), least processor time before -> after:
//   BM_WriteHledgerJournal   42.5 ms  ->  39.6 ms  (median 0.93x)
//   BM_WriteBeancount        41.1 ms  ->  39.7 ms  (median 0.93x)
//   BM_PlanJournal            7.5 ms  ->   7.0 ms  (median 0.93x)
// Peak memory (/usr/bin/time -v, pellucor-convert --format hledger or beancount -o FILE) on a
// register at the size limit, 240 MiB: 65,535 entries of 200 category lines each (13.1 million
// lines of 20 bytes): 2.36 GB -> 1.50 GB, the same bytes out. Of those 1.50 GB, the loaded table
// takes 1.18 GB (90 bytes a category line), the plan's postings 315 MB.
// Then a posting that books a category line's amount (32 bits) in an account, nothing more, takes
// a slot of 8 bytes (JournalPlan::PostingSlot), and the others are held whole beside the slots;
// the plan is made once for the report and the writer. At the size limit (bench/limit, 65,535
// entries of 201 category lines) a journal's peak 1.54 GB -> 1.33 GB, the plan's postings 106 MB,
// the same bytes out. Side by side (Release, medians of 5, two rounds interleaved, the 15-core
// machine shared), before -> after: BM_WriteHledgerJournal 42.9, 46.9 ms -> 38.6, 41.7 ms;
// BM_WriteBeancount 44.1, 41.8 ms -> 40.8, 39.7 ms; BM_PlanJournal 6.1, 5.9 ms -> 5.9, 6.1 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/inputs.h"
#include "check/check.h"
#include "journal/journal.h"
#include "mym/mym.h"
#include "qif/qif.h"
#include "testing/files.h"

namespace {

using pellucor::bench::kAccountListHeader;

// The sample account list with the largest register loaded into Household Checking.
class Loaded {
 public:
  Loaded() {
    const std::string accounts = dir_ / "accounts.csv";
    const std::string register_file = dir_ / "register.csv";
    pellucor::testing::WriteFile(
        accounts, std::string(kAccountListHeader) +
                      "\"Household Checking\",\"1234-5678\",\"*Checking\",\"\",\"\",\"65535\",\"\","
                      "\"\",\"1,954.80\",\"\",\"\",\"\",\"1,954.80\",\r\n");
    pellucor::testing::WriteFile(register_file, pellucor::bench::LargestRegisterText());
    origin_.account_list.name = accounts;
    origin_.registers.resize(1);
    origin_.registers[0].name = register_file;
    ok_ = pellucor::LoadAccountList(accounts.c_str(), &table_, &count_) &&
          pellucor::LoadRegister(register_file.c_str(), table_,
                                 {.lines = &origin_.registers[0].lines});
    check_ = pellucor::CheckTable(table_, count_, origin_, nullptr);
  }
  ~Loaded() { FreeMYMData(table_, count_); }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;

  bool ok() const { return ok_; }
  MYM* table() { return table_; }
  std::uint16_t count() const { return count_; }
  const pellucor::TableCheck& check() const { return check_; }
  const pellucor::TableOrigin& origin() const { return origin_; }

 private:
  pellucor::testing::TempDir dir_;
  MYM* table_ = nullptr;
  std::uint16_t count_ = 0;
  pellucor::TableOrigin origin_;
  pellucor::TableCheck check_;
  bool ok_ = false;
};

Loaded& Input() {
  static Loaded loaded;
  return loaded;
}

void BM_WriteQIF(benchmark::State& state) {
  Loaded& input = Input();
  std::int64_t written = 0;
  for (auto _ : state) {
    pellucor::StringSink sink;
    pellucor::WriteQIF(sink, input.table(), input.count());
    written += static_cast<std::int64_t>(sink.text().size());
    benchmark::DoNotOptimize(sink.text().data());
  }
  state.SetBytesProcessed(written);
  state.counters["entries"] = pellucor::bench::kLargestRegister;
}

void WriteJournal(benchmark::State& state, pellucor::JournalFormat format) {
  Loaded& input = Input();
  std::int64_t written = 0;
  for (auto _ : state) {
    pellucor::StringSink sink;
    const pellucor::Status status = pellucor::WriteJournal(
        sink, input.table(), input.count(), input.check(), input.origin(), {format, nullptr});
    if (!status) {
      state.SkipWithError(status.message.c_str());
      return;
    }
    written += static_cast<std::int64_t>(sink.text().size());
    benchmark::DoNotOptimize(sink.text().data());
  }
  state.SetBytesProcessed(written);
  state.counters["entries"] = pellucor::bench::kLargestRegister;
}

void BM_WriteHledgerJournal(benchmark::State& state) {
  WriteJournal(state, pellucor::JournalFormat::kLedger);
}

void BM_WriteBeancount(benchmark::State& state) {
  WriteJournal(state, pellucor::JournalFormat::kBeancount);
}

void BM_PlanJournal(benchmark::State& state) {
  Loaded& input = Input();
  for (auto _ : state) {
    pellucor::JournalNotes notes;
    benchmark::DoNotOptimize(pellucor::PlanJournal(input.table(), input.count(), input.check(),
                                                   input.origin(), {}, &notes));
  }
}

void BM_Check(benchmark::State& state) {
  Loaded& input = Input();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        pellucor::CheckTable(input.table(), input.count(), input.origin(), nullptr));
  }
}

BENCHMARK(BM_WriteQIF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteHledgerJournal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBeancount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanJournal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!Input().ok()) {
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
