// QIF: writes the account table, with every account's register, as one QIF file.
//
// The file holds an option line, the list of accounts, a clear line and one register section per
// account; every line ends with CR LF and carries the records' text byte for byte. The file is
// written in full to a temporary file beside the target and renamed over it only when complete,
// so a failed export leaves the target as it was. Reads the records of mym/ and knows nothing of
// a window or a command line.
#pragma once

#include <cstdint>

#include "mym/mym.h"

// Writes the whole table into pszFileName. Returns 0 when the file was written; otherwise non-zero
// with the reason in *status.
std::int32_t ExportQIF(const char* pszFileName, MYM* MYML, std::uint16_t mymCount,
                       pellucor::Status* status = nullptr);
