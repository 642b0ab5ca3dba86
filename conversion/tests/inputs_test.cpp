// Gathering a run's inputs as both fronts do: folders stand for their .csv files, each file is
// known by its first line, the account list is told from the rest, and registers go to the accounts
// their first lines name, an account that has its register keeping it.
#include "conversion/inputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/files.h"
#include "testing/other_user.h"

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

// The account list is the one file whose first line begins one; a lone file is meant as the list.
// A folder that holds no list or several is no export the command line takes, in its words.
TEST(GatherExportTest, TheAccountListIsTheOneFileWhoseFirstLineBeginsOne) {
  const testing::TempDir dir;
  const auto write = [&](const std::string& name, const std::string& bytes) {
    testing::WriteFile(dir.path() / name, bytes);
    return (dir.path() / name).string();
  };
  const std::string list = write("zz-list.csv", "\"Account List\",\"12/31/97\"\r\n\"Name\"\r\n");
  write("b.CSV", "\"Wallet\",\"Register\"\r\n");
  const std::string card = write("a.csv", "\"Gold Card\",\"Register\"\r\n");
  const std::string notes = write("notes.csv", "a note\r\n");
  write("out.qif", "!Option:AutoSwitch\r\n");
  fs::create_directory(dir.path() / "sub.csv");
  GatheredExport found = GatherExport({dir.path().string()});
  EXPECT_TRUE(WholeFolderStatus(found, dir.path().string()));
  EXPECT_EQ(found.account_list, list);
  EXPECT_EQ(found.files.size(), 4u);  // the list too
  ASSERT_EQ(found.rest.files.size(), 3u);
  EXPECT_EQ(found.rest.files[0].path, card);
  EXPECT_EQ(found.rest.files[0].header.account, "Gold Card");
  EXPECT_EQ(found.rest.files[1].header.account, "Wallet");
  EXPECT_EQ(found.rest.files[2].path, notes);
  EXPECT_EQ(found.rest.files[2].header.kind, ExportHeader::Kind::kOther);
  EXPECT_EQ(found.rest.untrusted, std::vector<std::string>(3));

  // A lone file given is the list, whatever its first line says or whether it can be read: its
  // load says why it is none.
  for (const std::string& lone : {card, (dir.path() / "missing.csv").string()}) {
    found = GatherExport({lone});
    EXPECT_EQ(found.account_list, lone);
    EXPECT_TRUE(found.rest.files.empty());
    EXPECT_TRUE(found.rest.unreadable.empty());
  }

  const testing::TempDir other;
  const std::string folder = other.path().string();
  testing::WriteFile(other.path() / "a.csv", "\"Gold Card\",\"Register\"\r\n");
  found = GatherExport({folder});
  EXPECT_EQ(WholeFolderStatus(found, folder).message,
            "the folder '" + folder +
                "' holds no account list (a .csv file whose first line begins with \"Account "
                "List\")");
  testing::WriteFile(other.path() / "one.csv", "\"Account List\",\"\"\r\n");
  testing::WriteFile(other.path() / "two.csv", "\"Account List\",\"\"\r\n");
  found = GatherExport({folder});
  EXPECT_EQ(found.account_list, "");
  EXPECT_EQ(found.lists.size(), 2u);
  EXPECT_EQ(found.rest.files.size(), 3u);
  EXPECT_EQ(WholeFolderStatus(found, folder).message,
            "the folder '" + folder + "' holds 2 account lists: '" + folder + "/one.csv' and '" +
                folder + "/two.csv'; give the one to convert");
  // A file whose first line cannot be read ahead of the load: the first thing told.
  ASSERT_EQ(::mkfifo((other.path() / "pipe.csv").c_str(), 0600), 0);
  found = GatherExport({folder});
  EXPECT_NE(WholeFolderStatus(found, folder).message.find("pipe.csv' ahead of the rest"),
            std::string::npos);
}

TEST(GatherExportTest, TheSamplesFolderHoldsTheListAndThreeRegisters) {
  const GatheredExport found = GatherExport({kSamples.string()});
  ASSERT_TRUE(WholeFolderStatus(found, kSamples.string()));
  EXPECT_EQ(fs::path(found.account_list).filename(), "accounts.csv");
  std::vector<std::string> accounts;
  for (const OfferedRegister& file : found.rest.files) {
    accounts.push_back(file.header.account);
  }
  EXPECT_EQ(accounts, (std::vector<std::string>{"Gold Card", "Household Checking", "Wallet"}));
}

// Files that another user may have put in a folder that others may write to: the command line's
// gathering does not open them, and names the first with how many more; the window's reads their
// first lines, to know the accounts they are for before it asks. (Owners are set with chown: root
// only.)
TEST(GatherExportTest, FilesOfOtherUsersAreNotOpenedUnlessAsked) {
  const testing::OtherUser nobody = testing::Nobody();
  if (!nobody.why_not.empty()) {
    GTEST_SKIP() << nobody.why_not;
  }
  const testing::TempDir dir;
  const fs::path shared = dir.path() / "tmp";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  testing::WriteFile(shared / "accounts.csv", "\"Account List\",\"12/31/97\"\r\n");
  for (const char* name : {"wallet.csv", "wallet2.csv"}) {
    testing::WriteFile(shared / name, "\"Wallet\",\"Register\"\r\n");
    ASSERT_EQ(::lchown((shared / name).c_str(), nobody.uid, nobody.gid), 0);
  }
  GatheredExport found = GatherExport({shared.string()}, UntrustedFiles::kNotOpened);
  std::string message = WholeFolderStatus(found, shared.string()).message;
  EXPECT_EQ(message.find("cannot read '" + (shared / "wallet.csv").string() +
                         "': it belongs to 'nobody'"),
            0u)
      << message;
  EXPECT_NE(message.find("(and 1 more file of other users in '" + shared.string() + "')"),
            std::string::npos)
      << message;
  ASSERT_EQ(found.rest.files.size(), 2u);
  EXPECT_EQ(found.rest.files[0].header.kind, ExportHeader::Kind::kOther);  // not opened
  EXPECT_FALSE(found.rest.untrusted[0].empty());

  found = GatherExport({shared.string()}, UntrustedFiles::kFirstLineRead);
  ASSERT_EQ(found.rest.files.size(), 2u);
  EXPECT_EQ(found.rest.files[0].header.account, "Wallet");
  EXPECT_FALSE(found.rest.untrusted[0].empty());

  // A link another user put there is refused as their file is, though it leads to one of mine.
  const fs::path mine = dir.path() / "wallet.csv";
  testing::WriteFile(mine, "\"Wallet\",\"Register\"\r\n");
  fs::remove(shared / "wallet2.csv");
  fs::remove(shared / "wallet.csv");
  fs::create_symlink(mine, shared / "wallet.csv");
  ASSERT_EQ(::lchown((shared / "wallet.csv").c_str(), nobody.uid, nobody.gid), 0);
  found = GatherExport({shared.string()}, UntrustedFiles::kNotOpened);
  message = WholeFolderStatus(found, shared.string()).message;
  EXPECT_EQ(message, found.rest.untrusted[0]);
  EXPECT_EQ(message.find("cannot read '" + (shared / "wallet.csv").string() +
                         "': it is a link that belongs to 'nobody'"),
            0u)
      << message;
}

// A folder that cannot be listed is told apart from the files, so that a front with no files to
// pass on can still say why. (Permissions hold for root only in a child as another user.)
TEST(GatherExportTest, AFolderThatCannotBeListedIsToldApart) {
  const testing::OtherUser user = testing::Unprivileged();
  if (!user.why_not.empty()) {
    GTEST_SKIP() << user.why_not;
  }
  const testing::TempDir dir;
  fs::permissions(dir.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path locked = dir.path() / "locked";
  fs::create_directory(locked);
  testing::WriteFile(locked / "accounts.csv", "\"Account List\",\"12/31/97\"\r\n");
  fs::permissions(locked, fs::perms::none);
  const std::string told = testing::RunAs(user, [&] {
    const GatheredExport found = GatherExport({locked.string()});
    if (!found.files.empty() || found.unreadable_folders.size() != 1 ||
        found.rest.unreadable != found.unreadable_folders) {
      return std::string("not told apart");
    }
    return found.unreadable_folders.front();
  });
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(told.find("cannot read the folder '" + locked.string() + "': "), 0u) << told;
}

}  // namespace
}  // namespace pellucor
