// How every message names a place in a file: "FILE:LINE", the form compilers and ledger use, so
// that an editor or a terminal can jump to it. A message about a place leads with it:
// "x.csv:12: a transaction holds more than 65535 category lines". The file is named as given,
// unquoted, with its control characters escaped as Escaped does; a place that is the whole file
// (line 0) is the file alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pellucor {

// "FILE:LINE", or "FILE" when line is 0.
std::string Place(std::string_view file, std::size_t line);

// "FILE:LINE: what": a message that leads with its place.
std::string AtPlace(std::string_view file, std::size_t line, std::string_view what);

}  // namespace pellucor
