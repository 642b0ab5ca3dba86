#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "mym/internal.h"
#include "mym/mym.h"
#include "mym/tests/test_support.h"

namespace pellucor {
namespace {

using testing::BlockWatch;

TEST(AllocBlockTest, BlocksComeZeroFilledAndAreCounted) {
  const BlockWatch blocks;
  auto* bytes = static_cast<unsigned char*>(AllocBlock(100));
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 100), std::vector<unsigned char>(100, 0));
  EXPECT_EQ(blocks.Obtained(), 1U);
  FreeBlock(bytes);
  FreeBlock(nullptr);
  EXPECT_EQ(blocks.Released(), 1U);
  EXPECT_TRUE(blocks.Balanced());
}

TEST(AllocBlockTest, BlockThatCannotBeObtainedThrowsInsteadOfReturningNull) {
  EXPECT_THROW(AllocBlock(static_cast<std::size_t>(-1)), std::bad_alloc);
  EXPECT_THROW(AllocBlock(static_cast<std::size_t>(-1) / 2), std::bad_alloc);
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

bool AllZero(const unsigned char* bytes, std::size_t size) {
  return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

// Large blocks, around the size from which they are marked for huge pages and at odd sizes, come
// aligned, zero-filled and whole, also when the same size was just used and released.
TEST(AllocBlockTest, LargeBlocksComeZeroFilledWholeAndCounted) {
  for (const std::size_t size : {kMiB + 1, 2 * kMiB - 1, 2 * kMiB, 2 * kMiB + 1, 5 * kMiB + 3}) {
    SCOPED_TRACE(size);
    const BlockWatch blocks;
    const std::size_t live_before = CurrentBlockUsage().live_bytes;
    for (int round = 0; round < 2; ++round) {
      auto* bytes = static_cast<unsigned char*>(AllocBlock(size));
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t), 0U);
      EXPECT_TRUE(AllZero(bytes, size)) << "round " << round;
      std::fill(bytes, bytes + size, 0xA5);  // every byte is there to be written
      EXPECT_EQ(CurrentBlockUsage().live_bytes - live_before, size);
      FreeBlock(bytes);
    }
    EXPECT_TRUE(blocks.Balanced());
  }
}

// Small blocks reuse memory that was just released; they still come zero-filled.
TEST(AllocBlockTest, ReusedSmallBlocksComeZeroFilled) {
  for (int round = 0; round < 3; ++round) {
    auto* bytes = static_cast<unsigned char*>(AllocBlock(sizeof(MYMCATEGORY) * 2));
    ASSERT_TRUE(AllZero(bytes, sizeof(MYMCATEGORY) * 2)) << "round " << round;
    std::fill(bytes, bytes + sizeof(MYMCATEGORY) * 2, 0x5A);
    FreeBlock(bytes);
  }
}

// A table of n accounts whose registers hold entries with c1 ... cn category lines is released
// with one release per non-empty category array, one per register and one for the table.
TEST(FreeMYMDataTest, ReleasesEveryBlockTheTableOwnsOnce) {
  MYM* table = AllocArray<MYM>(3);
  std::uint64_t blocks_owned = 1;
  for (std::uint16_t a = 0; a < 2; ++a) {  // the third account has no register
    table[a].usMYMAcctNum = 4;
    table[a].mymaccount = AllocArray<MYMAccount>(4);
    ++blocks_owned;
    for (std::uint16_t e = 0; e < 4; e += 2) {  // entries 1 and 3 have no category lines
      table[a].mymaccount[e].usMYMCatNum = static_cast<std::uint16_t>(e + 1);
      table[a].mymaccount[e].MYMCat = AllocArray<MYMCATEGORY>(e + 1U);
      ++blocks_owned;
    }
  }
  const BlockWatch blocks;
  FreeMYMData(table, 3);
  EXPECT_EQ(blocks.Released(), blocks_owned);
}

TEST(FreeMYMDataTest, EmptyTableIsFine) {
  const BlockWatch blocks;
  FreeMYMData(nullptr, 0);
  EXPECT_EQ(blocks.Released(), 0U);
}

}  // namespace
}  // namespace pellucor
