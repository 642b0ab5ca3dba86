// Memory blocks, the append operations and the release of the account table.
//
// Every block comes from the C library's allocator, with a small header in front that records its
// size, so that FreeBlock can keep the byte counts of mym/block_usage.h. A large block is laid on
// huge pages where they fit: a conversion fills tens of megabytes of fresh memory once, and on
// 4 KiB pages every 4 KiB of it costs a page fault, which takes longer than filling the page. The
// sanitizer builds run this same code.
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

namespace pellucor {
namespace {

// The header keeps the block aligned for any record.
constexpr std::size_t kHeaderSize = alignof(std::max_align_t);
static_assert(sizeof(std::size_t) <= kHeaderSize);

// The huge page size of x86-64 (and of arm64 with 4 KiB pages). Blocks that fill one or more get
// huge pages.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::atomic<std::uint64_t> blocks_obtained{0};
std::atomic<std::uint64_t> blocks_released{0};
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void RaisePeak(std::size_t held) {
  std::size_t peak = peak_bytes.load(std::memory_order_relaxed);
  while (held > peak && !peak_bytes.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
}

// Zero-filled room of the given size (at least kHeaderSize); null when there is none. The whole
// huge pages inside room of a huge page or more are marked for huge pages before anything touches
// them, so that each 2 MiB of them costs one page fault. The mark is only a hint: without huge
// pages everything works the same, only slower. calloc hands out such large room as a fresh
// mapping, which the system has zero-filled, without writing it (posix_memalign and a memset of
// the room, as before, took 32 million instructions of a conversion of the 11.6 MB export of
// convert_bench, of 977 million in all).
void* ObtainRoom(std::size_t room) {
  void* const raw = std::calloc(1, room);
  if (raw != nullptr && room >= 2 * kHugePage) {
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t first = (begin + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t last = (begin + room) / kHugePage * kHugePage;
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
  return raw;
}

}  // namespace

// Blocks come zero-filled, like the committed pages of the platform this program comes from, so a
// new record is empty. A block that cannot be obtained throws std::bad_alloc: no caller is left
// holding a null block it did not expect; the readers turn it into a failure status.
void* AllocBlock(std::size_t bytes) {
  if (bytes > SIZE_MAX / 2) {
    throw std::bad_alloc();
  }
  void* raw = ObtainRoom(kHeaderSize + bytes);
  if (raw == nullptr) {
    throw std::bad_alloc();
  }
  std::memcpy(raw, &bytes, sizeof bytes);
  blocks_obtained.fetch_add(1, std::memory_order_relaxed);
  RaisePeak(live_bytes.fetch_add(bytes, std::memory_order_relaxed) + bytes);
  return static_cast<unsigned char*>(raw) + kHeaderSize;
}

void FreeBlock(void* block) {
  if (block == nullptr) {
    return;
  }
  unsigned char* raw = static_cast<unsigned char*>(block) - kHeaderSize;
  std::size_t bytes = 0;
  std::memcpy(&bytes, raw, sizeof bytes);
  live_bytes.fetch_sub(bytes, std::memory_order_relaxed);
  blocks_released.fetch_add(1, std::memory_order_relaxed);
  std::free(raw);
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

void FreeMYMData(MYM* mymL, std::uint16_t mymlCount) {
  if (mymL == nullptr) {
    return;
  }
  for (std::size_t i = 0; i < mymlCount; ++i) {
    pellucor::FreeRegister(mymL[i].mymaccount, mymL[i].usMYMAcctNum);
  }
  pellucor::FreeBlock(mymL);
}
