// Whether an input may be read as the user's own: a file, or a link on the way to it, that another
// user owns in a folder that others may write to (a sticky, shared folder such as /tmp, or any
// group- or world-writable one) may have been put there in the user's place, and is refused.
// Both fronts ask this before they read an export or its first line.
#pragma once

#include <string>

#include "base/status.h"

namespace pellucor {

// A failure that names the file (or link), its owner and the folder when path, or any entry the
// walk to it passes (a folder, a link, what a link leads to), belongs to a user other than the one
// running, root or the folder's owner, in a folder that users other than its owner may write to.
// Success otherwise, also when the path cannot be followed (the reader then says why it cannot be
// read). "-" (standard input) is the user's own.
Status CheckInputTrusted(const std::string& path);

}  // namespace pellucor
