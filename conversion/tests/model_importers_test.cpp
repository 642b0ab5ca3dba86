// The report model against the finance programs' own importers: for the samples and every fixture
// set of the importer stage, in each mode of a QIF export (for no program and for each of
// GnuCash, skrooge, KMyMoney and HomeBank, with and without MYM's balances), every account's
// "will show" figure is what that program shows of the file written
// (scripts/importers/import-qif.sh); for no program a figure is what GnuCash and skrooge both
// show, and an account that varies shows differently in the two. The model's count of accounts
// that arrive is the count the programs show with MYM's balance. Slow, as the importer stage:
// scripts/importers/install.sh installs the programs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "conversion/conversion.h"
#include "testing/files.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

const fs::path kSource(PELLUCOR_SOURCE_DIR);

struct Shown {
  std::string balance;  // two decimals, no digit groups
  std::string splits;
};

// What the program shows of the QIF file, by account name; none when it cannot import it.
std::optional<std::map<std::string, Shown>> Imported(const ImporterRules& program,
                                                     const fs::path& qif) {
  const std::string command = "bash '" + (kSource / "scripts/importers/import-qif.sh").string() +
                              "' " + std::string(program.key) + " '" + qif.string() +
                              "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return std::nullopt;
  }
  std::string out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    out.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  std::map<std::string, Shown> shown;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    const std::size_t second = line.find('\t', tab + 1);
    if (tab != std::string::npos && second != std::string::npos) {
      shown[line.substr(0, tab)] = {line.substr(tab + 1, second - tab - 1),
                                    line.substr(second + 1)};
    }
  }
  return shown;
}

struct Mode {
  Program program;  // kGeneric: a QIF file for no program (compared with GnuCash's import)
  bool balances_mym;
};

class ModelImporters : public ::testing::TestWithParam<std::string> {};

TEST_P(ModelImporters, EveryFigureIsWhatTheProgramShows) {
  const std::string set = GetParam();
  const bool samples = set == "samples";
  const fs::path folder =
      samples ? fs::path(PELLUCOR_SAMPLES_DIR) : kSource / "testing" / "importers" / set;
  std::vector<std::pair<std::size_t, std::string>> registers;
  if (samples) {
    registers = {{0, "household-checking.csv"}, {2, "gold-card.csv"}, {3, "wallet.csv"}};
  } else {
    for (std::size_t n = 1; n <= 9; ++n) {
      if (fs::exists(folder / (std::to_string(n) + ".csv"))) {
        registers.push_back({n - 1, std::to_string(n) + ".csv"});
      }
    }
  }
  const testing::TempDir dir;
  for (const Mode mode : {Mode{Program::kGeneric, false}, Mode{Program::kGeneric, true},
                          Mode{Program::kGnuCash, false}, Mode{Program::kGnuCash, true},
                          Mode{Program::kSkrooge, false}, Mode{Program::kSkrooge, true},
                          Mode{Program::kKMyMoney, false}, Mode{Program::kKMyMoney, true},
                          Mode{Program::kHomeBank, false}, Mode{Program::kHomeBank, true}}) {
    const ImporterRules& rules = RulesFor(mode.program);
    SCOPED_TRACE(std::string(rules.key) + (mode.balances_mym ? " --balances mym" : ""));
    Conversion conversion;
    ASSERT_TRUE(conversion.LoadAccountList(folder / "accounts.csv", "accounts.csv"));
    for (const auto& [index, file] : registers) {
      ASSERT_TRUE(conversion.LoadRegister(index, folder / file, file));
    }
    ASSERT_TRUE(conversion.Prepare({.program = mode.program == Program::kGeneric ? nullptr : &rules,
                                    .balances_mym = mode.balances_mym}));
    const fs::path qif = dir.path() / "out.qif";
    ASSERT_TRUE(conversion.WriteFile(qif.string(), {}));
    const ReportModel model = conversion.Model();
    const bool unpredicted = std::any_of(
        model.accounts.begin(), model.accounts.end(),
        [](const AccountReport& a) { return a.shown == pellucor::Shown::kUnpredicted; });
    // For no program, finance programs are GnuCash and skrooge: a figure is what both show.
    std::vector<std::map<std::string, Shown>> imports;
    for (const Program reader : mode.program == Program::kGeneric
                                    ? std::vector<Program>{Program::kGnuCash, Program::kSkrooge}
                                    : std::vector<Program>{mode.program}) {
      std::optional<std::map<std::string, Shown>> shown = Imported(RulesFor(reader), qif);
      if (!shown) {
        // The model does not claim to know this import (skrooge fails on some).
        EXPECT_TRUE(unpredicted) << RulesFor(reader).name << " could not import " << set;
        continue;
      }
      imports.push_back(std::move(*shown));
    }
    if (imports.empty()) {
      continue;
    }
    std::size_t arriving = 0;
    for (std::size_t a = 0; a < model.listed; ++a) {
      const AccountReport& account = model.accounts[a];
      SCOPED_TRACE(account.name);
      const std::size_t named = static_cast<std::size_t>(
          std::count_if(model.accounts.begin(), model.accounts.end(),
                        [&](const AccountReport& other) { return other.name == account.name; }));
      if (account.shown == pellucor::Shown::kUnpredicted || named > 1) {
        continue;  // accounts of one name arrive as one; the report says so
      }
      // What each program shows of it; none: no such account there.
      std::vector<std::optional<Shown>> real;
      for (const std::map<std::string, Shown>& shown : imports) {
        const auto found = shown.find(account.name);
        real.push_back(found == shown.end() ? std::nullopt : std::optional<Shown>(found->second));
      }
      const auto all = [&](const auto& test) {
        return std::all_of(real.begin(), real.end(), test);
      };
      switch (account.shown) {
        case pellucor::Shown::kAbsent:
          EXPECT_TRUE(all([](const std::optional<Shown>& r) { return !r; }));
          break;
        case pellucor::Shown::kVaries:
          EXPECT_FALSE(all([&](const std::optional<Shown>& r) {
            return r.has_value() == real[0].has_value() && (!r || r->balance == real[0]->balance);
          }));
          break;
        case pellucor::Shown::kFigure:
          for (const std::optional<Shown>& r : real) {
            EXPECT_EQ(r ? r->balance : "0.00", account.balance.PlainText());
            if (account.splits && r) {
              EXPECT_EQ(r->splits, std::to_string(*account.splits));
            }
          }
          break;
        default:
          ADD_FAILURE() << "a QIF file is never refused";
      }
      arriving += account.mym_given && all([&](const std::optional<Shown>& r) {
                    return r && r->balance == account.mym_balance.PlainText();
                  })
                      ? 1U
                      : 0U;
    }
    if (!unpredicted) {
      EXPECT_EQ(model.Arriving(), arriving);
    }
  }
}

std::vector<std::string> SetNames() {
  std::vector<std::string> names = {"samples"};
  for (const auto& entry : fs::directory_iterator(kSource / "testing" / "importers")) {
    if (entry.is_directory()) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Sets, ModelImporters, ::testing::ValuesIn(SetNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           return param.param;
                         });

}  // namespace
}  // namespace pellucor
