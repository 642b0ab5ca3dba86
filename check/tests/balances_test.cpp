#include "check/balances.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check/importers.h"
#include "testing/files.h"
#include "testing/temp_dir_test.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(PELLUCOR_SOURCE_DIR) / "testing" / "importers";

// A set of exports (accounts.csv, 1.csv, ...), loaded as the fronts load it.
struct Loaded {
  explicit Loaded(const fs::path& folder) {
    origin.account_list.name = "accounts.csv";
    EXPECT_TRUE(LoadAccountList((folder / "accounts.csv").c_str(), &table, &count,
                                {.lines = &origin.account_list.lines})
                    .ok);
    origin.registers.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const fs::path file = folder / (std::to_string(i + 1) + ".csv");
      if (fs::exists(file)) {
        origin.registers[i].name = file.filename().string();
        EXPECT_TRUE(
            LoadRegister(file.c_str(), &table[i], {.lines = &origin.registers[i].lines}).ok);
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

// Each test with a folder of its own for the exports it writes.
using BalancesTest = testing::TempDirTest;
using BalancesDeathTest = testing::TempDirTest;

// Each rewrite, on the fixture set that needs it, for each program: what the report names
// ("FILE:LINE: action"), and that every account whose MYM figures agree then arrives with MYM's
// balance there, to the cent, with no account that MYM lacks.
TEST_F(BalancesTest, EachRewriteIsNamedAndMymBalancesArrive) {
  struct Case {
    const char* set;
    Program program;
    std::vector<std::string> rewrites;
  };
  const Case cases[] = {
      {"created",
       Program::kGnuCash,
       {"1.csv:9: written as the category (Brokerage)",
        "1.csv:11: written as the category (wallet)", "accounts.csv:4: added",
        "accounts.csv:5: added", "accounts.csv:6: added"}},
      {"sums", Program::kGnuCash, {}},
      {"self",
       Program::kGnuCash,
       {"1.csv:7: written as the category (Checking)", "2.csv:5: written as the category (Savings)",
        "2.csv:7: written as the category (Savings)"}},
      {"names",
       Program::kGnuCash,
       {"1.csv:5: written as the category (Cash/Petty)",
        "1.csv:7: written as the category (Holiday savings for the summ",
        "2.csv:3: written as the category (Checking)"}},
      {"splits", Program::kGnuCash, {"1.csv:5: added"}},
      {"investment",
       Program::kGnuCash,
       {"accounts.csv:4: written as a bank account",
        "1.csv:7: written as the category (Retirement)"}},
      {"twins", Program::kGnuCash, {}},
      // KMyMoney: the later half of a transfer takes the payee of the first, so that the two
      // merge; halves it would not merge (split lines) are written as categories; a transfer to
      // the account itself is kept as any entry.
      {"names", Program::kKMyMoney, {"2.csv:3: written with the payee \"Petty cash\""}},
      {"sums",
       Program::kKMyMoney,
       {"1.csv:5: written as the category (Wallet)", "1.csv:5: written as the category (Wallet)",
        "1.csv:9: written as the category (Wallet)", "1.csv:11: written as the category (Wallet)",
        "2.csv:3: written as the category (Checking)",
        "2.csv:5: written as the category (Checking)",
        "2.csv:5: written as the category (Checking)",
        "2.csv:8: written as the category (Checking)",
        "2.csv:8: written as the category (Checking)"}},
      {"self", Program::kKMyMoney, {}},
      {"pension", Program::kKMyMoney, {"accounts.csv:4: written as a bank account"}},
      {"pension", Program::kGnuCash, {}},
      {"investment",
       Program::kKMyMoney,
       {"accounts.csv:4: written as a bank account",
        "1.csv:7: written as the category (Retirement)"}},
      // HomeBank: a transfer both registers hold is written once, self-transfers as categories,
      // identical entries numbered apart, opening records without a category.
      {"created",
       Program::kHomeBank,
       {"1.csv:9: written as the category (Brokerage)", "accounts.csv:4: added",
        "accounts.csv:5: added", "accounts.csv:6: added"}},
      {"sums",
       Program::kHomeBank,
       {"1.csv:9: written as the category (Wallet)", "1.csv:11: written as the category (Wallet)",
        "2.csv:3: written as the category (Checking)"}},
      {"self",
       Program::kHomeBank,
       {"1.csv:3: written as the category (Checking)",
        "1.csv:7: written as the category (Checking)", "2.csv:5: written as the category (Savings)",
        "2.csv:7: written as the category (Savings)"}},
      {"investment",
       Program::kHomeBank,
       {"2.csv:3: left out", "1.csv:7: written as the category (Retirement)"}},
      {"twins",
       Program::kHomeBank,
       {"2.csv:3: left out", "2.csv:5: left out", "2.csv:7: left out",
        "1.csv:5: written with the memo \"(1)\""}},
  };
  for (const Case& c : cases) {
    const ImporterRules& rules = RulesFor(c.program);
    Loaded loaded(kFixtures / c.set);
    const TableCheck check = CheckTable(loaded.table, loaded.count, loaded.origin, nullptr);
    std::vector<BalanceRewrite> rewrites;
    ASSERT_TRUE(
        RewriteForBalances(loaded.table, loaded.count, &loaded.origin, check, rules, &rewrites));
    std::vector<std::string> told;
    for (const BalanceRewrite& rewrite : rewrites) {
      told.push_back(rewrite.file + ":" + std::to_string(rewrite.line) + ": " + rewrite.action);
      EXPECT_FALSE(rewrite.text.empty());
    }
    EXPECT_EQ(told, c.rewrites) << c.set << ", " << rules.name;
    const ImportPrediction prediction =
        PredictImport(loaded.table, loaded.count, loaded.origin, rules);
    for (std::size_t i = 0; i < loaded.count; ++i) {
      const std::optional<std::int64_t> mym = ConsistentBalance(check.accounts[i]);
      if (mym) {
        EXPECT_TRUE(prediction.accounts[i].predicted) << c.set << ", " << rules.name;
        EXPECT_EQ(prediction.accounts[i].balance, Sum::OfHundredths(*mym))
            << c.set << ", " << rules.name << ", " << check.accounts[i].name;
      }
    }
    for (std::size_t a = loaded.count; a < prediction.accounts.size(); ++a) {
      EXPECT_FALSE(prediction.accounts[a].appears)
          << c.set << ", " << rules.name << ": " << prediction.accounts[a].name;
    }
  }
}

// A register that does not start at zero gets an opening record before its first entry, named
// in the report; the amounts of the rest stay as they were.
TEST_F(BalancesTest, ARegisterNotStartingAtZeroIsOpened) {
  const fs::path list = dir_ / "accounts.csv";
  const fs::path reg = dir_ / "1.csv";
  testing::WriteFile(list,
                     "H1\r\nH2\r\n\"Checking\",\"\",\"*Checking\",\"\",\"\",\"1\",\"\",\"\","
                     "\"1,234.56\",\"\",\"\",\"\",\"1,234.56\",\r\n");
  testing::WriteFile(reg,
                     "H1\r\nH2\r\n\"\",\"03/04/05\",\"Shop\",\"\",\"65.44\",\"\",\"1,234.56\","
                     "\r\n,\"65.44\",\"Food\",\"E\"\r\n");
  Loaded loaded(dir_);
  ASSERT_EQ(loaded.count, 1);
  MYM* const table = loaded.table;
  const std::uint16_t count = loaded.count;
  TableOrigin& origin = loaded.origin;
  const TableCheck check = CheckTable(table, count, origin, nullptr);
  std::vector<BalanceRewrite> rewrites;
  ASSERT_TRUE(
      RewriteForBalances(table, count, &origin, check, RulesFor(Program::kGnuCash), &rewrites));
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
            Sum::OfHundredths(123456));
}

// For HomeBank the register's opening record has no category (naming its own account it would
// net to zero), and entries dated before 1970, which HomeBank moves 1900 years on, are named once
// with the first of them.
TEST_F(BalancesTest, ForHomeBankTheOpeningHasNoCategoryAndEarlyYearsAreNamed) {
  const fs::path list = dir_ / "accounts.csv";
  const fs::path reg = dir_ / "1.csv";
  testing::WriteFile(list,
                     "H1\r\nH2\r\n\"Checking\",\"\",\"*Checking\",\"\",\"\",\"2\",\"\",\"\","
                     "\"90.00\",\"\",\"\",\"\",\"90.00\",\r\n");
  testing::WriteFile(reg,
                     "H1\r\nH2\r\n\"\",\"01/02/98\",\"Shop\",\"\",\"10.00\",\"\",\"90.00\","
                     "\r\n\"\",\"12/05/1965\",\"Old\",\"\",\"\",\"0.00\",\"90.00\",\r\n"
                     "\"\",\"12/06/1969\",\"Old\",\"\",\"\",\"0.00\",\"90.00\",\r\n");
  Loaded loaded(dir_);
  ASSERT_EQ(loaded.count, 1);
  MYM* const table = loaded.table;
  const std::uint16_t count = loaded.count;
  TableOrigin& origin = loaded.origin;
  const TableCheck check = CheckTable(table, count, origin, nullptr);
  std::vector<BalanceRewrite> rewrites;
  const ImporterRules& homebank = RulesFor(Program::kHomeBank);
  ASSERT_TRUE(RewriteForBalances(table, count, &origin, check, homebank, &rewrites));
  std::vector<std::string> told;
  for (const BalanceRewrite& rewrite : rewrites) {
    told.push_back(rewrite.file + ":" + std::to_string(rewrite.line) + ": " + rewrite.action);
  }
  EXPECT_EQ(told, (std::vector<std::string>{"1.csv:3: added", "1.csv:4: dated as written"}));
  EXPECT_EQ(table[0].mymaccount[0].usMYMCatNum, 0);
  EXPECT_EQ(PredictImport(table, count, origin, homebank).accounts[0].balance,
            Sum::OfHundredths(9000));
  EXPECT_NE(rewrites[1].text.find("2 entries dated before 1970, the first on 12/05/1965"),
            std::string::npos)
      << rewrites[1].text;
}

// An account list of one account, Checking, with the balance given.
std::string OneAccount(const std::string& balance) {
  return "H1\r\nH2\r\n\"Checking\",\"\",\"*Checking\",\"\",\"\",\"1\",\"\",\"\",\"" + balance +
         "\",\"\",\"\",\"\",\"" + balance + "\",\r\n";
}

// A split that cannot take one more line (it holds 65535, as many as an entry can) and does not
// add up: the line it lacks is named as not added, and the entry stays as it was.
TEST_F(BalancesTest, AFullSplitThatDoesNotAddUpIsNamedAsNotAdded) {
  testing::WriteFile(dir_ / "accounts.csv", OneAccount("-1,000.00"));
  std::string reg =
      "H1\r\nH2\r\n\"\",\"03/04/05\",\"Shop\",\"\",\"1,000.00\",\"\",\"-1,000.00\",\r\n";
  for (int i = 0; i < 65535; ++i) {
    reg += ",\"0.01\",\"Food\",\"E\"\r\n";
  }
  testing::WriteFile(dir_ / "1.csv", reg);
  Loaded loaded(dir_);
  ASSERT_EQ(loaded.table[0].mymaccount[0].usMYMCatNum, 65535);
  const TableCheck check = CheckTable(loaded.table, loaded.count, loaded.origin, nullptr);
  std::vector<BalanceRewrite> rewrites;
  ASSERT_TRUE(RewriteForBalances(loaded.table, loaded.count, &loaded.origin, check,
                                 RulesFor(Program::kGnuCash), &rewrites));
  ASSERT_EQ(rewrites.size(), 1u);
  EXPECT_EQ(rewrites[0].file + ":" + std::to_string(rewrites[0].line) + ": " + rewrites[0].action,
            "1.csv:3: not added");
  EXPECT_EQ(rewrites[0].text,
            "a split line of -344.65: the split lines add up to -655.35, the entry's amount is "
            "-1,000.00, but the entry already holds 65535 split lines, as many as it can");
  EXPECT_EQ(loaded.table[0].mymaccount[0].usMYMCatNum, 65535);
  EXPECT_STREQ(loaded.table[0].mymaccount[0].MYMCat[65534].Amount, "0.01");
}

// Split lines whose sum leaves a 64-bit count of hundredths (93 of 999,999,999,999,999.99 under a
// payment of 10.00): the difference cannot be written as an amount, so the line is named as not
// added, with the exact sum, and the entry stays as it was.
TEST_F(BalancesTest, ASplitDifferenceTooLargeToWriteIsNamedAsNotAdded) {
  testing::WriteFile(dir_ / "accounts.csv", OneAccount("-10.00"));
  std::string reg = "H1\r\nH2\r\n\"\",\"03/04/05\",\"Shop\",\"\",\"10.00\",\"\",\"-10.00\",\r\n";
  for (int i = 0; i < 93; ++i) {
    reg += ",\"999,999,999,999,999.99\",\"Food\",\"E\"\r\n";
  }
  testing::WriteFile(dir_ / "1.csv", reg);
  Loaded loaded(dir_);
  const TableCheck check = CheckTable(loaded.table, loaded.count, loaded.origin, nullptr);
  std::vector<BalanceRewrite> rewrites;
  ASSERT_TRUE(RewriteForBalances(loaded.table, loaded.count, &loaded.origin, check,
                                 RulesFor(Program::kGnuCash), &rewrites));
  ASSERT_EQ(rewrites.size(), 1u);
  EXPECT_EQ(rewrites[0].file + ":" + std::to_string(rewrites[0].line) + ": " + rewrites[0].action,
            "1.csv:3: not added");
  EXPECT_EQ(rewrites[0].text,
            "a split line of the difference: the split lines add up to -10^15 or more, the "
            "entry's amount is -10.00, and a difference of 10^15 or more cannot be written as an "
            "amount");
  EXPECT_EQ(loaded.table[0].mymaccount[0].usMYMCatNum, 93);
  EXPECT_EQ(PredictImport(loaded.table, loaded.count, loaded.origin, RulesFor(Program::kGnuCash))
                .accounts[0]
                .balance.PlainText(),
            "-92999999999999999.07");
}

// The memory running out while the table is rewritten is a failure that names the file being
// rewritten, not an exception out of the core. The address space is limited in a child process,
// so that the block the opening record needs (megabytes) cannot be obtained; sanitizers reserve
// address space of their own and are left out.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
#define PELLUCOR_TEST_RESERVES_ADDRESS_SPACE 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PELLUCOR_TEST_RESERVES_ADDRESS_SPACE 1
#endif

TEST_F(BalancesDeathTest, RunningOutOfMemoryIsAFailureNamingTheRegister) {
#ifdef PELLUCOR_TEST_RESERVES_ADDRESS_SPACE
  GTEST_SKIP() << "a sanitizer reserves the address space this test limits";
#else
  testing::WriteFile(dir_ / "accounts.csv", OneAccount("1,234.56"));
  std::string reg = "H1\r\nH2\r\n";
  for (int i = 0; i < 60000; ++i) {
    reg += "\"\",\"03/04/05\",\"Shop\",\"\",\"\",\"\",\"1,234.56\",\r\n";
  }
  testing::WriteFile(dir_ / "1.csv", reg);
  Loaded loaded(dir_);
  ASSERT_EQ(loaded.table[0].usMYMAcctNum, 60000);
  const TableCheck check = CheckTable(loaded.table, loaded.count, loaded.origin, nullptr);
  ASSERT_FALSE(check.accounts[0].opening.IsZero());
  const auto rewrite_with_little_memory = [&] {
    // The address space in use now, and one MiB more: far less than 60,001 records.
    char first[32] = {};  // the size in pages, then a space
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fgets(first, sizeof first, statm) == nullptr) {
      std::_Exit(2);
    }
    std::fclose(statm);
    char* end = nullptr;
    const unsigned long pages = std::strtoul(first, &end, 10);
    if (end == first || *end != ' ') {
      std::_Exit(2);
    }
    const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1UL << 20);
    const rlimit space{limit, limit};
    if (setrlimit(RLIMIT_AS, &space) != 0) {
      std::_Exit(3);
    }
    std::vector<BalanceRewrite> rewrites;
    const Status status = RewriteForBalances(loaded.table, loaded.count, &loaded.origin, check,
                                             RulesFor(Program::kGnuCash), &rewrites);
    std::fputs(status.message.c_str(), stderr);
    std::_Exit(status.ok ? 1 : 0);
  };
  EXPECT_EXIT(rewrite_with_little_memory(), ::testing::ExitedWithCode(0),
              "^cannot rewrite '1\\.csv' for its balances: out of memory$");
#endif
}

}  // namespace
}  // namespace pellucor
