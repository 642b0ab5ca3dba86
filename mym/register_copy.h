// A copy of a loaded register, for a step that changes the table but must leave the table as
// loaded as it was (the rewrite for MYM's balances).
#pragma once

#include <cstddef>

#include "mym/mym.h"

namespace pellucor {

// A copy of a register of count entries, released by FreeMYMData as a loaded one; null for a null
// register. Its entries are its own, its category arrays are those of the original, held by both
// (ShareBlock), so that a copy of a large register takes only the room of its entries: a step
// that changes an entry's category lines in place takes them for its own first (OwnCategories).
// Either register may be released first. Throws std::bad_alloc, keeping nothing.
MYMAccount* CopyRegister(const MYMAccount* entries, std::size_t count);

// Gives the entry a category array of its own, with the same lines, when it shares its array
// with another register; it may then be changed in place. Throws std::bad_alloc, changing nothing.
void OwnCategories(MYMAccount* entry);

}  // namespace pellucor
