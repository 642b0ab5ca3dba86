// MYM: reads the CSV exports of the MYM personal-finance program into plain records.
//
// Two exports are read: the account list (two header lines, then one account per line) into the
// account table, an array of MYM records; and one transaction register per account (entry, memo,
// category and continuation lines) into that account's array of MYMAccount entries, each with its
// MYMCATEGORY lines. Values are stored as the file holds them: 8-bit bytes, never converted,
// trimmed of blanks and cut to their field (29 characters, 59 for a memo).
//
// Arrays are contiguous blocks exactly as long as their count; a missing array is null with a
// count of 0. The table owns its accounts' registers, each entry owns its category lines, and
// FreeMYMData releases everything. Nothing here knows of a window or a command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "base/findings.h"
#include "base/status.h"

inline constexpr std::size_t kMYMFieldSize = 30;  // 29 characters and the NUL
inline constexpr std::size_t kMYMMemoSize = 60;   // 59 characters and the NUL

// One category or split line of a register entry.
struct MYMCATEGORY {
  char Amount[kMYMFieldSize];
  char Name[kMYMFieldSize];
  char Type[kMYMFieldSize];
};

// One register entry: one transaction.
struct MYMAccount {
  char Num[kMYMFieldSize];
  char sDate[kMYMFieldSize];
  char Payee[kMYMFieldSize];
  char sStatus[kMYMFieldSize];
  char sOut[kMYMFieldSize];
  char sIn[kMYMFieldSize];
  char sBalance[kMYMFieldSize];
  char sMemo[kMYMMemoSize];
  MYMCATEGORY* MYMCat;        // the entry's category lines, in file order; null when none
  std::uint16_t usMYMCatNum;  // number of elements in MYMCat
};

// One account of the account table, with its register.
struct MYM {
  char Account_Name[kMYMFieldSize];
  char Account_Number[kMYMFieldSize];
  char Type[kMYMFieldSize];
  char Last_Chk_Num[kMYMFieldSize];
  char Num_Trans[kMYMFieldSize];
  char Last_Recon_Date[kMYMFieldSize];
  char balance[kMYMFieldSize];
  char Credit_Limit[kMYMFieldSize];
  char Cur_Bal[kMYMFieldSize];
  std::uint16_t usMYMAcctNum;  // number of entries in the register
  MYMAccount* mymaccount;      // the register; null while none is loaded
};

// --- Trimming --------------------------------------------------------------------------------

// Cuts the blanks off the end of pszData in place, never its first character. Returns 0.
int TrimTrailing(char* pszData);

// --- Account list ----------------------------------------------------------------------------

// Reads the whole file into a NUL-terminated buffer. The file is only read, never created or
// changed. Null when it cannot be read; *status then says why ("cannot read 'x.csv': No such file
// or directory"). An empty file gives null with an ok status. A file that cannot be an export is
// refused: one larger than pellucor::kMaxExportBytes, one that holds a NUL byte (the message leads
// with its place: "x.csv:3: cannot read: ..."), and UTF-16 or UTF-32 text (a file that begins
// with their byte-order mark).
char* OpenMYMFile(const char* pszFileName, pellucor::Status* status = nullptr);

// Builds the account table from the text (cut in place into lines; null counts as empty) and
// stores the number of accounts in *usMYMLCount. Null when there is no account, or when the table
// would not fit its 16-bit count (then *status says so and nothing is returned).
// When findings is given, what the reader noticed is added to it in file order (see
// base/findings.h), naming the text "the account list".
MYM* ParseMYMData(char* tpszData, std::uint16_t* usMYMLCount, pellucor::Status* status = nullptr,
                  pellucor::Findings* findings = nullptr);

// Releases the buffer of OpenMYMFile (null is fine). Returns 0.
std::int32_t CloseMYMFile(char* pszData);

// Releases the account table with every register and every category array it owns.
void FreeMYMData(MYM* mymL, std::uint16_t mymlCount);

// --- Transaction register --------------------------------------------------------------------

// As OpenMYMFile, for a register file.
char* OpenMYMTransFile(const char* pszFileName, pellucor::Status* status = nullptr);

// Builds a register from the text and stores its number of entries in *usMYMLCount. Null when it
// holds no entry, or when a count would not fit 16 bits (then *status says so).
// Findings as for ParseMYMData, naming the text "the register".
MYMAccount* ParseMYMTransData(char* tpszData, std::uint16_t* usMYMLCount,
                              pellucor::Status* status = nullptr,
                              pellucor::Findings* findings = nullptr);

// Releases the buffer of OpenMYMTransFile (null is fine). Returns 0.
std::int32_t CloseMYMTransFile(char* pszTransData);

// --- For other callers ----------------------------------------------------------------------
//
// Entry points of the MYM module's interface that this program no longer calls itself. They keep
// their contracts for code written against that interface (mym/compatibility.cpp, tested in
// compatibility_test.cpp), and the program's own path does the same work another way:
//
// - instead of Split, the readers walk a text's lines in place (TextLines in mym/internal.h, which
//   never copies a line or builds an array of pieces) and cut each line into values with the
//   ValueScanner (mym/values.h), whose quoting rules are the ones Split's callers applied;
// - instead of TrimLeading, values are trimmed as views (WithoutBlanks in mym/internal.h);
// - instead of Add, AddTrans and AddCat, which copy the whole array for every element (quadratic
//   on a 65,535-entry register), the readers count the records in a first walk and allocate each
//   array once (account_list.cpp, the counters of register.cpp).
//
// A change to how a value is cut, trimmed or stored must be made in both places: here for these
// entry points, and in values.h and internal.h for the readers.

// Cuts pszSplit in place at every occurrence of pszStr (overlapping matches included) and stores
// in *pszArray a new array of pointers to the pieces; returns their number (matches + 1, at least
// 1). The array belongs to the caller, who releases it with pellucor::FreeBlock. (A text of more
// than 2^31 - 1 pieces, which the 32-bit result cannot count, throws std::length_error.)
std::int32_t Split(char* pszSplit, const char* pszStr, char*** pszArray);

// The first character of pszData that is not a blank (its NUL when there is none).
char* TrimLeading(char* pszData);

// Append one element: a new array of usCount + 1 elements, those of the old array and then the
// new one; the old array is released (only once the new one exists).
MYM* Add(MYM mym, std::uint16_t usCount, MYM* MYMOld);
MYMAccount* AddTrans(MYMAccount mymaccount, std::uint16_t usCount, MYMAccount* MYMAccountOld);
MYMCATEGORY* AddCat(MYMCATEGORY mymcategory, std::uint16_t usCount, MYMCATEGORY* MYMCategoryOld);

namespace pellucor {

// The largest file the readers take: far above any real export (a register at its 65,535-entry
// limit is about 10 MB), low enough that a device or a runaway file is refused before it fills
// the memory.
inline constexpr std::size_t kMaxExportBytes = std::size_t{256} << 20;

// Memory blocks: every array above is obtained and released through these two. A block comes
// zero-filled; one that cannot be obtained throws std::bad_alloc (never a null block), which the
// readers report as a failure status. Blocks are counted (see mym/block_usage.h).
void* AllocBlock(std::size_t bytes);
void FreeBlock(void* block);

// The line of a loaded file on which each of its records begins, counted from 1 with the header
// lines: an account's line, or the first line of a register entry. Findings about a record name
// it by this line. A line number takes 32 bits: a file of kMaxExportBytes holds fewer lines, and a
// register's 65,535 lines take 256 KiB instead of 512.
//
// Their storage (LinesAllocator) is not counted as a block: a small array comes from the C
// library, and one as large as the C library would map on its own, in 4 KiB pages each faulted in
// as it is filled (a register's lines: 64 faults), gets a mapping marked for huge pages instead,
// which takes one fault where huge pages are allowed.
void* AllocLinesStorage(std::size_t bytes);
void FreeLinesStorage(void* storage, std::size_t bytes);

template <typename T>
struct LinesAllocator {
  using value_type = T;

  LinesAllocator() = default;
  template <typename U>
  constexpr LinesAllocator(const LinesAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > SIZE_MAX / 2 / sizeof(T)) {
      throw std::bad_array_new_length();
    }
    return static_cast<T*>(AllocLinesStorage(count * sizeof(T)));
  }
  void deallocate(T* storage, std::size_t count) noexcept {
    FreeLinesStorage(storage, count * sizeof(T));
  }
  template <typename U>
  bool operator==(const LinesAllocator<U>&) const noexcept {
    return true;
  }
};

using RecordLines = std::vector<std::uint32_t, LinesAllocator<std::uint32_t>>;
static_assert(kMaxExportBytes < std::size_t{UINT32_MAX});

// What a load hands back besides the records. Every member has a default: a load that wants the
// records alone passes {}.
struct LoadOptions {
  // Receives the line of each record on success, and is emptied on failure; none kept when null
  // (the default).
  RecordLines* lines = nullptr;
  // Receives what the reader noticed in the file, in file order, under the path as given (nothing
  // on failure); none kept when null (the default).
  Findings* findings = nullptr;
};

// The whole load of one export, as both fronts use it: open, parse, close.
// LoadAccountList replaces *table/*count only on success (the old table is not released).
// LoadRegister replaces the account's register (releasing the old one) only on success; on
// failure the account is left exactly as it was.
Status LoadAccountList(const char* path, MYM** table, std::uint16_t* count,
                       const LoadOptions& options = {});
Status LoadRegister(const char* path, MYM* account, const LoadOptions& options = {});

}  // namespace pellucor
