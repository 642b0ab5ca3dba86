#include "check/importers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "money/decimal.h"
#include "testing/files.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(PELLUCOR_SOURCE_DIR) / "testing" / "importers";

// A fixture set of testing/importers/: its account list and the register N.csv of account #N.
class FixtureSet {
 public:
  explicit FixtureSet(const std::string& name) {
    const fs::path folder = kFixtures / name;
    origin_.account_list.name = name + "/accounts.csv";
    const Status loaded = LoadAccountList((folder / "accounts.csv").c_str(), &table_, &count_,
                                          {.lines = &origin_.account_list.lines});
    EXPECT_TRUE(loaded.ok) << loaded.message;
    origin_.registers.resize(count_);
    for (std::size_t i = 0; i < count_; ++i) {
      const fs::path file = folder / (std::to_string(i + 1) + ".csv");
      if (fs::exists(file)) {
        origin_.registers[i].name = name + "/" + file.filename().string();
        const Status status =
            LoadRegister(file.c_str(), &table_[i], {.lines = &origin_.registers[i].lines});
        EXPECT_TRUE(status.ok) << status.message;
      }
    }
  }
  FixtureSet(const FixtureSet&) = delete;
  FixtureSet& operator=(const FixtureSet&) = delete;
  ~FixtureSet() { FreeMYMData(table_, count_); }

  ImportPrediction Predict(const ImporterRules& rules) const {
    return PredictImport(table_, count_, origin_, rules);
  }
  std::vector<ImportPrediction> PredictEach(std::span<const ImporterRules* const> programs) const {
    return PredictImports(table_, count_, origin_, programs);
  }
  // The register as the file carries it: its amounts from zero, and its entries.
  std::pair<std::int64_t, std::size_t> Written(std::size_t account) const {
    std::int64_t balance = 0;
    const MYM& mym = table_[account];
    for (std::size_t k = 0; k < mym.usMYMAcctNum; ++k) {
      const MYMAccount& entry = mym.mymaccount[k];
      const bool payment = entry.sOut[0] != '\0';
      const std::int64_t amount =
          Decimal::ReadHundredths(payment ? entry.sOut : entry.sIn).value_or(0);
      balance += payment ? -amount : amount;
    }
    return {balance, mym.usMYMAcctNum};
  }

 private:
  MYM* table_ = nullptr;
  std::uint16_t count_ = 0;
  TableOrigin origin_;
};

// The lines of an importer's output, without those of the named accounts.
std::string Without(const std::string& lines, const std::vector<std::string>& names) {
  std::istringstream in(lines);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    const std::string name = line.substr(0, line.find('\t'));
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      kept += line + "\n";
    }
  }
  return kept;
}

// The rules, each with the fixture set that shows it; the expected figures are what GnuCash 4.13,
// skrooge 2.29, KMyMoney 5.1.3 and HomeBank 5.6.2 showed when the set's QIF file was imported with
// their own importers (testing/importers/SET/PROGRAM.expected, written by
// scripts/importers/import-qif.sh). skrooge could not import the set "sums" (it fails on split
// lines that pair with entries of their sum), and merges the twins of "twins" differently from one
// import to the next: the model leaves the accounts those touch unpredicted, and no figures of
// skrooge's are pinned for those sets.
struct RuleCase {
  const char* set;
  const char* rule;
};
constexpr RuleCase kRuleCases[] = {
    {"created",
     "accounts the import creates: [Name] not in the file, a name differing in case "
     "(HomeBank: the same account)"},
    {"sums",
     "split lines naming one account pair with one entry of their sum, both ways "
     "(HomeBank: categories)"},
    {"self",
     "only a register's first record naming its own account opens it (GnuCash); "
     "it nets to zero (HomeBank)"},
    {"names",
     "[A/B] names A with class B; [Name cut before ] is still a transfer; halves with "
     "different payees do not pair (KMyMoney)"},
    {"splits", "split lines that do not add up to the entry's amount"},
    {"investment", "an investment register's own records, and transfers to it (KMyMoney)"},
    {"twins", "same-day, same-amount transfers between one pair; identical entries (HomeBank)"},
    {"merged", "accounts of one name are one account"},
    {"large", "skrooge keeps 10 significant digits of an amount"},
    {"days", "the halves of a transfer on different days do not pair (two and ten days apart)"},
    {"opening",
     "a record paid to \"Opening Balance\" makes no side for its category: KMyMoney's first of "
     "a register (none for 0.00), each of skrooge's"},
    {"pension",
     "a transfer to an investment account without a register (KMyMoney drops it on both sides)"},
    {"third",
     "an entry naming a third account merges into the same-day side of an earlier register's "
     "transfer of its amount and payee (KMyMoney)"},
};

TEST(ImporterModelTest, PredictsWhatEachProgramShowedForEachRule) {
  for (const RuleCase& rule : kRuleCases) {
    const FixtureSet set(rule.set);
    for (const Program program :
         {Program::kGnuCash, Program::kSkrooge, Program::kKMyMoney, Program::kHomeBank}) {
      const ImporterRules& rules = RulesFor(program);
      const fs::path expected = kFixtures / rule.set / (std::string(rules.key) + ".expected");
      std::vector<std::string> unpredicted;
      const std::string predicted = ImportLines(set.Predict(rules), &unpredicted);
      if (!fs::exists(expected)) {
        EXPECT_FALSE(unpredicted.empty()) << rule.set << ", " << rules.name;
        continue;
      }
      EXPECT_EQ(predicted, Without(testing::ReadFile(expected), unpredicted))
          << rule.set << " (" << rule.rule << "), " << rules.name;
    }
  }
}

// Programs predicted one after another in the same working memory each get what they get alone:
// nothing one program marks (a line paired away, one that stands for another) carries over to the
// next, in either order.
TEST(ImporterModelTest, ProgramsPredictedTogetherGetWhatEachGetsAlone) {
  std::vector<const ImporterRules*> programs;
  for (const ImporterRules& rules : AllImporterRules()) {
    programs.push_back(&rules);
  }
  for (const RuleCase& rule : kRuleCases) {
    const FixtureSet set(rule.set);
    for (int order = 0; order < 2; ++order) {
      const std::vector<ImportPrediction> together = set.PredictEach(programs);
      ASSERT_EQ(together.size(), programs.size());
      for (std::size_t p = 0; p < programs.size(); ++p) {
        const ImportPrediction alone = set.Predict(*programs[p]);
        std::vector<std::string> unpredicted_alone;
        std::vector<std::string> unpredicted_together;
        EXPECT_EQ(ImportLines(together[p], &unpredicted_together),
                  ImportLines(alone, &unpredicted_alone))
            << rule.set << ", " << programs[p]->name;
        EXPECT_EQ(unpredicted_together, unpredicted_alone);
        EXPECT_EQ(together[p].causes.size(), alone.causes.size());
        EXPECT_EQ(together[p].created_sides.size(), alone.created_sides.size());
      }
      std::reverse(programs.begin(), programs.end());
    }
  }
}

// Every difference between an account as its register is written and as a program shows it is
// one cause: the register's figures and the causes' changes add up to the prediction.
TEST(ImporterModelTest, CausesAddUpToEveryDifference) {
  for (const RuleCase& rule : kRuleCases) {
    const FixtureSet set(rule.set);
    for (const ImporterRules& rules : AllImporterRules()) {
      const ImportPrediction prediction = set.Predict(rules);
      for (std::size_t a = 0; a < prediction.accounts.size(); ++a) {
        const ArrivingAccount& account = prediction.accounts[a];
        if (!account.predicted) {
          continue;
        }
        const auto [written, splits] = account.account ? set.Written(*account.account)
                                                       : std::pair<std::int64_t, std::size_t>{};
        Sum balance = Sum::OfHundredths(written);
        std::int64_t count = static_cast<std::int64_t>(splits);
        for (const ArrivalCause& cause : prediction.causes) {
          if (cause.account == a) {
            balance += cause.balance_change;
            count += cause.splits_change;
            EXPECT_FALSE(cause.text.empty());
            EXPECT_FALSE(cause.file.empty()) << cause.text;
          }
        }
        EXPECT_EQ(balance, account.balance)
            << rule.set << ", " << rules.name << ", " << account.name;
        EXPECT_EQ(count, static_cast<std::int64_t>(account.splits))
            << rule.set << ", " << rules.name << ", " << account.name;
      }
    }
  }
}

TEST(ImporterModelTest, CausesNameTheRuleAndTheLine) {
  const FixtureSet set("self");
  const ImportPrediction prediction = set.Predict(RulesFor(Program::kGnuCash));
  std::vector<std::string> causes;
  for (const ArrivalCause& cause : prediction.causes) {
    causes.push_back(cause.file + ":" + std::to_string(cause.line) + ": " + cause.text);
  }
  EXPECT_EQ(causes,
            (std::vector<std::string>{
                "self/1.csv:7: GnuCash books this later transfer of 40.00 from the account "
                "to itself against the account: it adds nothing (only a register's first "
                "record naming its own account opens it)",
                "self/2.csv:5: GnuCash books this later transfer of 300.00 from the account "
                "to itself against the account: it adds nothing (only a register's first "
                "record naming its own account opens it)",
                "self/2.csv:7: GnuCash books this later transfer of 20.00 from the account "
                "to itself against the account: it adds nothing (only a register's first "
                "record naming its own account opens it)",
            }));
}

// An account list and the register of its first account ("1.csv"), written and loaded.
class LoadedRegister {
 public:
  LoadedRegister(const std::string& accounts, const std::string& reg) {
    testing::WriteFile(dir_.path() / "accounts.csv", accounts);
    testing::WriteFile(dir_.path() / "1.csv", reg);
    origin_.account_list.name = "accounts.csv";
    if (!LoadAccountList((dir_.path() / "accounts.csv").c_str(), &table_, &count_, {}).ok ||
        count_ == 0) {
      return;
    }
    origin_.registers.resize(count_);
    origin_.registers[0].name = "1.csv";
    loaded_ = LoadRegister((dir_.path() / "1.csv").c_str(), &table_[0],
                           {.lines = &origin_.registers[0].lines})
                  .ok;
  }
  ~LoadedRegister() { FreeMYMData(table_, count_); }
  LoadedRegister(const LoadedRegister&) = delete;
  LoadedRegister& operator=(const LoadedRegister&) = delete;

  bool loaded() const { return loaded_; }
  MYM* table() const { return table_; }
  std::uint16_t count() const { return count_; }
  const TableOrigin& origin() const { return origin_; }

 private:
  testing::TempDir dir_;
  MYM* table_ = nullptr;
  std::uint16_t count_ = 0;
  TableOrigin origin_;
  bool loaded_ = false;
};

// Balances beyond a 64-bit count of hundredths are predicted exactly: 100 deposits of the largest
// amount that can be written once gave a negative balance in every program's row.
TEST(ImporterModelTest, BalancesOfAnySizeArePredictedExactly) {
  const std::string accounts =
      "H1\r\nH2\r\n\"Big\",\"\",\"*Checking\",\"\",\"\",\"100\",\"\",\"\",\"\",\"\","
      "\"\",\"\",\"\",\r\n";
  std::string reg = "H1\r\nH2\r\n";
  for (int i = 0; i < 100; ++i) {
    // Payees of their own: HomeBank keeps only the last of identical entries.
    reg += "\"\",\"01/02/98\",\"Pay " + std::to_string(i) +
           "\",\"\",\"\",\"999,999,999,999,999.99\",\"\",\r\n";
  }
  const LoadedRegister loaded(accounts, reg);
  ASSERT_TRUE(loaded.loaded());
  MYM* const table = loaded.table();
  const std::uint16_t count = loaded.count();
  const TableOrigin& origin = loaded.origin();
  for (const ImporterRules& rules : AllImporterRules()) {
    const ImportPrediction prediction = PredictImport(table, count, origin, rules);
    // skrooge keeps 10 significant digits of each amount: 1,000,000,000,000,000.00 each.
    const std::string balance =
        rules.significant_digits == 10 ? "100000000000000000.00" : "99999999999999999.00";
    EXPECT_EQ(prediction.accounts[0].balance.PlainText(), balance) << rules.name;
    EXPECT_EQ(ImportLines(prediction), "Big\t" + balance + "\t100\n") << rules.name;
  }
}

// Split lines whose sum is beyond a 64-bit count of hundredths are added exactly, where a program
// books their sum (GnuCash) and where it books the entry's amount.
TEST(ImporterModelTest, SplitLinesOfAnySizeAddUpExactly) {
  const std::string accounts =
      "H1\r\nH2\r\n\"Big\",\"\",\"*Checking\",\"\",\"\",\"1\",\"\",\"\",\"\",\"\","
      "\"\",\"\",\"\",\r\n";
  std::string reg = "H1\r\nH2\r\n\"\",\"01/02/98\",\"Pay\",\"\",\"\",\"1.00\",\"\",\r\n";
  for (int i = 0; i < 100; ++i) {
    reg += ",\"999,999,999,999,999.99\",\"Salary\",\"\"\r\n";
  }
  const LoadedRegister loaded(accounts, reg);
  ASSERT_TRUE(loaded.loaded());
  MYM* const table = loaded.table();
  const std::uint16_t count = loaded.count();
  const TableOrigin& origin = loaded.origin();
  ASSERT_EQ(table[0].mymaccount[0].usMYMCatNum, 100);
  for (const ImporterRules& rules : AllImporterRules()) {
    const std::string balance = rules.books_split_sum ? "99999999999999999.00" : "1.00";
    EXPECT_EQ(ImportLines(PredictImport(table, count, origin, rules)), "Big\t" + balance + "\t1\n")
        << rules.name;
  }
}

// Past kListedCauses, an account's causes are summed up in one, which gives what they change: the
// causes still add up to every difference.
TEST(ImporterModelTest, CausesPastTheListedOnesAreSummedUp) {
  const std::string accounts =
      "H1\r\nH2\r\n"
      "\"Checking\",\"\",\"*Checking\",\"\",\"\",\"1\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\r\n"
      "\"Wallet\",\"\",\"*Cash\",\"\",\"\",\"0\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\r\n";
  constexpr std::size_t kLines = kListedCauses + 3;
  std::string reg = "H1\r\nH2\r\n\"\",\"01/02/98\",\"Pay\",\"\",\"" + std::to_string(kLines) +
                    ".00\",\"\",\"\",\r\n";
  for (std::size_t i = 0; i < kLines; ++i) {
    reg += ",\"1.00\",\"[Wallet]\",\"\"\r\n";
  }
  const LoadedRegister loaded(accounts, reg);
  ASSERT_TRUE(loaded.loaded());
  MYM* const table = loaded.table();
  const std::uint16_t count = loaded.count();
  const TableOrigin& origin = loaded.origin();
  std::size_t predicted = 0;
  for (const ImporterRules& rules : AllImporterRules()) {
    const ImportPrediction prediction = PredictImport(table, count, origin, rules);
    ASSERT_EQ(prediction.accounts.size(), 2U) << rules.name;
    if (!prediction.accounts[1].predicted || prediction.accounts[1].splits == 0) {
      continue;  // a program that creates no side of these (or one the model cannot tell)
    }
    ++predicted;
    std::vector<const ArrivalCause*> wallet;
    for (const ArrivalCause& cause : prediction.causes) {
      if (cause.account == 1) {
        wallet.push_back(&cause);
      }
    }
    ASSERT_EQ(wallet.size(), kListedCauses + 1) << rules.name;
    Sum balance;
    std::int64_t splits = 0;
    for (const ArrivalCause* cause : wallet) {
      balance += cause->balance_change;
      splits += cause->splits_change;
    }
    EXPECT_EQ(balance, prediction.accounts[1].balance) << rules.name;
    EXPECT_EQ(balance.PlainText(), std::to_string(kLines) + ".00") << rules.name;
    EXPECT_EQ(splits, static_cast<std::int64_t>(prediction.accounts[1].splits)) << rules.name;
    EXPECT_EQ(wallet[kListedCauses - 1]->line, 3U) << rules.name;
    EXPECT_EQ(wallet.back()->file, "1.csv");
    EXPECT_EQ(wallet.back()->line, 0U);
    EXPECT_EQ(wallet.back()->text, std::string(rules.name) +
                                       " changes the account at 3 more lines than the " +
                                       std::to_string(kListedCauses) +
                                       " listed one by one: by 3.00 and 3 splits together");
  }
  EXPECT_GE(predicted, 3U);  // the generic row, GnuCash and KMyMoney at least
}

TEST(ImporterModelTest, RowsAreFoundByTheirKeys) {
  for (const ImporterRules& rules : AllImporterRules()) {
    EXPECT_EQ(RulesNamed(rules.key), &rules);
    EXPECT_EQ(&RulesFor(rules.program), &rules);
  }
  EXPECT_EQ(RulesNamed("quicken"), nullptr);
  EXPECT_EQ(ProgramTitle(RulesFor(Program::kGnuCash)), "GnuCash 4.13");
  EXPECT_EQ(ProgramTitle(RulesFor(Program::kHomeBank)), "HomeBank 5.6.2");
  EXPECT_EQ(ProgramTitle(RulesFor(Program::kGeneric)), "finance programs");
}

}  // namespace
}  // namespace pellucor
