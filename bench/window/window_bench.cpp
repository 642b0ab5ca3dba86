// The desktop program's largest lists, driven through its real list box on Qt's offscreen
// platform: loading a register of 65,535 entries (each with a memo and two category lines) until
// its lines are laid out and painted, View MYM Transactions on that register, into an empty
// list and into a list that already holds three views (the fourth press), and its export as a
// QIF file, generic and for GnuCash with MYM's balances; and the review of every account
// opened on that register, for no program and for GnuCash with MYM's balances (goal: under
// 300 ms each).
//
// Counters: lines, the register list's lines after the command; max_rss_mb, the process's peak
// resident memory so far.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/inputs.h"
#include "pm/pm_test.h"
#include "shell/ids.h"
#include "shell/shell.h"
#include "testing/files.h"

namespace {

constexpr int kEntries = pellucor::bench::kLargestRegister;

std::string AccountListText() {
  return "\"Account List\",\"12/31/97\"\r\n\"Name\",\"Number\",\"Type\"\r\n"
         "\"Household Checking\",\"1234-5678\",\"*Checking\",\r\n";
}

// The two export files in a folder of their own, removed at the end.
class Files {
 public:
  Files() {
    pellucor::testing::WriteFile(accounts(), AccountListText());
    pellucor::testing::WriteFile(register_file(), pellucor::bench::LargestRegisterText());
  }

  std::string accounts() const { return folder_ / "accounts.csv"; }
  std::string register_file() const { return folder_ / "register.csv"; }
  std::string output() const { return folder_ / "out.qif"; }

 private:
  pellucor::testing::TempDir folder_;
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

// The program up to its message loop with the account list loaded; ended when the benchmark ends.
class Program {
 public:
  explicit Program(benchmark::State& state) {
    pm::test::Reset();
    if (!pellucor::StartProgram()) {
      state.SkipWithError("the program did not start");
      return;
    }
    pm::test::ProcessEvents();
    if (!pellucor::LoadAccountsFromPath(hwndClient, TheFiles().accounts())) {
      state.SkipWithError("the account list did not load");
    }
    pm::test::ProcessEvents();
  }
  ~Program() {
    pellucor::ReleaseAccountTable();
    pellucor::EndProgram();
    pm::test::Reset();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  static HWND RegisterList() { return WinWindowFromID(hwndClient, pellucor::kIdRegisterList); }
  static LONG Lines() {
    return static_cast<LONG>(WinSendMsg(RegisterList(), LM_QUERYITEMCOUNT, MPVOID, MPVOID));
  }
  static void EmptyRegisterList() {
    WinSendMsg(RegisterList(), LM_DELETEALL, MPVOID, MPVOID);
    pm::test::ProcessEvents();
  }
  static void View() {
    WinSendMsg(hwndClient, WM_COMMAND, MPFROMSHORT(pellucor::kIdViewTransactions),
               MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
  }
  // Lets the list lay its lines out and paints it, as the screen would show it.
  static void Show() {
    pm::test::ProcessEvents();
    benchmark::DoNotOptimize(pm::test::Grab(RegisterList()).rgb.data());
  }
};

void Counters(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["lines"] = static_cast<double>(Program::Lines());
  state.counters["max_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LoadLargeRegister(benchmark::State& state) {
  const Program program(state);
  for (auto _ : state) {
    state.PauseTiming();
    Program::EmptyRegisterList();
    state.ResumeTiming();
    if (!pellucor::LoadRegisterFromPath(hwndClient, 0, TheFiles().register_file())) {
      state.SkipWithError("the register did not load");
      break;
    }
    Program::Show();
  }
  Counters(state);
}
BENCHMARK(BM_LoadLargeRegister)->Unit(benchmark::kMillisecond)->Iterations(5);

// Arg: how many views the list holds already.
void BM_ViewTransactions(benchmark::State& state) {
  const Program program(state);
  if (!pellucor::LoadRegisterFromPath(hwndClient, 0, TheFiles().register_file())) {
    state.SkipWithError("the register did not load");
  }
  for (auto _ : state) {
    state.PauseTiming();
    Program::EmptyRegisterList();
    for (int64_t i = 0; i < state.range(0); ++i) {
      Program::View();
    }
    Program::Show();
    state.ResumeTiming();
    Program::View();
    Program::Show();
  }
  Counters(state);
}
BENCHMARK(BM_ViewTransactions)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(3);

// File > Export of the loaded register as a QIF file, the completion box answered at once. First
// arg 0: the generic QIF file; 1: for GnuCash, with MYM's balances made to arrive there. Second
// arg 0: an export again of the same table, as when the user exports once more (the first export,
// with the check, and for GnuCash the rewrite and the prediction, is made before the timing); 1:
// the first export after the register is loaded again, which makes those steps.
void BM_Export(benchmark::State& state) {
  const Program program(state);
  const auto load = [&]() {
    return pellucor::LoadRegisterFromPath(hwndClient, 0, TheFiles().register_file());
  };
  if (!load()) {
    state.SkipWithError("the register did not load");
  }
  pellucor::Choose(state.range(0) == 0 ? pellucor::ExportChoice{}
                                       : pellucor::ExportChoice{pellucor::Program::kGnuCash, true});
  const bool first = state.range(1) == 1;
  const std::string output = TheFiles().output();
  const auto once = [&]() {
    return pellucor::ExportToPath(hwndClient, output, pellucor::ExportFormat::kQif).ok;
  };
  if (!once()) {
    state.SkipWithError("the export failed");
  }
  for (auto _ : state) {
    if (first) {
      state.PauseTiming();
      Program::EmptyRegisterList();
      const bool loaded = load().ok;
      pm::test::ProcessEvents();
      state.ResumeTiming();
      if (!loaded) {
        state.SkipWithError("the register did not load");
        break;
      }
    }
    if (!once()) {
      state.SkipWithError("the export failed");
      break;
    }
    pm::test::ProcessEvents();
  }
  pellucor::Choose({});
  Counters(state);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(5)->ArgsProduct({{0, 1}, {0, 1}});

// Files > Review Accounts on the large register: from the command until the review is up with
// the register's entries in its lower list, laid out and painted (the account with the register
// is the one selected at the start), then closed. Each time as the first review after the
// register's load, so the check (and for GnuCash the rewrite and the prediction) is made in the
// time: the register is removed and loaded again between the timings. Arg 0: no program; 1: for
// GnuCash, with MYM's balances made to arrive there.
void BM_ReviewLargeRegister(benchmark::State& state) {
  const Program program(state);
  pellucor::Choose(state.range(0) == 0 ? pellucor::ExportChoice{}
                                       : pellucor::ExportChoice{pellucor::Program::kGnuCash, true});
  LONG shown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    pm::test::SelectItem(WinWindowFromID(hwndClient, pellucor::kIdAccountList), 0);
    pm::test::OnNextModal([](HWND box) { pm::test::PressButton(box, MBID_YES); });
    pellucor::RemoveRegister(hwndClient);
    if (!pellucor::LoadRegisterFromPath(hwndClient, 0, TheFiles().register_file())) {
      state.SkipWithError("the register did not load");
      break;
    }
    pm::test::ProcessEvents();
    state.ResumeTiming();
    pm::test::OnNextModal([&shown](HWND dialog) {
      const HWND entries = WinWindowFromID(dialog, pellucor::kIdReviewEntries);
      pm::test::ProcessEvents();
      benchmark::DoNotOptimize(pm::test::Grab(entries).rgb.data());
      shown = static_cast<LONG>(WinSendMsg(entries, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
      pm::test::PressButton(dialog, DID_OK);
    });
    WinSendMsg(hwndClient, WM_COMMAND, MPFROMSHORT(pellucor::kCmdReviewAccounts),
               MPFROM2SHORT(CMDSRC_MENU, FALSE));
  }
  pellucor::Choose({});
  if (shown != kEntries) {
    state.SkipWithError("the review did not show every entry");
  }
  state.counters["entries_shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_ReviewLargeRegister)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  // The GUI tests' screen, which has room for the window at its layout size.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", WINDOW_BENCH_PLATFORM);
  }
  benchmark::Initialize(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  pm::test::Install();  // boxes are answered at once, as in the GUI tests
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
