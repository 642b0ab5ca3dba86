// WouldReplaceFile: a front asks before replacing a file exactly when the writer would replace
// one, and never for a target the writer refuses or writes into.
#include "io/output_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/files.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

TEST(WouldReplaceFileTest, OnlyARegularFileTheWriterMayReplace) {
  testing::TempDir temp;
  const fs::path& d = temp.path();
  testing::WriteFile(d / "old.qif", "old");
  testing::WriteFile(d / "read-only.qif", "old");
  fs::permissions(d / "read-only.qif", fs::perms::owner_read | fs::perms::group_read);
  testing::WriteFile(d / "accounts.csv", "input");
  fs::create_hard_link(d / "accounts.csv", d / "also-accounts.qif");
  fs::create_symlink(d / "old.qif", d / "link.qif");
  fs::create_symlink(d / "nowhere.qif", d / "dangling.qif");
  fs::create_directory(d / "folder.qif");
  ASSERT_EQ(::mkfifo((d / "fifo.qif").c_str(), 0600), 0);
  const std::vector<std::string> inputs = {(d / "accounts.csv").string()};

  const struct {
    fs::path path;
    bool replaced;
  } kCases[] = {
      {d / "old.qif", true},             // asked: the file is replaced
      {d / "link.qif", true},            // the file behind the link is replaced
      {d / "new.qif", false},            // nothing there
      {d / "dangling.qif", false},       // a link that leads nowhere: a new file
      {d / "read-only.qif", false},      // refused: read-only
      {d / "also-accounts.qif", false},  // refused: an input by another name
      {d / "folder.qif", false},         // refused: a folder
      {d / "fifo.qif", false},           // written into, not replaced
      {"/dev/null", false},              // a device: written into
      {"/dev/stdout", false},            // the open descriptor: written into
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(WouldReplaceFile(c.path.string(), inputs), c.replaced) << c.path;
  }
}

}  // namespace
}  // namespace pellucor
