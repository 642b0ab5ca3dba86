// An export as a set of files: what each file's first header line says it is, and which account
// of the loaded list each register belongs to.
//
// MYM names a register's account in the register's first header line ("Gold Card","Register"),
// and starts an account list with ("Account List","12/31/97"). Both fronts use this to place a
// whole export at once: the registers given without an account, or every file of a folder, are
// matched to the accounts of the list by that line. A file that cannot be placed (a header that
// names no account of the list, a name several accounts share, two registers for one account, a
// file that is no register) is a problem that names the file and the candidates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "mym/mym.h"

namespace pellucor {

// What an export's first header line says.
struct ExportHeader {
  enum class Kind { kAccountList, kRegister, kOther };
  Kind kind = Kind::kOther;
  // A register's account as the list stores names: trimmed of blanks, cut to 29 characters.
  std::string account;
};

// Reads the first line of text (a UTF-8 byte-order mark before it is passed over).
ExportHeader ParseExportHeader(std::string_view text);

// Reads the first line of the file at path; a failure when the file cannot be read, or is not a
// regular file (a pipe's first line cannot be read ahead of the load that reads it whole).
Status ReadExportHeader(const std::string& path, ExportHeader* header);

// A file offered as a register, with what its first line says.
struct OfferedRegister {
  std::string path;
  ExportHeader header;
};

// Where the offered registers go.
struct RegisterPlacement {
  struct Placed {
    std::size_t file;       // index into the offered files
    std::uint16_t account;  // index into the account table
  };
  enum class ProblemKind {
    kAccountList,    // an account list offered as a register
    kNoRegister,     // its first line names no account
    kNoSuchAccount,  // it names an account that the list does not have
    kSharedName,     // it names an account that several accounts of the list share
    kTwoRegisters,   // its account has another register among the files
  };
  struct Problem {
    std::size_t file;  // index into the offered files
    std::string why;   // one sentence that names the file and the candidates
    ProblemKind kind = ProblemKind::kNoRegister;
  };
  std::vector<Placed> placed;          // in the order of the offered files
  std::vector<Problem> problems;       // likewise
  std::vector<std::size_t> set_aside;  // files whose account has its register given otherwise
};

// Matches each offered file to the account its header names. taken[i] is true for an account whose
// register is given otherwise (by name, which wins): a file for it is set aside. taken may be
// shorter than the table (missing entries are false).
RegisterPlacement PlaceRegisters(const MYM* accounts, std::uint16_t count,
                                 const std::vector<OfferedRegister>& files,
                                 const std::vector<bool>& taken = {});

// The problems as lines to show: at most a few of each kind, in order, then for each kind one
// line that counts the rest ("and 9995 more files that are not MYM registers"), so that a folder
// of many other files gives a few lines, not one per file.
std::vector<std::string> ProblemLines(const std::vector<RegisterPlacement::Problem>& problems);

// The account of the table that a register header names: its index when exactly one account
// has that name; otherwise count (none or several).
std::uint16_t AccountNamedBy(const ExportHeader& header, const MYM* accounts, std::uint16_t count);

// What a register read for account_name says against it: empty when its header names that
// account, else one sentence for a finding ("its first line names 'Wallet', not 'Gold Card'").
std::string RegisterHeaderMismatch(const ExportHeader& header, std::string_view account_name);

// "'A', 'B' and 'C'": the first few of names (each as it is to be shown), then how many more
// ("and 3 more").
std::string NameList(const std::vector<std::string>& names);

// The files of a folder that are exports (those whose name ends in .csv, any case), sorted by
// name; a failure when the folder cannot be read.
Status ExportFilesIn(const std::string& folder, std::vector<std::string>* files);

}  // namespace pellucor
