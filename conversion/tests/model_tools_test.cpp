// The report model against the real tools: for the samples and every fixture set of the importer
// stage, each account's "will show" figure of a journal export is what `hledger bal`, `ledger bal`
// and `bean-query` show of the file written, a file the model says the tools refuse is refused, and
// the model's count of accounts that arrive is the count of accounts the tools show with MYM's
// balance.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "money/decimal.h"
#include "testing/files.h"
#include "testing/spawn.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

struct Set {
  std::string name;
  fs::path folder;
  std::vector<std::pair<std::size_t, std::string>> registers;  // account index, file
};

std::vector<Set> Sets() {
  std::vector<Set> sets = {
      {"samples",
       PELLUCOR_SAMPLES_DIR,
       {{0, "household-checking.csv"}, {2, "gold-card.csv"}, {3, "wallet.csv"}}}};
  const fs::path fixtures = fs::path(PELLUCOR_SOURCE_DIR) / "testing" / "importers";
  for (const auto& entry : fs::directory_iterator(fixtures)) {
    if (!entry.is_directory()) {
      continue;
    }
    Set set{entry.path().filename().string(), entry.path(), {}};
    for (std::size_t n = 1; n <= 9; ++n) {
      if (fs::exists(entry.path() / (std::to_string(n) + ".csv"))) {
        set.registers.push_back({n - 1, std::to_string(n) + ".csv"});
      }
    }
    sets.push_back(std::move(set));
  }
  return sets;
}

bool Installed(const std::string& tool) {
  return testing::Spawn({"sh", "-c", "command -v " + tool + " >/dev/null"}).exit_code == 0;
}

// The balance of each account the tool shows, by its name in the journal, in hundredths; none
// when the tool refuses the file.
std::optional<std::map<std::string, std::int64_t>> ToolBalances(const fs::path& journal,
                                                                const std::string& tool,
                                                                const fs::path& folder) {
  const fs::path out = folder / "out.csv";
  const fs::path err = folder / "err.txt";
  std::vector<std::string> words;
  char separator = ',';
  if (tool == "hledger") {
    words = {"hledger", "-f", journal.string(), "bal", "--flat", "-N", "--no-elide", "-E",
             "-O",      "csv"};
  } else if (tool == "ledger") {
    words = {"ledger",     "-f",       journal.string(),
             "bal",        "--flat",   "--empty",
             "--no-total", "--format", "%(account)\t%(display_total)\n"};
    separator = '\t';
  } else {
    words = {"bean-query", "-f", "csv", journal.string(),
             "SELECT account, sum(number) AS total GROUP BY account"};
  }
  testing::SpawnOptions streams;
  streams.stdout_path = out.string();
  streams.stderr_path = err.string();
  const testing::SpawnResult result = testing::Spawn(words, streams);
  // bean-query reports a failing balance directive on standard error and goes on.
  if (result.exit_code != 0 ||
      (tool == "bean-query" &&
       testing::ReadFile(err).find("Balance failed") != std::string::npos)) {
    return std::nullopt;
  }
  std::map<std::string, std::int64_t> balances;
  std::istringstream lines(testing::ReadFile(out));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    const std::size_t comma = line.rfind(separator);
    if (comma == std::string::npos) {
      continue;
    }
    std::string name = line.substr(0, comma);
    std::string amount = line.substr(comma + 1);
    const auto unquote = [](std::string* text) {
      if (text->size() >= 2 && text->front() == '"' && text->back() == '"') {
        *text = text->substr(1, text->size() - 2);
      }
      while (!text->empty() && text->back() == ' ') {
        text->pop_back();
      }
    };
    unquote(&name);
    unquote(&amount);
    if (const std::optional<std::int64_t> value = Decimal::ReadHundredths(amount)) {
      balances[name] = *value;
    }
  }
  return balances;
}

// hledger and ledger read the journal of --format hledger, bean-query the beancount file.
class ModelTools : public ::testing::TestWithParam<std::string> {};

TEST_P(ModelTools, EveryFigureOfAJournalIsWhatTheToolShows) {
  const std::string tool = GetParam();
  const OutputFormat format =
      tool == "bean-query" ? OutputFormat::kBeancount : OutputFormat::kHledger;
  if (!Installed(tool)) {
    GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
  }
  // The samples with one of MYM's running balances a cent off: the tools refuse the journal.
  const testing::TempDir cent;
  std::vector<Set> sets = Sets();
  Set off = sets.front();
  for (const auto& entry : fs::directory_iterator(off.folder)) {
    fs::copy_file(entry.path(), cent.path() / entry.path().filename());
  }
  std::string checking = testing::ReadFile(cent.path() / "household-checking.csv");
  ASSERT_NE(checking.find("\"1,954.80\""), std::string::npos);
  checking.replace(checking.find("\"1,954.80\""), 10, "\"1,954.81\"");
  testing::WriteFile(cent.path() / "household-checking.csv", checking);
  off.name = "samples, a cent off";
  off.folder = cent.path();
  sets.push_back(off);
  for (const Set& set : sets) {
    SCOPED_TRACE(set.name);
    Conversion conversion;
    ASSERT_TRUE(conversion.LoadAccountList(set.folder / "accounts.csv", "accounts.csv"));
    for (const auto& [index, file] : set.registers) {
      ASSERT_TRUE(conversion.LoadRegister(index, set.folder / file, file));
    }
    ASSERT_TRUE(conversion.Prepare({.format = format}));
    const testing::TempDir dir;
    const fs::path journal = dir.path() / (set.name + std::string(FormatOf(format).extension));
    ASSERT_TRUE(conversion.WriteFile(journal.string(), {.format = format}));
    const ReportModel model = conversion.Model();
    ASSERT_TRUE(model.journal);
    const std::optional<std::map<std::string, std::int64_t>> shown =
        ToolBalances(journal, tool, dir.path());
    bool refused = false;
    std::size_t arriving = 0;
    for (std::size_t a = 0; a < model.listed; ++a) {
      const AccountReport& account = model.accounts[a];
      SCOPED_TRACE(account.name);
      refused = refused || account.shown == Shown::kFileRefused;
      if (!shown) {
        continue;
      }
      ASSERT_EQ(model.journal->names[a].mym, account.name);
      const auto found = shown->find(model.journal->names[a].journal);
      const std::int64_t balance = found == shown->end() ? 0 : found->second;
      EXPECT_EQ(account.shown, Shown::kFigure);
      EXPECT_EQ(Sum::OfHundredths(balance), account.balance);
      arriving += Sum::OfHundredths(balance) == account.mym_balance ? 1U : 0U;
    }
    EXPECT_EQ(refused, !shown);
    if (shown) {
      EXPECT_EQ(model.Arriving(), arriving);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, ModelTools, ::testing::Values("hledger", "ledger", "bean-query"),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace pellucor
