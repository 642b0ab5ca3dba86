// Block usage: a count of the memory blocks that pellucor::AllocBlock hands out and
// pellucor::FreeBlock takes back, with the bytes they hold now and at their peak.
//
// For tests, which check that everything a reader builds is released, and for benchmarks, which
// report how much memory a parse holds at most. The counts cover every block of the process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pellucor {

struct BlockUsage {
  std::uint64_t obtained = 0;  // blocks handed out since the program started
  std::uint64_t released = 0;  // blocks taken back since the program started
  std::size_t live_bytes = 0;  // bytes asked for by the blocks held now
  std::size_t peak_bytes = 0;  // most bytes held at once since the last ResetPeakBlockBytes
};

BlockUsage CurrentBlockUsage();

// Starts the peak again from the bytes held now.
void ResetPeakBlockBytes();

}  // namespace pellucor
