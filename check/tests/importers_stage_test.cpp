// The importer stage: the QIF file of each fixture set of testing/importers/ is imported with
// GnuCash's, skrooge's, KMyMoney's and HomeBank's own importers (scripts/importers/import-qif.sh:
// the first two without a display, the other two driven on a virtual X server of their own), and
// every account they show must have the balance and number of splits that the model predicts for
// that program; the file written for MYM's balances for GnuCash, KMyMoney and HomeBank must show
// MYM's balance there for every account whose MYM figures agree. Labelled "slow": `make test` and
// `make importers` run it, after scripts/importers/install.sh has installed the programs; `make
// check` leaves it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "check/balances.h"
#include "check/importers.h"
#include "money/decimal.h"
#include "qif/qif.h"
#include "testing/files.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

const fs::path kSource(PELLUCOR_SOURCE_DIR);
const fs::path kFixtures = kSource / "testing" / "importers";

struct CommandRun {
  int status = -1;
  std::string out;
};

// Runs a command through the shell; its standard output, and its exit status.
CommandRun Command(const std::string& command) {
  CommandRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return run;
  }
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.out.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// The lines of an import whose account is not among names.
std::string Without(const std::string& lines, const std::vector<std::string>& names) {
  std::istringstream in(lines);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (std::find(names.begin(), names.end(), line.substr(0, line.find('\t'))) == names.end()) {
      kept += line + "\n";
    }
  }
  return kept;
}

// The table of a fixture set and where its records came from.
struct FixtureTable {
  MYM* table = nullptr;
  std::uint16_t count = 0;
  TableOrigin origin;
  FixtureTable() = default;
  FixtureTable(const FixtureTable&) = delete;
  FixtureTable& operator=(const FixtureTable&) = delete;
  ~FixtureTable() { FreeMYMData(table, count); }
};

void Load(const std::string& set, FixtureTable* fixture) {
  const fs::path folder = kFixtures / set;
  TableOrigin& origin = fixture->origin;
  origin.account_list.name = set + "/accounts.csv";
  ASSERT_TRUE(LoadAccountList((folder / "accounts.csv").c_str(), &fixture->table, &fixture->count,
                              {.lines = &origin.account_list.lines})
                  .ok);
  origin.registers.resize(fixture->count);
  for (std::size_t i = 0; i < fixture->count; ++i) {
    const fs::path file = folder / (std::to_string(i + 1) + ".csv");
    if (fs::exists(file)) {
      origin.registers[i].name = set + "/" + file.filename().string();
      ASSERT_TRUE(
          LoadRegister(file.c_str(), &fixture->table[i], {.lines = &origin.registers[i].lines}).ok);
    }
  }
}

CommandRun Import(const ImporterRules& rules, const fs::path& qif) {
  return Command("bash " + Quoted((kSource / "scripts/importers/import-qif.sh").string()) + " " +
                 std::string(rules.key) + " " + Quoted(qif.string()));
}

class ImporterStageTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ImporterStageTest, ProgramsShowWhatTheModelPredicts) {
  const std::string set = GetParam();
  FixtureTable fixture;
  ASSERT_NO_FATAL_FAILURE(Load(set, &fixture));
  const testing::TempDir dir;
  const fs::path qif = dir.path() / (set + ".qif");
  Status status;
  ASSERT_EQ(ExportQIF(qif.c_str(), fixture.table, fixture.count, &status), 0) << status.message;

  for (const Program program :
       {Program::kGnuCash, Program::kSkrooge, Program::kKMyMoney, Program::kHomeBank}) {
    const ImporterRules& rules = RulesFor(program);
    std::vector<std::string> unpredicted;
    const std::string predicted = ImportLines(
        PredictImport(fixture.table, fixture.count, fixture.origin, rules), &unpredicted);
    const CommandRun imported = Import(rules, qif);
    if (imported.status != 0 && !unpredicted.empty()) {
      continue;  // the model does not claim to know this import (skrooge fails on some)
    }
    ASSERT_EQ(imported.status, 0) << rules.name << " could not import " << set;
    EXPECT_EQ(predicted, Without(imported.out, unpredicted)) << set << ", " << rules.name;
  }
}

// Written for MYM's balances in a program: it shows the model's figures, and MYM's balance for
// every account whose figures agree with each other.
TEST_P(ImporterStageTest, MymBalancesArrive) {
  const std::string set = GetParam();
  const testing::TempDir dir;
  for (const Program program : {Program::kGnuCash, Program::kKMyMoney, Program::kHomeBank}) {
    const ImporterRules& rules = RulesFor(program);
    SCOPED_TRACE(std::string(rules.name) + " --balances mym");
    FixtureTable fixture;
    ASSERT_NO_FATAL_FAILURE(Load(set, &fixture));
    MYM* table = fixture.table;
    const std::uint16_t count = fixture.count;
    const TableCheck check = CheckTable(table, count, fixture.origin, nullptr);
    std::vector<BalanceRewrite> rewrites;
    ASSERT_TRUE(RewriteForBalances(table, count, &fixture.origin, check, rules, &rewrites));
    const fs::path balanced = dir.path() / (set + "-" + std::string(rules.key) + ".qif");
    Status status;
    ASSERT_EQ(ExportQIF(balanced.c_str(), table, count, &status), 0) << status.message;
    const ImportPrediction prediction = PredictImport(table, count, fixture.origin, rules);
    std::vector<std::string> unpredicted;
    const std::string predicted = ImportLines(prediction, &unpredicted);
    EXPECT_TRUE(unpredicted.empty()) << set;
    const CommandRun imported = Import(rules, balanced);
    ASSERT_EQ(imported.status, 0) << rules.name << " could not import " << set;
    EXPECT_EQ(predicted, imported.out) << set;
    for (std::size_t i = 0; i < count; ++i) {
      const std::optional<std::int64_t> mym = ConsistentBalance(check.accounts[i]);
      if (!mym) {
        continue;
      }
      const std::string name = table[i].Account_Name;
      if (std::count_if(table, table + count,
                        [&](const MYM& other) { return other.Account_Name == name; }) > 1) {
        continue;  // one account there: the report says it cannot keep them apart
      }
      std::istringstream lines(imported.out);
      std::string shown = "0.00";
      for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(name + "\t")) {
          shown = line.substr(name.size() + 1, line.find('\t', name.size() + 1) - name.size() - 1);
        }
      }
      EXPECT_EQ(shown, Decimal::FromHundredths(*mym).FormatHundredths()) << set << ", " << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FixtureSets, ImporterStageTest,
                         ::testing::Values("created", "sums", "self", "names", "splits",
                                           "investment", "twins", "merged", "large", "days",
                                           "third", "opening", "pension"));

}  // namespace
}  // namespace pellucor
