// Parsing speed and memory of the MYM readers on large generated exports: an account list of
// 10,000 accounts, and a register of 65,535 transactions, each with a memo line and two category
// lines.
//
// The parsers cut their text in place, so each iteration parses a fresh copy. The copy (one
// memcpy of the text into a buffer made once) and the release of the result are left out of the
// timing; BM_CopyRegisterText shows what the copy alone costs.
//
// Counters: file_bytes, the text; records_bytes, the records built; peak_bytes, the text plus the
// most bytes held in blocks during the parse; bound_bytes, twice the text plus the records, the
// most a parse may hold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/inputs.h"
#include "mym/block_usage.h"
#include "mym/mym.h"

namespace {

constexpr int kAccounts = 10000;
constexpr int kTransactions = pellucor::bench::kLargestRegister;

std::string AccountListText() {
  std::string text = pellucor::bench::kAccountListHeader;
  for (int i = 0; i < kAccounts; ++i) {
    const std::string n = std::to_string(i);
    text += "\"Account " + n + "\",\"1234-" + n + "\",\"*Checking\",\"" + n +
            "\",\"First Federal\",\"6\",\"01/02/95\",\"11/30/97\",\"2,110.57\",\"0\",\"\",\"\","
            "\"2,110.57\",\r\n";
  }
  return text;
}

std::size_t RegisterBytes(const MYMAccount* entries, std::uint16_t count) {
  std::size_t bytes = count * sizeof(MYMAccount);
  for (std::size_t i = 0; i < count; ++i) {
    bytes += entries[i].usMYMCatNum * sizeof(MYMCATEGORY);
  }
  return bytes;
}

void ReleaseRegister(MYMAccount* entries, std::uint16_t count) {
  auto* table = static_cast<MYM*>(pellucor::AllocBlock(sizeof(MYM)));
  table->mymaccount = entries;
  table->usMYMAcctNum = count;
  FreeMYMData(table, 1);
}

// Runs parse on a fresh copy of text per iteration and fills in the counters. parse returns the
// bytes of the records it built and releases them.
template <typename Parse>
void RunParse(benchmark::State& state, const std::string& text, Parse parse) {
  std::vector<char> work(text.size() + 1);
  std::size_t peak_blocks = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), text.c_str(), text.size() + 1);
    pellucor::ResetPeakBlockBytes();
    const std::size_t live_before = pellucor::CurrentBlockUsage().live_bytes;
    state.ResumeTiming();

    records = parse(work.data(), state);

    peak_blocks = std::max(peak_blocks, pellucor::CurrentBlockUsage().peak_bytes - live_before);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  const auto file = static_cast<double>(text.size() + 1);
  state.counters["file_bytes"] = file;
  state.counters["records_bytes"] = static_cast<double>(records);
  state.counters["peak_bytes"] = file + static_cast<double>(peak_blocks);
  state.counters["bound_bytes"] = 2 * file + static_cast<double>(records);
}

void BM_ParseMYMData(benchmark::State& state) {
  RunParse(state, AccountListText(), [](char* text, benchmark::State& s) {
    std::uint16_t count = 0;
    MYM* table = ParseMYMData(text, &count);
    benchmark::DoNotOptimize(table);
    s.PauseTiming();
    if (count != kAccounts) {
      s.SkipWithError("wrong number of accounts");
    }
    FreeMYMData(table, count);
    s.ResumeTiming();
    return count * sizeof(MYM);
  });
}
BENCHMARK(BM_ParseMYMData)->Unit(benchmark::kMillisecond);

void BM_ParseMYMTransData(benchmark::State& state) {
  RunParse(state, pellucor::bench::LargestRegisterText(), [](char* text, benchmark::State& s) {
    std::uint16_t count = 0;
    MYMAccount* entries = ParseMYMTransData(text, &count);
    benchmark::DoNotOptimize(entries);
    s.PauseTiming();
    if (count != kTransactions || entries[count - 1].usMYMCatNum != 2) {
      s.SkipWithError("wrong register");
    }
    const std::size_t bytes = RegisterBytes(entries, count);
    ReleaseRegister(entries, count);
    s.ResumeTiming();
    return bytes;
  });
}
BENCHMARK(BM_ParseMYMTransData)->Unit(benchmark::kMillisecond);

// What the fresh copy per iteration costs, for comparison; not part of the figures above.
void BM_CopyRegisterText(benchmark::State& state) {
  const std::string text = pellucor::bench::LargestRegisterText();
  std::vector<char> work(text.size() + 1);
  for (auto _ : state) {
    std::memcpy(work.data(), text.c_str(), text.size() + 1);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CopyRegisterText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
