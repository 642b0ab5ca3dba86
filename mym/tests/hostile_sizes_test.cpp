// Inputs of hostile sizes: each gives the right records or a clear failure, in time linear in its
// size, and holds no more memory in blocks than its records need (k = 0 beyond the text, which
// belongs to the caller; a load from a file adds the file's text, k = 1).
//
// Counts beyond the 16-bit limits are in register_test.cpp and account_list_test.cpp (the
// refusal comes at the first record over the limit, whatever follows it).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mym/block_usage.h"
#include "mym/mym.h"
#include "mym/tests/test_support.h"

namespace pellucor {
namespace {

using testing::BlockWatch;

constexpr std::size_t kMB = std::size_t{1000} * 1000;

// The most bytes held in blocks during a call, beyond what was held before it.
template <typename Call>
std::size_t PeakBlockBytesOf(Call call) {
  ResetPeakBlockBytes();
  const std::size_t before = CurrentBlockUsage().live_bytes;
  call();
  return CurrentBlockUsage().peak_bytes - before;
}

// A text built in one block of a fixed capacity, NUL-terminated. A block of this size lies on
// huge pages: a string of hundreds of megabytes on fresh 4 KiB pages takes longer to fault in than
// to parse.
class BigText {
 public:
  explicit BigText(std::size_t capacity)
      : text_(static_cast<char*>(AllocBlock(capacity + 1))), capacity_(capacity) {}
  BigText(const BigText&) = delete;
  BigText& operator=(const BigText&) = delete;
  ~BigText() { FreeBlock(text_); }

  BigText& Add(std::string_view part) {
    Room(part.size());
    std::memcpy(text_ + size_, part.data(), part.size());
    size_ += part.size();
    return *this;
  }
  BigText& Add(std::size_t count, char c) {
    Room(count);
    std::memset(text_ + size_, c, count);
    size_ += count;
    return *this;
  }

  char* data() { return text_; }
  std::size_t size() const { return size_; }

 private:
  void Room(std::size_t bytes) const {
    if (bytes > capacity_ - size_) {
      throw std::length_error("BigText: capacity exceeded");
    }
  }

  char* text_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

// One account line of 200 MB, with no line end: a quoted value of 200 MB holding commas, and
// fields after it.
TEST(HostileSizesTest, AnAccountLineOf200MBWithoutALineEnd) {
  BigText text(200 * kMB + 100);
  text.Add("H1\r\nH2\r\nName,\"").Add(100 * kMB, 'v').Add(",").Add(100 * kMB, 'v');
  text.Add("\",*Checking,no field");
  const BlockWatch blocks;
  MYM* table = nullptr;
  std::uint16_t count = 0;
  Status status;
  const std::size_t peak =
      PeakBlockBytesOf([&] { table = ParseMYMData(text.data(), &count, &status); });
  ASSERT_TRUE(status.ok) << status.message;
  ASSERT_EQ(count, 1);
  EXPECT_EQ(testing::AccountOf(table[0]),
            testing::MakeAccount({"Name", std::string(29, 'v'), "*Checking"}));
  EXPECT_LE(peak, sizeof(MYM));
  FreeMYMData(table, count);
  EXPECT_TRUE(blocks.Balanced());
}

// Values of 10 MB in every kind of register line, and a line of 10 MB of blanks.
TEST(HostileSizesTest, ValuesOf10MBAreCutToTheirFields) {
  const std::size_t huge = 10 * kMB;
  BigText text(6 * huge + 1000);
  text.Add("H1\r\nH2\r\n");
  text.Add("1,12/01/97,").Add(huge, 'p').Add(",R,5.00,,,\r\n");
  text.Add("\"").Add(huge, 'm').Add(", still the memo\"\r\n");
  text.Add(",\"1.00\",\"").Add(huge, 'c').Add("\",\"E\"\r\n");
  text.Add(huge, ' ').Add("\r\n");
  text.Add("2,").Add(huge, ' ').Add("12/02/97,Payee,\r\n");
  text.Add(",").Add(huge, '9').Add(",Name,\"E\"");
  const BlockWatch blocks;
  MYMAccount* entries = nullptr;
  std::uint16_t count = 0;
  Status status;
  const std::size_t peak =
      PeakBlockBytesOf([&] { entries = ParseMYMTransData(text.data(), &count, &status); });
  ASSERT_TRUE(status.ok) << status.message;
  const std::vector<testing::Entry> expected = {
      {"1",
       "12/01/97",
       std::string(29, 'p'),
       "R",
       "5.00",
       "",
       "",
       std::string(59, 'm'),
       {{"1.00", std::string(29, 'c'), "E"}}},
      // A value gathers 255 characters before it is trimmed: here only blanks.
      {"2", "", "Payee", "", "", "", "", "", {{std::string(29, '9'), "Name", "E"}}},
  };
  EXPECT_EQ(testing::EntriesOf(entries, count), expected);
  EXPECT_LE(peak, 2 * sizeof(MYMAccount) + 2 * sizeof(MYMCATEGORY));
  testing::ReleaseRegister(entries, count);
  EXPECT_TRUE(blocks.Balanced());
}

class HostileFileTest : public testing::TempDirTest {};

// A file of nothing but NUL bytes is no export: both loads refuse it, leave the table and the
// account as they were, and hold no more than the file's text meanwhile.
TEST_F(HostileFileTest, AFileOfOnlyNulBytesIsRefused) {
  const std::size_t size = 4 * kMB;
  const std::string path = WriteFile("nul.csv", std::string(size, '\0'));
  const std::string message = path +
                              ":1: cannot read: the line holds a NUL byte, which no MYM export "
                              "holds (the file is damaged or is no export)";
  const BlockWatch blocks;

  MYM* table = nullptr;
  std::uint16_t count = 7;
  Status status;
  std::size_t peak =
      PeakBlockBytesOf([&] { status = LoadAccountList(path.c_str(), &table, &count); });
  EXPECT_EQ(status.message, message);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(count, 7);
  EXPECT_LE(peak, size + 1);

  MYM account{};
  peak = PeakBlockBytesOf([&] { status = LoadRegister(path.c_str(), &account); });
  EXPECT_EQ(status.message, message);
  EXPECT_EQ(account.mymaccount, nullptr);
  EXPECT_EQ(account.usMYMAcctNum, 0);
  EXPECT_LE(peak, size + 1);
  EXPECT_TRUE(blocks.Balanced());
}

}  // namespace
}  // namespace pellucor
