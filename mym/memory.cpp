// Memory blocks, the storage of record lines, the append operations and the release of the
// account table.
//
// Every block has a small header in front that records its size, so that FreeBlock can keep the
// byte counts of mym/block_usage.h, and where the block came from:
//   - the C library's allocator, for an ordinary block;
//   - a mapping of its own, for a block of about a huge page or more;
//   - a mapping shared by a BlockGroup, for many small blocks obtained together (the category
//     arrays of a large register), which goes back to the system with the last of them.
// Mappings are aligned to 2 MiB and marked for huge pages. A conversion fills tens of megabytes of
// fresh memory once, and on 4 KiB pages every 4 KiB of it costs a page fault, which takes longer
// than filling the page. Measured on the 11.6 MB export of convert_bench (Release, 2 cores): with
// every block from calloc, a conversion took about 6,000 page faults; with these mappings about
// 200, and 10 ms less processor time of about 139 ms.
//
// Under AddressSanitizer the same code runs: only a mapping's pages come from the sanitizer's
// allocator instead of mmap, so that LeakSanitizer reports a mapping that is never released. Every
// byte of a mapping that no block holds is poisoned: the headers, the rounding between a group's
// blocks and the group's unused tail. A block is unpoisoned as it is handed out and poisoned again
// when it is released, so an overflow from one block of a group into the next, or a use after
// release, is reported.
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "mym/block_usage.h"
#include "mym/internal.h"
#include "mym/mym.h"
#include "mym/register_copy.h"

namespace pellucor {
namespace {

// The header keeps the block aligned for any record.
constexpr std::size_t kHeaderSize = alignof(std::max_align_t);
struct BlockHeader {
  std::size_t bytes;  // the size asked for
  // Where the block came from: kFromCalloc, kOwnMapping, or the distance back to the block's
  // group; in the top 16 bits, the count of its holders besides the first (ShareBlock).
  std::size_t origin;
};
static_assert(sizeof(BlockHeader) == kHeaderSize);
constexpr std::size_t kFromCalloc = 0;
constexpr std::size_t kOwnMapping = 1;
// No address space, and so no distance within it, reaches 2^48.
constexpr std::size_t kOneMoreHolder = std::size_t{1} << 48;
constexpr std::size_t kMostHolders = std::size_t{0xFFFF} * kOneMoreHolder;

std::atomic_ref<std::size_t> OriginOf(unsigned char* raw) {
  return std::atomic_ref<std::size_t>(reinterpret_cast<BlockHeader*>(raw)->origin);
}

// The huge page size of x86-64 (and of arm64 with 4 KiB pages). A block, or a group, whose room
// fills one or more gets a mapping of its own.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMappedFrom = kHugePage - kHeaderSize;

std::atomic<std::uint64_t> blocks_obtained{0};
std::atomic<std::uint64_t> blocks_released{0};
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void RaisePeak(std::size_t held) {
  std::size_t peak = peak_bytes.load(std::memory_order_relaxed);
  while (held > peak && !peak_bytes.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
}

// Writes the header at raw and counts the block, which begins behind the header.
void* Counted(void* raw, std::size_t bytes, std::size_t origin) {
  const BlockHeader header{bytes, origin};
  std::memcpy(raw, &header, sizeof header);
  blocks_obtained.fetch_add(1, std::memory_order_relaxed);
  RaisePeak(live_bytes.fetch_add(bytes, std::memory_order_relaxed) + bytes);
  return static_cast<unsigned char*>(raw) + kHeaderSize;
}

std::size_t RoundUp(std::size_t value, std::size_t step) {
  return (value + step - 1) / step * step;
}

// The room a block of the given size takes: its header and its bytes, rounded so that the next
// block's header is aligned too.
std::size_t Room(std::size_t bytes) {
  return kHeaderSize + RoundUp(bytes, kHeaderSize);
}

// A fresh, zero-filled mapping of length bytes (a multiple of kHugePage) that begins on a huge
// page, marked for huge pages before anything touches it. The mark is only a hint: without huge
// pages everything works the same, only slower. The system zero-fills the pages, so nothing here
// writes them (writing them took 32 million instructions of 977 million for the same export).
// Under AddressSanitizer the whole mapping comes poisoned.
unsigned char* MapHugePages(std::size_t length) {
  unsigned char* start = nullptr;
  if constexpr (kAddressSanitizer) {
    start = static_cast<unsigned char*>(std::aligned_alloc(kHugePage, length));
    if (start == nullptr) {
      throw std::bad_alloc();
    }
    std::memset(start, 0, length);  // the sanitizer's allocator may hand out used pages
  } else {
    // Map one huge page more than needed and give back what lies outside the aligned part.
    void* const raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
      throw std::bad_alloc();
    }
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    const std::size_t before = RoundUp(address, kHugePage) - address;
    start = static_cast<unsigned char*>(raw) + before;
    if (before > 0) {
      ::munmap(raw, before);
    }
    if (const std::size_t after = kHugePage - before; after > 0) {
      ::munmap(start + length, after);
    }
  }
  ::madvise(start, length, MADV_HUGEPAGE);
  ASAN_POISON_MEMORY_REGION(start, length);
  return start;
}

void UnmapHugePages(unsigned char* start, std::size_t length) {
  if constexpr (kAddressSanitizer) {
    ASAN_UNPOISON_MEMORY_REGION(start, length);
    std::free(start);
  } else {
    ::munmap(start, length);
  }
}

// Counted for a block at raw on a mapping: the header and the block are unpoisoned to be written,
// then the header is poisoned again, so that only the block's own bytes may be touched.
void* CountedOnMapping(unsigned char* raw, std::size_t bytes, std::size_t origin) {
  ASAN_UNPOISON_MEMORY_REGION(raw, kHeaderSize + bytes);
  void* const block = Counted(raw, bytes, origin);
  ASAN_POISON_MEMORY_REGION(raw, kHeaderSize);
  return block;
}

std::size_t OwnMappingLength(std::size_t bytes) {
  return RoundUp(Room(bytes), kHugePage);
}

// A block on a mapping of its own lies at the mapping's end, so that writing past it faults.
unsigned char* MapBlock(std::size_t bytes) {
  const std::size_t length = OwnMappingLength(bytes);
  return MapHugePages(length) + length - Room(bytes);
}

void UnmapBlock(unsigned char* raw, std::size_t bytes) {
  const std::size_t length = OwnMappingLength(bytes);
  UnmapHugePages(raw + Room(bytes) - length, length);
}

// The start of a group's mapping. holders counts the blocks of the group not yet released, and
// one more while its BlockGroup still hands out blocks; the last holder unmaps the group.
struct GroupHeader {
  std::size_t holders;
  std::size_t length;
};
static_assert(sizeof(GroupHeader) <= kHeaderSize);

void ReleaseGroupHold(unsigned char* group) {
  auto* const header = reinterpret_cast<GroupHeader*>(group);
  if (std::atomic_ref<std::size_t>(header->holders).fetch_sub(1, std::memory_order_acq_rel) == 1) {
    UnmapHugePages(group, header->length);
  }
}

}  // namespace

// Blocks come zero-filled, like the committed pages of the platform this program comes from, so a
// new record is empty. A block that cannot be obtained throws std::bad_alloc: no caller is left
// holding a null block it did not expect; the readers turn it into a failure status.
void* AllocBlock(std::size_t bytes) {
  if (bytes > SIZE_MAX / 2) {
    throw std::bad_alloc();
  }
  if (bytes >= kMappedFrom) {
    return CountedOnMapping(MapBlock(bytes), bytes, kOwnMapping);
  }
  void* const raw = std::calloc(1, kHeaderSize + bytes);
  if (raw == nullptr) {
    throw std::bad_alloc();
  }
  return Counted(raw, bytes, kFromCalloc);
}

void FreeBlock(void* block) {
  if (block == nullptr) {
    return;
  }
  unsigned char* const raw = static_cast<unsigned char*>(block) - kHeaderSize;
  ASAN_UNPOISON_MEMORY_REGION(raw, kHeaderSize);  // poisoned on a mapping
  // A block that others hold too loses one holder and stays.
  std::size_t origin = OriginOf(raw).load(std::memory_order_acquire);
  while (origin >= kOneMoreHolder) {
    if (OriginOf(raw).compare_exchange_weak(origin, origin - kOneMoreHolder,
                                            std::memory_order_acq_rel)) {
      if (origin % kOneMoreHolder != kFromCalloc) {
        ASAN_POISON_MEMORY_REGION(raw, kHeaderSize);
      }
      return;
    }
  }
  BlockHeader header{};
  std::memcpy(&header, raw, sizeof header);
  live_bytes.fetch_sub(header.bytes, std::memory_order_relaxed);
  blocks_released.fetch_add(1, std::memory_order_relaxed);
  if (header.origin == kFromCalloc) {
    std::free(raw);
  } else if (header.origin == kOwnMapping) {
    UnmapBlock(raw, header.bytes);
  } else {
    ASAN_POISON_MEMORY_REGION(raw, Room(header.bytes));
    ReleaseGroupHold(raw - header.origin);
  }
}

void* ShareBlock(void* block) {
  if (block == nullptr) {
    return nullptr;
  }
  unsigned char* const raw = static_cast<unsigned char*>(block) - kHeaderSize;
  ASAN_UNPOISON_MEMORY_REGION(raw, kHeaderSize);
  std::size_t origin = OriginOf(raw).load(std::memory_order_relaxed);
  while (origin < kMostHolders) {
    if (OriginOf(raw).compare_exchange_weak(origin, origin + kOneMoreHolder,
                                            std::memory_order_relaxed)) {
      if (origin % kOneMoreHolder != kFromCalloc) {
        ASAN_POISON_MEMORY_REGION(raw, kHeaderSize);
      }
      return block;
    }
  }
  // As many holders as the header counts: this one gets a block of its own.
  BlockHeader header{};
  std::memcpy(&header, raw, sizeof header);
  if (header.origin % kOneMoreHolder != kFromCalloc) {
    ASAN_POISON_MEMORY_REGION(raw, kHeaderSize);
  }
  void* const copy = AllocBlock(header.bytes);
  std::memcpy(copy, block, header.bytes);
  return copy;
}

bool BlockShared(const void* block) {
  if (block == nullptr) {
    return false;
  }
  auto* const raw =
      const_cast<unsigned char*>(static_cast<const unsigned char*>(block)) - kHeaderSize;
  ASAN_UNPOISON_MEMORY_REGION(raw, kHeaderSize);
  const std::size_t origin = OriginOf(raw).load(std::memory_order_acquire);
  if (origin % kOneMoreHolder != kFromCalloc) {
    ASAN_POISON_MEMORY_REGION(raw, kHeaderSize);
  }
  return origin >= kOneMoreHolder;
}

void ReleasePassedPages(void* block, const void* upto) {
  if (block == nullptr) {
    return;
  }
  auto* const start = static_cast<unsigned char*>(block);
  unsigned char* const raw = start - kHeaderSize;
  ASAN_UNPOISON_MEMORY_REGION(raw, kHeaderSize);
  const std::size_t origin = OriginOf(raw).load(std::memory_order_relaxed);
  if (origin != kFromCalloc) {
    ASAN_POISON_MEMORY_REGION(raw, kHeaderSize);
  }
  if (origin != kOwnMapping) {
    return;  // from the C library, in a group, or held by others too
  }
  // Whole huge pages only, which a mapping of either page size gives back alike.
  const std::uintptr_t from = RoundUp(reinterpret_cast<std::uintptr_t>(start), kHugePage);
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(upto) / kHugePage * kHugePage;
  if (to > from) {
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  }
}

// The C library's allocator maps a block of this size or more on its own (its default threshold).
constexpr std::size_t kLibraryMapsFrom = std::size_t{128} << 10;

void* AllocLinesStorage(std::size_t bytes) {
  if (bytes < kLibraryMapsFrom) {
    void* const storage = std::malloc(bytes);
    if (storage == nullptr) {
      throw std::bad_alloc();
    }
    return storage;
  }
  if (bytes > SIZE_MAX / 2) {
    throw std::bad_alloc();
  }
  unsigned char* const storage = MapHugePages(RoundUp(bytes, kHugePage));
  ASAN_UNPOISON_MEMORY_REGION(storage, bytes);
  return storage;
}

void FreeLinesStorage(void* storage, std::size_t bytes) {
  if (storage == nullptr) {
    return;
  }
  if (bytes < kLibraryMapsFrom) {
    std::free(storage);
  } else {
    UnmapHugePages(static_cast<unsigned char*>(storage), RoundUp(bytes, kHugePage));
  }
}

BlockGroup::BlockGroup(std::size_t blocks, std::size_t bytes) {
  if (bytes < kMappedFrom || bytes > SIZE_MAX / 4 || blocks > SIZE_MAX / 4 / kHeaderSize) {
    return;  // each block on its own
  }
  // Each block's room is at most its size, a header and the rounding of its size.
  const std::size_t length = RoundUp(kHeaderSize + bytes + blocks * 2 * kHeaderSize, kHugePage);
  group_ = MapHugePages(length);
  ASAN_UNPOISON_MEMORY_REGION(group_, sizeof(GroupHeader));
  const GroupHeader header{1, length};
  std::memcpy(group_, &header, sizeof header);
  next_ = kHeaderSize;
  length_ = length;
}

BlockGroup::~BlockGroup() {
  if (group_ != nullptr) {
    ReleaseGroupHold(group_);
  }
}

void* BlockGroup::Take(std::size_t bytes) {
  if (group_ == nullptr || bytes > length_ - next_ || Room(bytes) > length_ - next_) {
    return AllocBlock(bytes);
  }
  unsigned char* const raw = group_ + next_;
  next_ += Room(bytes);
  std::atomic_ref<std::size_t>(reinterpret_cast<GroupHeader*>(group_)->holders)
      .fetch_add(1, std::memory_order_relaxed);
  return CountedOnMapping(raw, bytes, static_cast<std::size_t>(raw - group_));
}

BlockUsage CurrentBlockUsage() {
  return {blocks_obtained.load(std::memory_order_relaxed),
          blocks_released.load(std::memory_order_relaxed),
          live_bytes.load(std::memory_order_relaxed), peak_bytes.load(std::memory_order_relaxed)};
}

void ResetPeakBlockBytes() {
  peak_bytes.store(live_bytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

MYMAccount* CopyRegister(const MYMAccount* entries, std::size_t count) {
  if (entries == nullptr) {
    return nullptr;
  }
  // Released, with the category arrays held so far, if a copy cannot be obtained.
  struct Guard {
    MYMAccount* entries;
    std::size_t count;
    ~Guard() { FreeRegister(entries, count); }
  } guard{AllocArray<MYMAccount>(count), count};
  for (std::size_t e = 0; e < count; ++e) {
    MYMAccount& copy = guard.entries[e];
    copy = entries[e];
    copy.MYMCat = nullptr;
    copy.MYMCat = static_cast<MYMCATEGORY*>(ShareBlock(entries[e].MYMCat));
  }
  MYMAccount* const result = guard.entries;
  guard.entries = nullptr;
  return result;
}

void OwnCategories(MYMAccount* entry) {
  if (!BlockShared(entry->MYMCat)) {
    return;
  }
  auto* const own = AllocArray<MYMCATEGORY>(entry->usMYMCatNum);
  std::copy_n(entry->MYMCat, entry->usMYMCatNum, own);
  FreeBlock(entry->MYMCat);
  entry->MYMCat = own;
}

void FreeRegister(MYMAccount* entries, std::size_t count) {
  if (entries == nullptr) {
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    FreeBlock(entries[i].MYMCat);
  }
  FreeBlock(entries);
}

}  // namespace pellucor

void FreeMYMData(MYM* mymL, std::uint16_t mymlCount) {
  if (mymL == nullptr) {
    return;
  }
  for (std::size_t i = 0; i < mymlCount; ++i) {
    pellucor::FreeRegister(mymL[i].mymaccount, mymL[i].usMYMAcctNum);
  }
  pellucor::FreeBlock(mymL);
}
