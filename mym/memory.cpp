// Memory blocks, the append operations and the release of the account table.
//
// A block comes from one of three places, which its header records:
//   - calloc, for a small block obtained on its own;
//   - a mapping of its own, for a block of 2 MiB or more;
//   - a mapping shared by a BlockGroup, for many blocks obtained together (the category arrays of
//     a large register), which goes back to the system with the last of them.
// Mappings are aligned to 2 MiB and marked for huge pages. A conversion fills tens of megabytes of
// fresh memory once, and on 4 KiB pages every 4 KiB of it costs a page fault, which takes longer
// than filling the page. A fresh mapping reads as zeros, so nothing in it is ever cleared.
//
// Under AddressSanitizer every block comes from calloc on its own, where its bounds are checked.
#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "mym/block_usage.h"
#include "mym/internal.h"
#include "mym/mym.h"

#if defined(__SANITIZE_ADDRESS__)
#define PELLUCOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLUCOR_ADDRESS_SANITIZER 1
#endif
#endif

namespace pellucor {
namespace {

#ifdef PELLUCOR_ADDRESS_SANITIZER
constexpr bool kMapBlocks = false;
#else
constexpr bool kMapBlocks = true;
#endif

// Each block carries a header in front of it: its size, so that FreeBlock can keep the byte
// count, and where it came from. The header keeps the block aligned for any record.
constexpr std::size_t kHeaderSize = alignof(std::max_align_t);
struct BlockHeader {
  std::size_t bytes;   // the size asked for
  std::size_t origin;  // kFromCalloc, kOwnMapping, or the distance back to the block's group
};
static_assert(sizeof(BlockHeader) == kHeaderSize);
constexpr std::size_t kFromCalloc = 0;
constexpr std::size_t kOwnMapping = 1;

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// A block of this size or more gets a mapping of its own; so does a group of this size or more.
constexpr std::size_t kMappedFrom = kLargeBlockSize;
static_assert(kLargeBlockSize + kHeaderSize == kHugePage);

std::atomic<std::uint64_t> blocks_obtained{0};
std::atomic<std::uint64_t> blocks_released{0};
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void RaisePeak(std::size_t held) {
  std::size_t peak = peak_bytes.load(std::memory_order_relaxed);
  while (held > peak && !peak_bytes.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
}

// Writes the header at raw, counts the block and returns it.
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

// The room a block of the given size takes in a mapping, header included. (Sizes are checked
// against SIZE_MAX / 2 before they get here.)
std::size_t Room(std::size_t bytes) {
  return kHeaderSize + RoundUp(bytes, kHeaderSize);
}

// A new mapping of length bytes, a multiple of kHugePage, aligned to kHugePage.
unsigned char* MapHugePages(std::size_t length) {
  // Map one huge page more than needed and give back what lies outside the aligned part.
  void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) {
    throw std::bad_alloc();
  }
  const auto address = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = RoundUp(address, kHugePage);
  if (aligned > address) {
    ::munmap(raw, aligned - address);
  }
  if (const std::size_t after = kHugePage - (aligned - address); after > 0) {
    ::munmap(reinterpret_cast<void*>(aligned + length), after);
  }
  auto* start = reinterpret_cast<unsigned char*>(aligned);
  ::madvise(start, length, MADV_HUGEPAGE);  // a hint: without huge pages all works the same
  return start;
}

// A block with a mapping of its own lies at the end of it, so that a read past its end meets
// unmapped memory at once rather than anything else.
std::size_t OwnMappingLength(std::size_t bytes) {
  return RoundUp(Room(bytes), kHugePage);
}

void* MapBlock(std::size_t bytes) {
  const std::size_t length = OwnMappingLength(bytes);
  return MapHugePages(length) + length - Room(bytes);
}

void UnmapBlock(unsigned char* raw, std::size_t bytes) {
  const std::size_t length = OwnMappingLength(bytes);
  ::munmap(raw + Room(bytes) - length, length);
}

// The start of a group's mapping. holders counts the blocks of the group not yet released, and
// one more while its BlockGroup still hands out blocks; the last holder unmaps the group.
struct GroupHeader {
  std::size_t holders;
  std::size_t length;
};
static_assert(sizeof(GroupHeader) <= kHeaderSize);

void ReleaseGroupHold(unsigned char* group) {
  auto* header = reinterpret_cast<GroupHeader*>(group);
  if (std::atomic_ref<std::size_t>(header->holders).fetch_sub(1, std::memory_order_acq_rel) == 1) {
    ::munmap(group, header->length);
  }
}

// A new array of count + 1 elements: the count elements of old, then element. old is released
// only once the new array exists, so a failed append leaves it as it was.
template <typename T>
T* Append(const T& element, std::uint16_t count, T* old) {
  T* grown = AllocArray<T>(std::size_t{count} + 1);
  if (old != nullptr && count > 0) {
    std::memcpy(static_cast<void*>(grown), old, count * sizeof(T));
  }
  grown[count] = element;
  FreeBlock(old);
  return grown;
}

}  // namespace

// Blocks come zero-filled, like the committed pages of the platform this program comes from, so a
// new record is empty. A block that cannot be obtained throws std::bad_alloc: no caller is left
// holding a null block it did not expect; the readers turn it into a failure status.
void* AllocBlock(std::size_t bytes) {
  if (bytes > SIZE_MAX / 2) {
    throw std::bad_alloc();
  }
  if (kMapBlocks && bytes >= kMappedFrom) {
    return Counted(MapBlock(bytes), bytes, kOwnMapping);
  }
  void* raw = std::calloc(1, kHeaderSize + bytes);
  if (raw == nullptr) {
    throw std::bad_alloc();
  }
  return Counted(raw, bytes, kFromCalloc);
}

void FreeBlock(void* block) {
  if (block == nullptr) {
    return;
  }
  unsigned char* raw = static_cast<unsigned char*>(block) - kHeaderSize;
  BlockHeader header{};
  std::memcpy(&header, raw, sizeof header);
  live_bytes.fetch_sub(header.bytes, std::memory_order_relaxed);
  blocks_released.fetch_add(1, std::memory_order_relaxed);
  if (header.origin == kFromCalloc) {
    std::free(raw);
  } else if (header.origin == kOwnMapping) {
    UnmapBlock(raw, header.bytes);
  } else {
    ReleaseGroupHold(raw - header.origin);
  }
}

BlockGroup::BlockGroup(std::size_t blocks, std::size_t bytes) {
  if (!kMapBlocks || bytes < kMappedFrom || bytes > SIZE_MAX / 4 ||
      blocks > SIZE_MAX / 4 / kHeaderSize) {
    return;  // each block on its own
  }
  // Each block's room is at most its size, a header and the rounding of its size.
  const std::size_t length = RoundUp(kHeaderSize + bytes + blocks * 2 * kHeaderSize, kHugePage);
  group_ = MapHugePages(length);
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
  unsigned char* raw = group_ + next_;
  next_ += Room(bytes);
  std::atomic_ref<std::size_t>(reinterpret_cast<GroupHeader*>(group_)->holders)
      .fetch_add(1, std::memory_order_relaxed);
  return Counted(raw, bytes, static_cast<std::size_t>(raw - group_));
}

BlockUsage CurrentBlockUsage() {
  return {blocks_obtained.load(std::memory_order_relaxed),
          blocks_released.load(std::memory_order_relaxed),
          live_bytes.load(std::memory_order_relaxed), peak_bytes.load(std::memory_order_relaxed)};
}

void ResetPeakBlockBytes() {
  peak_bytes.store(live_bytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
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

MYM* Add(MYM mym, std::uint16_t usCount, MYM* MYMOld) {
  return pellucor::Append(mym, usCount, MYMOld);
}

MYMAccount* AddTrans(MYMAccount mymaccount, std::uint16_t usCount, MYMAccount* MYMAccountOld) {
  return pellucor::Append(mymaccount, usCount, MYMAccountOld);
}

MYMCATEGORY* AddCat(MYMCATEGORY mymcategory, std::uint16_t usCount, MYMCATEGORY* MYMCategoryOld) {
  return pellucor::Append(mymcategory, usCount, MYMCategoryOld);
}

void FreeMYMData(MYM* mymL, std::uint16_t mymlCount) {
  if (mymL == nullptr) {
    return;
  }
  for (std::size_t i = 0; i < mymlCount; ++i) {
    pellucor::FreeRegister(mymL[i].mymaccount, mymL[i].usMYMAcctNum);
  }
  pellucor::FreeBlock(mymL);
}
