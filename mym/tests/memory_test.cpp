#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "mym/internal.h"
#include "mym/mym.h"
#include "mym/register_copy.h"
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

// Whether the page that holds address is mapped.
bool IsMapped(void* address) {
  const std::size_t offset = reinterpret_cast<std::uintptr_t>(address) % 4096;
  void* const page = static_cast<unsigned char*>(address) - offset;
  return ::msync(page, 1, MS_ASYNC) == 0 || errno != ENOMEM;
}

// Blocks of a group are ordinary blocks: zero-filled, apart, counted, released one by one in any
// order; the group's memory goes back with the last of them.
TEST(BlockGroupTest, BlocksOfALargeGroupAreOrdinaryBlocks) {
  const BlockWatch blocks;
  const std::size_t live_before = CurrentBlockUsage().live_bytes;
  std::vector<std::size_t> sizes;
  std::size_t total = 0;
  for (std::size_t i = 0; total < 3 * kMiB; ++i) {
    sizes.push_back(90 * (1 + i % 7) + i % 3);
    total += sizes.back();
  }
  std::vector<unsigned char*> taken;
  {
    BlockGroup group(sizes.size(), total);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      taken.push_back(static_cast<unsigned char*>(group.Take(sizes[i])));
      ASSERT_TRUE(AllZero(taken[i], sizes[i])) << i;
      std::fill(taken[i], taken[i] + sizes[i], static_cast<unsigned char>(i));
    }
    taken.push_back(static_cast<unsigned char*>(group.Take(5 * kMiB)));  // beyond the announced
    sizes.push_back(5 * kMiB);
    EXPECT_TRUE(AllZero(taken.back(), sizes.back()));
  }
  EXPECT_EQ(blocks.Obtained(), sizes.size());
  EXPECT_EQ(CurrentBlockUsage().live_bytes - live_before, total + 5 * kMiB);
  for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
    ASSERT_EQ(std::count(taken[i], taken[i] + sizes[i], static_cast<unsigned char>(i)),
              static_cast<std::ptrdiff_t>(sizes[i]))
        << "block " << i << " was overwritten by another";
  }
  // Odd blocks first, then even ones; the first block last.
  for (std::size_t i = 1; i < taken.size(); i += 2) {
    FreeBlock(taken[i]);
  }
  for (std::size_t i = 2; i < taken.size(); i += 2) {
    FreeBlock(taken[i]);
  }
  if (!kAddressSanitizer) {  // the sanitizer's allocator keeps released memory a while
    EXPECT_TRUE(IsMapped(taken[0])) << "a block of the group is still held";
  }
  FreeBlock(taken[0]);
  if (!kAddressSanitizer) {
    EXPECT_FALSE(IsMapped(taken[0])) << "the group's memory went back with its last block";
  }
  EXPECT_TRUE(blocks.Balanced());
}

// A small group hands out ordinary blocks, and a group that hands out nothing holds nothing.
TEST(BlockGroupTest, SmallAndUnusedGroupsHoldNothingOfTheirOwn) {
  const BlockWatch blocks;
  { BlockGroup unused(1000, 3 * kMiB); }
  BlockGroup small(2, 200);
  void* first = small.Take(100);
  void* second = small.Take(100);
  EXPECT_TRUE(AllZero(static_cast<unsigned char*>(first), 100));
  EXPECT_NE(first, second);
  FreeBlock(second);
  FreeBlock(first);
  EXPECT_TRUE(blocks.Balanced());
}

// Under AddressSanitizer a large group's blocks lie on one mapping as in every build, and the bytes
// between them are poisoned: writing one byte past the end of a category array, into the rounding
// or the header in front of the next one, is reported. Blocks of the group are poisoned again once
// released.
TEST(BlockGroupDeathTest, OverflowFromOneCarvedArrayIntoTheNextIsReported) {
  if (!kAddressSanitizer) {
    GTEST_SKIP() << "only AddressSanitizer sees into a mapping";
  }
  constexpr std::size_t kArrays = 3 * kMiB / (3 * sizeof(MYMCATEGORY));
  BlockGroup group(kArrays, kArrays * 3 * sizeof(MYMCATEGORY));
  std::vector<MYMCATEGORY*> arrays;
  for (std::size_t i = 0; i < kArrays; ++i) {
    arrays.push_back(group.TakeArray<MYMCATEGORY>(3));
  }
  // Carved one after another out of the same mapping, not from the C library one by one.
  ASSERT_EQ(
      reinterpret_cast<std::uintptr_t>(arrays[1]) - reinterpret_cast<std::uintptr_t>(arrays[0]),
      (3 * sizeof(MYMCATEGORY) + 15) / 16 * 16 + 16);
  auto* const end_of_first = reinterpret_cast<volatile char*>(arrays[0] + 3);
  EXPECT_DEATH(*end_of_first = 'x', "use-after-poison");
  auto* const header_of_second = reinterpret_cast<volatile char*>(arrays[1]) - 1;
  EXPECT_DEATH(*header_of_second = 'x', "use-after-poison");
  arrays[1][2].Amount[0] = 'x';  // the block's own bytes are there to be written
  FreeBlock(arrays[1]);
  EXPECT_DEATH(arrays[1][0].Amount[0] = 'x', "use-after-poison");
  arrays[1] = nullptr;
  for (MYMCATEGORY* array : arrays) {
    FreeBlock(array);
  }
}

// LeakSanitizer sees a mapped block that is never released.
void* __attribute__((noinline)) LoseAGroup() {
  BlockGroup group(2, 4 * kMiB);
  void* first = group.Take(2 * kMiB);
  void* second = group.Take(2 * kMiB);
  const auto lost =
      reinterpret_cast<std::uintptr_t>(first) ^ reinterpret_cast<std::uintptr_t>(second);
  return reinterpret_cast<void*>(lost);  // no pointer to either block is left
}

TEST(BlockGroupDeathTest, LeakSanitizerSeesAGroupNobodyReleased) {
  const char* const options = std::getenv("ASAN_OPTIONS");
  if (!kAddressSanitizer ||
      (options != nullptr &&
       std::string_view(options).find("detect_leaks=0") != std::string_view::npos)) {
    GTEST_SKIP() << "only under LeakSanitizer";
  }
  EXPECT_EXIT(
      {
        volatile void* lost = LoseAGroup();
        (void)lost;
        std::_Exit(__lsan_do_recoverable_leak_check());
      },
      ::testing::ExitedWithCode(1), "LeakSanitizer: detected memory leaks");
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

// A register's copy holds the same entries and category lines: its entries in a block of its own,
// its category arrays held with the original's until OwnCategories gives an entry its own, which
// may then change without changing the original. Small and large registers alike (a large one's
// arrays on one group mapping, as a load lays them out), whichever of the two is released first.
TEST(CopyRegisterTest, CopiesTheEntriesAndHoldsTheCategoryArraysUntilOneIsChanged) {
  struct Case {
    std::size_t entries;
    bool original_first;
  };
  for (const Case c : {Case{5, true}, Case{5, false}, Case{40000, true}, Case{40000, false}}) {
    SCOPED_TRACE(::testing::Message()
                 << c.entries << (c.original_first ? " original" : " copy") << " released first");
    const BlockWatch blocks;
    MYMAccount* original = AllocArray<MYMAccount>(c.entries);
    {
      BlockGroup group(c.entries, c.entries * 2 * sizeof(MYMCATEGORY));
      for (std::size_t e = 0; e < c.entries; ++e) {
        StoreField(original[e].Payee, "payee " + std::to_string(e));
        original[e].usMYMCatNum = static_cast<std::uint16_t>(e % 4);  // 0 to 3 category lines
        if (e % 4 != 0) {
          original[e].MYMCat = group.TakeArray<MYMCATEGORY>(e % 4);
          for (std::size_t k = 0; k < e % 4; ++k) {
            StoreField(original[e].MYMCat[k].Name, std::to_string(e) + "/" + std::to_string(k));
          }
        }
      }
    }
    const std::uint64_t before_copy = blocks.Obtained();
    MYMAccount* copy = CopyRegister(original, c.entries);
    EXPECT_EQ(blocks.Obtained(), before_copy + 1);  // only the entries
    const std::size_t changed = c.entries / 2 + 1;  // an entry with category lines
    EXPECT_EQ(copy[changed].MYMCat, original[changed].MYMCat);
    OwnCategories(&copy[changed]);
    OwnCategories(&copy[0]);  // no category lines: stays without
    ASSERT_NE(copy[changed].MYMCat, original[changed].MYMCat);
    EXPECT_EQ(copy[0].MYMCat, nullptr);
    StoreField(copy[changed].MYMCat[0].Name, "changed");
    EXPECT_EQ(std::string(original[changed].MYMCat[0].Name), std::to_string(changed) + "/0");

    MYMAccount* const kept = c.original_first ? copy : original;
    FreeRegister(c.original_first ? original : copy, c.entries);
    for (std::size_t e = 0; e < c.entries; ++e) {
      ASSERT_EQ(std::string(kept[e].Payee), "payee " + std::to_string(e));
      ASSERT_EQ(kept[e].usMYMCatNum, e % 4);
      ASSERT_EQ(kept[e].MYMCat == nullptr, e % 4 == 0);
      for (std::size_t k = 0; k < e % 4; ++k) {
        const bool changed_line = kept == copy && e == changed && k == 0;
        ASSERT_EQ(std::string(kept[e].MYMCat[k].Name),
                  changed_line ? "changed" : std::to_string(e) + "/" + std::to_string(k));
      }
    }
    FreeRegister(kept, c.entries);
    EXPECT_TRUE(blocks.Balanced());
  }
  EXPECT_EQ(CopyRegister(nullptr, 0), nullptr);
}

// A block of AllocBlock, small or large, stays until its last holder releases it, and only then
// counts as released.
TEST(ShareBlockTest, TheLastHolderReleasesTheBlock) {
  for (const std::size_t bytes : {std::size_t{100}, std::size_t{3} << 20}) {
    SCOPED_TRACE(bytes);
    const BlockWatch blocks;
    auto* block = static_cast<unsigned char*>(AllocBlock(bytes));
    block[bytes - 1] = 7;
    EXPECT_FALSE(BlockShared(block));
    EXPECT_EQ(ShareBlock(block), block);
    EXPECT_EQ(ShareBlock(block), block);
    EXPECT_TRUE(BlockShared(block));
    FreeBlock(block);
    FreeBlock(block);
    EXPECT_FALSE(BlockShared(block));
    EXPECT_EQ(blocks.Released(), 0U);
    EXPECT_EQ(block[bytes - 1], 7);
    FreeBlock(block);
    EXPECT_TRUE(blocks.Balanced());
  }
  EXPECT_EQ(ShareBlock(nullptr), nullptr);
  EXPECT_FALSE(BlockShared(nullptr));
}

TEST(FreeMYMDataTest, EmptyTableIsFine) {
  const BlockWatch blocks;
  FreeMYMData(nullptr, 0);
  EXPECT_EQ(blocks.Released(), 0U);
}

}  // namespace
}  // namespace pellucor
