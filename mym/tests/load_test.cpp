/*
 * Runs LoadAccountList and LoadRegister on files written to a temporary folder and checks what the
 * caller holds afterwards. A successful load replaces the table or register and its count, even
 * with nothing, while a failed one leaves them as they were. Block counts show that the file's
 * text does not outlive the call and that a replaced register is released. The optional record
 * lines follow another rule: a failed load empties them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mym/mym.h"
#include "mym/tests/test_support.h"

namespace pellucor {
namespace {

using testing::BlockWatch;

class LoadTest : public testing::TempDirTest {};

std::string ManyLines(const std::string& line, int count) {
  std::string text = "H1\r\nH2\r\n";
  for (int i = 0; i < count; ++i) {
    text += line + "\r\n";
  }
  return text;
}

TEST_F(LoadTest, AccountListReplacesTableAndCountOnSuccess) {
  const std::string path = WriteFile("accounts.csv", "H1\r\nH2\r\nA,\r\nB,\r\n");
  const BlockWatch blocks;
  MYM* table = nullptr;
  std::uint16_t count = 0;
  const Status status = LoadAccountList(path.c_str(), &table, &count);
  ASSERT_TRUE(status.ok) << status.message;
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(table[1].Account_Name, "B");
  EXPECT_EQ(blocks.Obtained(), 2U) << "the text and the table";
  EXPECT_EQ(blocks.Released(), 1U) << "the text is released at once";
  FreeMYMData(table, count);
}

TEST_F(LoadTest, AccountListFailureLeavesTableUntouched) {
  // One record more than a std::uint16_t can count (65535), so this load fails on its contents,
  // where the missing file fails at opening.
  const std::string too_many = WriteFile("big.csv", ManyLines("a,", 65536));
  struct Case {
    std::string path;
    std::string message;
  };
  for (const Case& c : {Case{PathOf("missing.csv"), "cannot read '" + PathOf("missing.csv") +
                                                        "': No such file or directory"},
                        Case{too_many, "'" + too_many + "' holds more than 65535 accounts"}}) {
    const BlockWatch blocks;
    // The test object's own address serves as a non-null mark that is compared but never followed;
    // with the 77 below it shows whether a failed load wrote to either destination.
    MYM* table = reinterpret_cast<MYM*>(this);
    std::uint16_t count = 77;
    const Status status = LoadAccountList(c.path.c_str(), &table, &count);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.message, c.message);
    EXPECT_EQ(table, reinterpret_cast<MYM*>(this));
    EXPECT_EQ(count, 77);
    EXPECT_TRUE(blocks.Balanced());
  }
}

TEST_F(LoadTest, EmptyAccountListLoadsAnEmptyTable) {
  const std::string path = WriteFile("empty.csv", "");
  // Both start with values that a load of nothing must overwrite: an empty file is a success, so
  // null and 0 replace them.
  MYM* table = reinterpret_cast<MYM*>(this);
  std::uint16_t count = 77;
  EXPECT_TRUE(LoadAccountList(path.c_str(), &table, &count).ok);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(count, 0);
}

// The account holds a register of two entries, the first with a category line.
MYM* TableWithRegister() {
  // ParseMYMTransData takes a writable char*, so each call parses a fresh copy and the static text
  // stays the same for the next one.
  static std::string text = "H\r\nH\r\nold1,\r\n,1,\"A\"\r\nold2,\r\n";
  std::string copy = text;
  MYM* table = Add(MYM{}, 0, nullptr);
  table->mymaccount = ParseMYMTransData(copy.data(), &table->usMYMAcctNum);
  return table;
}

TEST_F(LoadTest, RegisterReplacesTheOldOneAndReleasesIt) {
  const std::string path = WriteFile("reg.csv", "H1\r\nH2\r\nnew,\r\n");
  MYM* table = TableWithRegister();
  // The watch starts once the old register exists, so that register's two blocks count only as
  // released: 3 releases against 2 blocks obtained.
  const BlockWatch blocks;
  const Status status = LoadRegister(path.c_str(), table);
  ASSERT_TRUE(status.ok) << status.message;
  ASSERT_EQ(table->usMYMAcctNum, 1);
  EXPECT_STREQ(table->mymaccount[0].Num, "new");
  EXPECT_EQ(blocks.Obtained(), 2U) << "the text and the new register";
  EXPECT_EQ(blocks.Released(), 3U) << "the text, the old register and its category array";
  FreeMYMData(table, 1);
}

TEST_F(LoadTest, EmptyRegisterFileEmptiesTheRegister) {
  const std::string path = WriteFile("reg.csv", "H1\r\nH2\r\n");
  MYM* table = TableWithRegister();
  EXPECT_TRUE(LoadRegister(path.c_str(), table).ok);
  EXPECT_EQ(table->mymaccount, nullptr);
  EXPECT_EQ(table->usMYMAcctNum, 0);
  FreeMYMData(table, 1);
}

TEST_F(LoadTest, RegisterFailureLeavesTheAccountExactlyAsItWas) {
  const std::string too_many = WriteFile("big.csv", ManyLines("1,", 65536));
  // The three paths fail at different stages: opening the file, reading a directory, and counting
  // 65536 entries.
  for (const std::string& path : {PathOf("missing.csv"), dir_.string(), too_many}) {
    MYM* table = TableWithRegister();
    const MYM before = *table;
    const BlockWatch blocks;
    const Status status = LoadRegister(path.c_str(), table);
    EXPECT_FALSE(status.ok) << path;
    // This compares the account's own bytes, among them the register pointer and the count; the
    // next check follows that pointer to show that the old entries are still alive.
    EXPECT_EQ(std::memcmp(&before, table, sizeof(MYM)), 0) << path;
    EXPECT_STREQ(table->mymaccount[1].Num, "old2");
    EXPECT_TRUE(blocks.Balanced()) << path;
    FreeMYMData(table, 1);
  }
}

// Blank lines are passed over, so a record's place in its array does not tell its line.
TEST_F(LoadTest, RecordLinesNameTheLineWhereEachRecordBegins) {
  const std::string accounts = WriteFile("accounts.csv", "H1\r\nH2\r\nA,\r\n\r\n   \r\nB,\r\n");
  MYM* table = nullptr;
  std::uint16_t count = 0;
  // The stale 99 must vanish: a load replaces the contents of lines and does not append to them.
  RecordLines lines = {99};
  ASSERT_TRUE(LoadAccountList(accounts.c_str(), &table, &count, {.lines = &lines}).ok);
  EXPECT_EQ(lines, (RecordLines{3, 6}));

  // An entry begins with its first line: a memo line straight behind the headers opens one.
  const std::string register_file = WriteFile(
      "reg.csv",
      "H1\r\nH2\r\n\"memo first\"\r\n,1,\"A\"\r\n1,\r\n\"memo\"\r\n\r\n,2,\"B\"\r\n2,\r\n3,");
  ASSERT_TRUE(LoadRegister(register_file.c_str(), &table[0], {.lines = &lines}).ok);
  ASSERT_EQ(table[0].usMYMAcctNum, 4);
  EXPECT_EQ(lines, (RecordLines{3, 5, 9, 10}));

  // Unlike the account, lines does not keep its old contents when a load fails, so no line numbers
  // of an earlier file remain.
  const Status failed = LoadRegister(PathOf("missing.csv").c_str(), &table[1], {.lines = &lines});
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(lines.empty());
  FreeMYMData(table, count);
}

// The array of record lines is sized by the text: a small register's stays small (not the 256 KiB
// of the most entries a register holds, which would take a huge page where those are allowed), and
// one of entries far shorter than usual grows as it fills, each line still its entry's.
TEST_F(LoadTest, RecordLinesAreSizedByTheText) {
  const std::string accounts = WriteFile("accounts.csv", "H1\r\nH2\r\nA,\r\n");
  MYM* table = nullptr;
  std::uint16_t count = 0;
  ASSERT_TRUE(LoadAccountList(accounts.c_str(), &table, &count).ok);

  RecordLines lines;
  const std::string small = WriteFile(
      "small.csv", "H1\r\nH2\r\n\"1\",\"1/2/98\",\"Grocer\",\"\",\"5.00\",\"\",\"\",\r\n");
  ASSERT_TRUE(LoadRegister(small.c_str(), &table[0], {.lines = &lines}).ok);
  EXPECT_EQ(lines, (RecordLines{3}));
  EXPECT_LT(lines.capacity(), 16U);

  std::string text = "H1\r\nH2\r\n";
  RecordLines expected;
  for (std::uint32_t i = 0; i < 3000; ++i) {
    text += "1,\r\n";
    expected.push_back(3 + i);
  }
  const std::string short_entries = WriteFile("short.csv", text);
  ASSERT_TRUE(LoadRegister(short_entries.c_str(), &table[0], {.lines = &lines}).ok);
  ASSERT_EQ(table[0].usMYMAcctNum, 3000);
  EXPECT_EQ(lines, expected);
  FreeMYMData(table, count);
}

// The file itself loads well, so each failure can come only from the one destination that is null.
TEST_F(LoadTest, MissingDestinationIsAFailure) {
  const std::string path = WriteFile("accounts.csv", "H1\r\nH2\r\nA,\r\n");
  std::uint16_t count = 0;
  MYM* table = nullptr;
  EXPECT_FALSE(LoadAccountList(path.c_str(), nullptr, &count).ok);
  EXPECT_FALSE(LoadAccountList(path.c_str(), &table, nullptr).ok);
  EXPECT_FALSE(LoadRegister(path.c_str(), nullptr).ok);
}

}  // namespace
}  // namespace pellucor
