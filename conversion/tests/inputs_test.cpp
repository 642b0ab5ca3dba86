// Gathering a run's inputs as both fronts do: folders stand for their .csv files, each file is
// known by its first line, and registers go to the accounts their first lines name, an account
// that has its register keeping it.
#include "conversion/inputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/files.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples(PELLUCOR_SAMPLES_DIR);

TEST(InputsTest, AFolderStandsForItsFilesEachKnownByItsFirstLine) {
  const testing::TempDir dir;
  testing::WriteFile(dir.path() / "notes.txt", "not an export");
  testing::WriteFile(dir.path() / "b.csv", "\"Wallet\",\"Register\"\r\n");
  testing::WriteFile(dir.path() / "a.csv", "whatever\r\n");
  const OfferedFiles offered =
      OfferFiles({(kSamples / "accounts.csv").string(), dir.path().string(),
                  (dir.path() / "missing.csv").string(), (dir.path() / "none").string()});
  ASSERT_EQ(offered.files.size(), 3u);
  EXPECT_EQ(offered.files[0].header.kind, ExportHeader::Kind::kAccountList);
  EXPECT_EQ(offered.files[1].path, (dir.path() / "a.csv").string());
  EXPECT_EQ(offered.files[1].header.kind, ExportHeader::Kind::kOther);
  EXPECT_EQ(offered.files[2].header.kind, ExportHeader::Kind::kRegister);
  EXPECT_EQ(offered.files[2].header.account, "Wallet");
  EXPECT_EQ(offered.untrusted, std::vector<std::string>(3));
  ASSERT_EQ(offered.unreadable.size(), 2u);  // the two that are not there
  EXPECT_NE(offered.unreadable[0].find("missing.csv"), std::string::npos);
}

TEST(InputsTest, AnAccountThatHasItsRegisterKeepsIt) {
  Conversion conversion;
  ASSERT_TRUE(conversion.LoadAccountList(kSamples / "accounts.csv"));
  ASSERT_TRUE(conversion.LoadRegister(3, kSamples / "wallet.csv"));  // Wallet: loaded
  const OfferedFiles offered = OfferFiles({kSamples.string()});
  std::vector<bool> given(3);
  given[2] = true;  // Gold Card: given otherwise (-r)
  const RegisterPlacement placement = PlaceOffered(conversion, offered.files, given);
  ASSERT_EQ(placement.placed.size(), 1u);
  EXPECT_EQ(placement.placed[0].account, 0u);  // Household Checking
  EXPECT_EQ(offered.files[placement.placed[0].file].path,
            (kSamples / "household-checking.csv").string());
  EXPECT_EQ(placement.set_aside.size(), 2u);  // gold-card.csv and wallet.csv
  ASSERT_EQ(placement.problems.size(), 1u);   // accounts.csv is no register
  EXPECT_EQ(placement.problems[0].kind, RegisterPlacement::ProblemKind::kAccountList);
}

}  // namespace
}  // namespace pellucor
