// The conversion both fronts drive: what a load keeps and replaces, that checking twice finds
// the same, and that writing takes the check's pairing and never replaces an input.
#include "conversion/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mym/block_usage.h"
#include "testing/files.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples(PELLUCOR_SAMPLES_DIR);

class ConversionTest : public ::testing::Test {
 protected:
  // The samples' account list and the registers of its accounts 0, 2 and 3.
  void LoadSamples(Conversion* conversion) {
    ASSERT_TRUE(conversion->LoadAccountList(kSamples / "accounts.csv", "accounts.csv"));
    ASSERT_TRUE(conversion->LoadRegister(0, kSamples / "household-checking.csv"));
    ASSERT_TRUE(conversion->LoadRegister(2, kSamples / "gold-card.csv"));
    ASSERT_TRUE(conversion->LoadRegister(3, kSamples / "wallet.csv"));
  }

  const pellucor::testing::TempDir folder_;
};

TEST_F(ConversionTest, AFailedLoadLeavesEverythingAsItWas) {
  Conversion conversion;
  LoadSamples(&conversion);
  const std::string before = conversion.accounts()[3].mymaccount[0].Payee;

  EXPECT_FALSE(conversion.LoadRegister(3, folder_.path() / "missing.csv"));
  EXPECT_FALSE(conversion.LoadRegister(conversion.count(), kSamples / "wallet.csv"));
  EXPECT_FALSE(conversion.LoadAccountList(folder_.path() / "missing.csv"));

  EXPECT_EQ(conversion.count(), 6);
  EXPECT_EQ(std::string(conversion.accounts()[3].mymaccount[0].Payee), before);
  EXPECT_EQ(conversion.inputs().size(), 4u);
  EXPECT_EQ(conversion.origin().account_list.name, "accounts.csv");
}

TEST_F(ConversionTest, AReloadedRegisterTakesItsFindingsWithIt) {
  // A register with a line the reader notes: values beyond the columns are dropped.
  const fs::path odd = folder_.path() / "odd.csv";
  testing::WriteFile(odd,
                     "\"Wallet\",\"Register\"\n"
                     "\"Num\",\"Date\",\"Payee\",\"Status\",\"Spent\",\"Received\",\"Balance\"\n"
                     "\"\",\"12/02/97\",\"Shop\",\"\",\"1.00\",\"\",\"-1.00\",\"x\",\"y\",\n");
  Conversion conversion;
  LoadSamples(&conversion);
  Findings reading;
  ASSERT_TRUE(conversion.LoadRegister(3, odd, "odd.csv", &reading));
  ASSERT_FALSE(reading.empty());
  EXPECT_EQ(reading.front().file, "odd.csv");
  EXPECT_EQ(conversion.findings().size(), reading.size());

  ASSERT_TRUE(conversion.LoadRegister(3, kSamples / "wallet.csv", "wallet.csv", &reading));
  EXPECT_TRUE(reading.empty());
  EXPECT_TRUE(conversion.findings().empty());
  // Every file read stays an input: none of them may be replaced by an output.
  EXPECT_EQ(conversion.inputs().size(), 6u);
}

TEST_F(ConversionTest, CheckingTwiceFindsTheSameInFileOrder) {
  Conversion conversion;
  LoadSamples(&conversion);
  ASSERT_TRUE(conversion.Check());
  const Findings first = conversion.findings();
  ASSERT_FALSE(first.empty());  // the samples' one-sided Wallet transfer, at least
  ASSERT_TRUE(conversion.Check());
  ASSERT_EQ(conversion.findings().size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(conversion.findings()[i].file, first[i].file);
    EXPECT_EQ(conversion.findings()[i].line, first[i].line);
    EXPECT_EQ(conversion.findings()[i].what, first[i].what);
  }
  // The files in the order read: the account list, then the registers as loaded.
  const std::vector<std::string> order = {
      "accounts.csv", (kSamples / "household-checking.csv").string(),
      (kSamples / "gold-card.csv").string(), (kSamples / "wallet.csv").string()};
  std::size_t rank = 0;
  for (const Finding& finding : first) {
    const auto at = std::find(order.begin(), order.end(), finding.file);
    ASSERT_NE(at, order.end()) << finding.file;
    EXPECT_GE(static_cast<std::size_t>(at - order.begin()), rank);
    rank = static_cast<std::size_t>(at - order.begin());
  }
  EXPECT_EQ(conversion.check().accounts.size(), 6u);
}

TEST_F(ConversionTest, WritesEachFormatAndNeverAnInput) {
  Conversion conversion;
  LoadSamples(&conversion);
  for (const OutputFormat format :
       {OutputFormat::kQif, OutputFormat::kHledger, OutputFormat::kBeancount}) {
    SCOPED_TRACE(static_cast<int>(format));
    // A journal without an explicit check is checked first: it books transfers as paired.
    StringSink sink("memory");
    ASSERT_TRUE(conversion.Write(sink, {.format = format}));
    const fs::path target = folder_.path() / "out";
    ASSERT_TRUE(conversion.WriteFile(target, {.format = format}));
    EXPECT_EQ(testing::ReadFile(target), sink.text());
    EXPECT_FALSE(conversion.WriteFile(kSamples / "wallet.csv", {.format = format}));
  }
  EXPECT_FALSE(conversion.WriteReportFile(kSamples / "accounts.csv"));
  EXPECT_NE(testing::ReadFile(kSamples / "accounts.csv").find("Account List"), std::string::npos);
}

// The rewrite for MYM's balances is made on a copy: the table as loaded stays as read, and the
// same steps again write the same file, without adding the opening records twice.
TEST_F(ConversionTest, MakingTheBalancesArriveTwiceWritesTheSameFile) {
  Conversion conversion;
  LoadSamples(&conversion);
  StringSink as_loaded("memory");
  ASSERT_TRUE(conversion.Write(as_loaded, {}));
  const ImporterRules& gnucash = RulesFor(Program::kGnuCash);

  std::vector<std::string> written;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(conversion.Check());
    ASSERT_TRUE(conversion.MakeBalancesArrive(gnucash));
    ASSERT_TRUE(conversion.MakeBalancesArrive(gnucash));  // made again: from the table as loaded
    EXPECT_FALSE(conversion.rewrites().empty());
    StringSink sink("memory");
    ASSERT_TRUE(conversion.Write(sink, {}));
    written.push_back(sink.text());
    EXPECT_EQ(conversion.accounts()[1].mymaccount, nullptr);  // Rainy Day Savings: no register
  }
  EXPECT_EQ(written[0], written[1]);
  EXPECT_NE(written[0], as_loaded.text());
  const fs::path target = folder_.path() / "balances.qif";
  ASSERT_TRUE(conversion.WriteFile(target, {}));
  EXPECT_EQ(testing::ReadFile(target), written[0]);
  conversion.Predict(&gnucash);
  ASSERT_EQ(conversion.predictions().size(), 1u);

  // Check() begins the steps again: the table is written as loaded.
  ASSERT_TRUE(conversion.Check());
  EXPECT_TRUE(conversion.rewrites().empty());
  StringSink again("memory");
  ASSERT_TRUE(conversion.Write(again, {}));
  EXPECT_EQ(again.text(), as_loaded.text());

  // So is the report of a run without the balances after one with them: it speaks of the file
  // as loaded, without the rewrite's records.
  ASSERT_TRUE(conversion.Prepare({.program = &gnucash, .balances_mym = true}));
  EXPECT_TRUE(conversion.Model().balances_mym);
  ASSERT_TRUE(conversion.Prepare({.program = &gnucash}));
  const ReportModel model = conversion.Model();
  EXPECT_FALSE(model.balances_mym);
  EXPECT_TRUE(model.rewrites.empty());
  EXPECT_LT(model.Arriving(), model.listed);
}

// What the steps made of the table is kept while the table stays as it is: the same steps again
// obtain no block and write the same file. A load makes them again, on the table as it is then.
TEST_F(ConversionTest, TheSameStepsOnAnUnchangedTableTakeWhatWasMade) {
  Conversion conversion;
  LoadSamples(&conversion);
  const ImporterRules& gnucash = RulesFor(Program::kGnuCash);
  const auto steps = [&]() {
    EXPECT_TRUE(conversion.Check());
    EXPECT_TRUE(conversion.MakeBalancesArrive(gnucash));
    conversion.Predict(&gnucash);
    StringSink sink("memory");
    EXPECT_TRUE(conversion.Write(sink, {}));
    return sink.text();
  };
  const std::string first = steps();
  const std::size_t rewrites = conversion.rewrites().size();
  const std::uint64_t obtained = CurrentBlockUsage().obtained;
  EXPECT_EQ(steps(), first);
  EXPECT_EQ(CurrentBlockUsage().obtained, obtained) << "the rewrite was made again";
  EXPECT_EQ(conversion.rewrites().size(), rewrites);
  ASSERT_EQ(conversion.predictions().size(), 1u);
  EXPECT_EQ(conversion.predictions()[0].rules, &gnucash);

  // Wallet's register replaced by another one: checked, rewritten and predicted anew.
  const Decimal wallet_before = conversion.check().accounts[3].computed;
  ASSERT_TRUE(conversion.LoadRegister(3, kSamples / "gold-card.csv"));
  EXPECT_TRUE(conversion.rewrites().empty());
  EXPECT_NE(steps(), first);
  EXPECT_NE(conversion.check().accounts[3].computed, wallet_before);
  EXPECT_NE(CurrentBlockUsage().obtained, obtained);
}

// The journal planned once by Prepare is what the report and the writer take while it holds: a
// journal of another format, or of the table once it changed, is planned again.
TEST_F(ConversionTest, APreparedJournalIsWrittenOnlyWhileItsPlanHolds) {
  const auto written = [](Conversion& conversion, OutputFormat format) {
    StringSink sink("memory");
    EXPECT_TRUE(conversion.Write(sink, {.format = format}));
    return sink.text();
  };
  const auto fresh = [&](OutputFormat format, bool wallet_as_gold_card) {
    Conversion conversion;
    LoadSamples(&conversion);
    if (wallet_as_gold_card) {
      EXPECT_TRUE(conversion.LoadRegister(3, kSamples / "gold-card.csv"));
    }
    return written(conversion, format);
  };
  Conversion conversion;
  LoadSamples(&conversion);
  ASSERT_TRUE(conversion.Prepare({.format = OutputFormat::kHledger}));
  ASSERT_TRUE(conversion.Model().journal.has_value());
  EXPECT_EQ(written(conversion, OutputFormat::kHledger), fresh(OutputFormat::kHledger, false));
  EXPECT_EQ(written(conversion, OutputFormat::kBeancount), fresh(OutputFormat::kBeancount, false));
  const fs::path target = folder_.path() / "out.journal";
  ASSERT_TRUE(conversion.WriteFile(target, {.format = OutputFormat::kHledger}));
  EXPECT_EQ(testing::ReadFile(target), fresh(OutputFormat::kHledger, false));

  ASSERT_TRUE(conversion.LoadRegister(3, kSamples / "gold-card.csv"));
  EXPECT_EQ(written(conversion, OutputFormat::kHledger), fresh(OutputFormat::kHledger, true));
  ASSERT_TRUE(conversion.Prepare({.format = OutputFormat::kHledger}));
  ASSERT_TRUE(conversion.WriteFile(target, {.format = OutputFormat::kHledger}));
  EXPECT_EQ(testing::ReadFile(target), fresh(OutputFormat::kHledger, true));
  EXPECT_NE(fresh(OutputFormat::kHledger, true), fresh(OutputFormat::kHledger, false));
}

TEST_F(ConversionTest, ReleaseForgetsEverything) {
  Conversion conversion;
  LoadSamples(&conversion);
  ASSERT_TRUE(conversion.Check());
  conversion.Release();
  EXPECT_FALSE(conversion.loaded());
  EXPECT_EQ(conversion.accounts(), nullptr);
  EXPECT_EQ(conversion.count(), 0);
  EXPECT_TRUE(conversion.inputs().empty());
  EXPECT_TRUE(conversion.findings().empty());
  EXPECT_TRUE(conversion.origin().registers.empty());
}

// A register put into the wrong account is taken out again with what was found in it; the account
// then takes its own register, and the file written is the one a clean run writes.
TEST_F(ConversionTest, ARemovedRegisterLeavesNoTrace) {
  Conversion clean;
  LoadSamples(&clean);
  ASSERT_TRUE(clean.Check());
  StringSink clean_qif("memory");
  ASSERT_TRUE(clean.Write(clean_qif, {}));

  Conversion conversion;
  ASSERT_TRUE(conversion.LoadAccountList(kSamples / "accounts.csv", "accounts.csv"));
  ASSERT_TRUE(conversion.LoadRegister(0, kSamples / "accounts.csv", "accounts.csv"));  // the list
  ASSERT_TRUE(conversion.LoadRegister(2, kSamples / "wallet.csv"));  // the wrong account
  ASSERT_FALSE(conversion.findings().empty());
  ASSERT_TRUE(conversion.Check());
  EXPECT_FALSE(conversion.RemoveRegister(1));  // it has none
  ASSERT_TRUE(conversion.RemoveRegister(0));
  ASSERT_TRUE(conversion.RemoveRegister(2));
  EXPECT_EQ(conversion.accounts()[0].mymaccount, nullptr);
  EXPECT_EQ(conversion.accounts()[2].usMYMAcctNum, 0);
  EXPECT_TRUE(conversion.origin().registers[2].name.empty());
  EXPECT_TRUE(conversion.findings().empty());
  EXPECT_EQ(conversion.inputs().size(), 3u);  // no output may replace a file read

  ASSERT_TRUE(conversion.LoadRegister(0, kSamples / "household-checking.csv"));
  ASSERT_TRUE(conversion.LoadRegister(2, kSamples / "gold-card.csv"));
  ASSERT_TRUE(conversion.LoadRegister(3, kSamples / "wallet.csv"));
  ASSERT_TRUE(conversion.Check());
  StringSink qif("memory");
  ASSERT_TRUE(conversion.Write(qif, {}));
  EXPECT_EQ(qif.text(), clean_qif.text());
  EXPECT_EQ(conversion.Report(), clean.Report());
}

}  // namespace
}  // namespace pellucor
