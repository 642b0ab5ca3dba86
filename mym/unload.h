// Taking one register out of a loaded account table again, so that its account can take another.
#pragma once

#include "mym/mym.h"

namespace pellucor {

// Releases the account's register with its category lines; the account then has none.
void UnloadRegister(MYM* account);

}  // namespace pellucor
