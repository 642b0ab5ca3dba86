// A checker for whole QIF files as the exporter writes them, used by the conversion fuzz target.
//
// It reads the file back line by line against the account table it was written from (after the
// export, whose trimming of texts it expects to see in the records) and accepts only: lines that
// each end with CR LF, with no CR or LF anywhere else; the option line; an account entry for every
// account, with a credit limit only for a charge account; the clear line; and a register section
// for every account, with its account header, its section type line and one record per register
// entry in the order of the record's lines, each record ending with "^". Texts from the records
// must appear byte for byte, but for a CR or LF inside one, which must appear as a blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mym/mym.h"

namespace pellucor::fuzzing {

// Empty when qif is a well-formed file for the count accounts of table; otherwise what is wrong
// and on which line.
std::string CheckQifFile(std::string_view qif, const MYM* table, std::uint16_t count);

}  // namespace pellucor::fuzzing
