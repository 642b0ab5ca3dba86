#include "check/balances.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check/importers.h"
#include "testing/files.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(PELLUCOR_SOURCE_DIR) / "testing" / "importers";

// A fixture set of testing/importers/, loaded as the fronts load it.
struct Loaded {
  explicit Loaded(const std::string& set) {
    const fs::path folder = kFixtures / set;
    origin.account_list.name = "accounts.csv";
    EXPECT_TRUE(LoadAccountList((folder / "accounts.csv").c_str(), &table, &count,
                                &origin.account_list.lines)
                    .ok);
    origin.registers.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const fs::path file = folder / (std::to_string(i + 1) + ".csv");
      if (fs::exists(file)) {
        origin.registers[i].name = file.filename().string();
        EXPECT_TRUE(LoadRegister(file.c_str(), &table[i], &origin.registers[i].lines).ok);
      }
    }
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  ~Loaded() { FreeMYMData(table, count); }

  MYM* table = nullptr;
  std::uint16_t count = 0;
  TableOrigin origin;
};

// Each rewrite, on the fixture set that needs it for GnuCash: what the report names ("FILE:LINE:
// action"), and that every account whose MYM figures agree then arrives with MYM's balance,
// to the cent.
TEST(BalancesTest, EachRewriteIsNamedAndMymBalancesArriveInGnuCash) {
  struct Case {
    const char* set;
    std::vector<std::string> rewrites;
  };
  const Case cases[] = {
      {"created",
       {"1.csv:9: written as the category (Brokerage)",
        "1.csv:11: written as the category (wallet)", "accounts.csv:4: added",
        "accounts.csv:5: added", "accounts.csv:6: added"}},
      {"sums", {}},
      {"self",
       {"1.csv:7: written as the category (Checking)", "2.csv:5: written as the category (Savings)",
        "2.csv:7: written as the category (Savings)"}},
      {"names",
       {"1.csv:5: written as the category (Cash/Petty)",
        "1.csv:7: written as the category (Holiday savings for the summ",
        "2.csv:3: written as the category (Checking)"}},
      {"splits", {"1.csv:5: added"}},
      {"investment",
       {"accounts.csv:4: written as a bank account",
        "1.csv:7: written as the category (Retirement)"}},
      {"twins", {}},
  };
  const ImporterRules& gnucash = RulesFor(Program::kGnuCash);
  for (const Case& c : cases) {
    Loaded loaded(c.set);
    const TableCheck check = CheckTable(loaded.table, loaded.count, loaded.origin, nullptr);
    std::vector<std::string> told;
    for (const BalanceRewrite& rewrite :
         RewriteForBalances(loaded.table, loaded.count, &loaded.origin, check, gnucash)) {
      told.push_back(rewrite.file + ":" + std::to_string(rewrite.line) + ": " + rewrite.action);
      EXPECT_FALSE(rewrite.text.empty());
    }
    EXPECT_EQ(told, c.rewrites) << c.set;
    const ImportPrediction prediction =
        PredictImport(loaded.table, loaded.count, loaded.origin, gnucash);
    for (std::size_t i = 0; i < loaded.count; ++i) {
      const std::optional<std::int64_t> mym = ConsistentBalance(check.accounts[i]);
      if (mym) {
        EXPECT_EQ(prediction.accounts[i].balance, *mym) << c.set << ", " << check.accounts[i].name;
      }
    }
    for (std::size_t a = loaded.count; a < prediction.accounts.size(); ++a) {
      EXPECT_FALSE(prediction.accounts[a].appears) << c.set << ": " << prediction.accounts[a].name;
    }
  }
}

// A register that does not start at zero gets an opening record before its first entry, named
// in the report; the amounts of the rest stay as they were.
TEST(BalancesTest, ARegisterNotStartingAtZeroIsOpened) {
  const testing::TempDir dir;
  const fs::path list = dir.path() / "accounts.csv";
  const fs::path reg = dir.path() / "1.csv";
  testing::WriteFile(list,
                     "H1\r\nH2\r\n\"Checking\",\"\",\"*Checking\",\"\",\"\",\"1\",\"\",\"\","
                     "\"1,234.56\",\"\",\"\",\"\",\"1,234.56\",\r\n");
  testing::WriteFile(reg,
                     "H1\r\nH2\r\n\"\",\"03/04/05\",\"Shop\",\"\",\"65.44\",\"\",\"1,234.56\","
                     "\r\n,\"65.44\",\"Food\",\"E\"\r\n");
  MYM* table = nullptr;
  std::uint16_t count = 0;
  TableOrigin origin;
  origin.account_list.name = "accounts.csv";
  ASSERT_TRUE(LoadAccountList(list.c_str(), &table, &count, &origin.account_list.lines).ok);
  origin.registers.resize(1);
  origin.registers[0].name = "1.csv";
  ASSERT_TRUE(LoadRegister(reg.c_str(), &table[0], &origin.registers[0].lines).ok);
  const TableCheck check = CheckTable(table, count, origin, nullptr);
  const std::vector<BalanceRewrite> rewrites =
      RewriteForBalances(table, count, &origin, check, RulesFor(Program::kGnuCash));
  ASSERT_EQ(rewrites.size(), 1u);
  EXPECT_EQ(rewrites[0].file + ":" + std::to_string(rewrites[0].line), "1.csv:3");
  EXPECT_EQ(rewrites[0].text,
            "an opening record of 1,300.00 (\"Opening Balance\", [Checking]) before this entry: "
            "the register starts from 1,300.00, its first balance less its first amount");
  ASSERT_EQ(table[0].usMYMAcctNum, 2);
  EXPECT_STREQ(table[0].mymaccount[0].sIn, "1300.00");
  EXPECT_STREQ(table[0].mymaccount[0].MYMCat[0].Name, "[Checking]");
  EXPECT_STREQ(table[0].mymaccount[1].sOut, "65.44");
  EXPECT_EQ(origin.registers[0].lines, (RecordLines{0, 3}));
  EXPECT_EQ(PredictImport(table, count, origin, RulesFor(Program::kGnuCash)).accounts[0].balance,
            123456);
  FreeMYMData(table, count);
}

}  // namespace
}  // namespace pellucor
