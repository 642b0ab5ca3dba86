// QIF: writes the account table, with every account's register, as one QIF file.
//
// The file holds an option line, the list of accounts, a clear line and one register section per
// account; every line ends with CR LF and carries the records' text byte for byte (or converted
// by a TextConverter, when one is given). Amounts are read exactly from their texts (see
// money/decimal.h) and written with two decimals; an amount or credit limit of 10^15 or more fails
// the export. The lines go to a LineSink (io/line_sink.h): ExportQIF writes them through
// io/safe_file.h, to a temporary file beside the target renamed over it only when all was written,
// so a failed export leaves the target as it was; a StringSink keeps them in memory. Reads the
// records of mym/ and knows nothing of a window or a command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/status.h"
#include "io/line_sink.h"
#include "io/safe_file.h"
#include "mym/mym.h"

namespace pellucor {

// How ExportQIF writes its file: file operations, text converter, block size (io/safe_file.h).
using ExportOptions = WriteOptions;

// One row of the account type table: an account's Type text, the type line of its account entry
// and the line that opens its register section.
struct AccountType {
  const char* key;
  const char* type_line;
  const char* section_line;
};

// The row that a Type text selects (the whole text, ASCII letters compared without regard to
// case). A text that selects none gets the bank row.
const AccountType& LookupAccountType(const char* type);

// Whether the account's Type selects the "*Charge" row; only those accounts have a credit limit.
bool IsChargeAccount(const MYM& mym);

// Writes the whole file into hFile: option line, account list section, clear line, and one
// register section per account. Returns 0, or non-zero when hFile has failed (see its status()).
std::int32_t WriteQIF(LineSink& hFile, const MYM* MYML, std::uint16_t mymCount);

}  // namespace pellucor

// Writes the whole table into pszFileName. Returns 0 when the file was written; otherwise non-zero
// with the reason in *status (when given), and the file as it was before.
std::int32_t ExportQIF(const char* pszFileName, const MYM* MYML, std::uint16_t mymCount,
                       pellucor::Status* status = nullptr,
                       const pellucor::ExportOptions& options = {});

// The sections of the file. Each returns 0, or non-zero once hFile has failed. They write the
// texts without their trailing blanks (mym/entry.h) and only read the records.

// The account list section (without the option and clear lines): "!Account" and an account
// entry for each of the MYMNum accounts.
std::int32_t WriteAccounts(pellucor::LineSink& hFile, const MYM* MYML, std::uint16_t MYMNum);
// One account entry: name, type line, credit limit of a charge account, "^".
std::int32_t WriteQIFAccount(pellucor::LineSink& hFile, const MYM* mym);
// One register section: the account header, the section type line, one record per entry.
std::int32_t WriteAccount_Info(pellucor::LineSink& hFile, const MYM* mym);
