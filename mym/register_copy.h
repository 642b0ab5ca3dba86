// A copy of a loaded register, for a step that changes the table but must leave the table as
// loaded as it was (the rewrite for MYM's balances).
#pragma once

#include <cstddef>

#include "mym/mym.h"

namespace pellucor {

// A copy of a register of count entries with every category array, laid out as a load lays a
// register out (the category arrays of a large one together on one mapping), so that
// FreeMYMData releases it; null for a null register. Throws std::bad_alloc, keeping nothing.
MYMAccount* CopyRegister(const MYMAccount* entries, std::size_t count);

}  // namespace pellucor
