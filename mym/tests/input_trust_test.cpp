// An input that another user may have put in a folder that others may write to is refused before
// it is read: a file, a link, what a link leads to, or a folder on the way. Owners are set with
// chown, so these tests need root; elsewhere they are skipped and say why.
#include "mym/input_trust.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/other_user.h"
#include "testing/temp_dir_test.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

class InputTrustTest : public testing::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    other_ = testing::Nobody();
    if (!other_.why_not.empty()) {
      GTEST_SKIP() << other_.why_not;
    }
  }

  // A folder of the test's folder, with mode and owner (the other user when not mine).
  std::string Folder(const std::string& name, fs::perms mode, bool mine = true) const {
    const fs::path path = dir_ / name;
    fs::create_directory(path);
    fs::permissions(path, mode);
    if (!mine) {
      EXPECT_EQ(::lchown(path.c_str(), other_.uid, other_.gid), 0);
    }
    return path.string();
  }

  std::string File(const std::string& path, bool mine) const {
    testing::WriteFile(path, "\"Wallet\",\"Register\"\r\n");
    if (!mine) {
      EXPECT_EQ(::lchown(path.c_str(), other_.uid, other_.gid), 0);
    }
    return path;
  }

  std::string Link(const std::string& path, const std::string& to, bool mine) const {
    fs::create_symlink(to, path);
    if (!mine) {
      EXPECT_EQ(::lchown(path.c_str(), other_.uid, other_.gid), 0);
    }
    return path;
  }

  testing::OtherUser other_;
};

constexpr fs::perms kShared = fs::perms::all | fs::perms::sticky_bit;  // as /tmp
constexpr fs::perms kGroupWritable = fs::perms::owner_all | fs::perms::group_all;
constexpr fs::perms kPrivate = fs::perms::owner_all | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec;

TEST_F(InputTrustTest, AnotherUsersEntryInAFolderOthersMayWriteToIsRefused) {
  const std::string shared = Folder("shared", kShared);
  const std::string group = Folder("group", kGroupWritable);
  const std::string private_folder = Folder("private", kPrivate);
  const std::string theirs = Folder("theirs", kShared, /*mine=*/false);
  const std::string mine = File(private_folder + "/mine.csv", true);
  struct Case {
    std::string path;
    std::string refused_entry;  // empty: read
    const char* what;
  };
  const std::vector<Case> cases = {
      {File(shared + "/own.csv", true), "", "my own file in a shared folder"},
      {File(shared + "/planted.csv", false), "it belongs to", "another user's file, sticky folder"},
      {File(group + "/planted.csv", false), "it belongs to", "another user's, group-writable"},
      {File(private_folder + "/theirs.csv", false), "", "another user's, in my private folder"},
      {File(theirs + "/owner.csv", false), "", "the folder owner's own file"},
      {Link(shared + "/link.csv", mine, false), "it is a link that belongs to", "a planted link"},
      {Link(shared + "/own-link.csv", shared + "/planted.csv", true),
       "'" + shared + "/planted.csv' belongs to", "my link to a planted file"},
      {Link(private_folder + "/relative.csv", "../shared/planted.csv", true),
       "'" + shared + "/planted.csv' belongs to", "a relative link to a planted file"},
      {Link(shared + "/own-to-mine.csv", mine, true), "", "my link to my file"},
  };
  for (const Case& c : cases) {
    const Status status = CheckInputTrusted(c.path);
    if (c.refused_entry.empty()) {
      EXPECT_TRUE(status) << c.what << ": " << status.message;
      continue;
    }
    ASSERT_FALSE(status) << c.what;
    EXPECT_EQ(status.message.find("cannot read '" + c.path + "': " + c.refused_entry), 0U)
        << c.what << ": " << status.message;
    EXPECT_NE(status.message.find("'nobody' (uid " + std::to_string(other_.uid) + ")"),
              std::string::npos)
        << c.what << ": " << status.message;
    EXPECT_NE(status.message.find("which other users may write to"), std::string::npos)
        << status.message;
  }
  // A folder of another user's in a shared folder: my file inside it may be theirs to swap.
  const std::string planted_folder = Folder("shared/sub", kPrivate, /*mine=*/false);
  const std::string inside = File(planted_folder + "/mine.csv", true);
  EXPECT_EQ(::lchown(inside.c_str(), 0, 0), 0);
  const Status status = CheckInputTrusted(inside);
  ASSERT_FALSE(status);
  EXPECT_NE(status.message.find("'" + planted_folder + "' belongs to"), std::string::npos)
      << status.message;
  EXPECT_TRUE(CheckInputTrusted("-"));
  EXPECT_TRUE(CheckInputTrusted(PathOf("missing.csv")));  // the reader says why
}

}  // namespace
}  // namespace pellucor
