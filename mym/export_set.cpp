// Telling an export's files apart by their first header lines, and placing registers.
#include "mym/export_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/quoted.h"
#include "mym/internal.h"

namespace pellucor {
namespace {

// A header line longer than this is no MYM header; what follows is not read.
constexpr std::size_t kHeaderBytes = 4096;
// Candidates named in one message; the rest are counted.
constexpr std::size_t kNamedCandidates = 8;

// The four-iterator std::equal also compares lengths, so a mere prefix never matches. Only A to Z
// are folded, whatever the locale; other bytes must be equal as they stand.
bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// The first two values of a header line, each unquoted and trimmed of blanks. A quoted value may
// hold commas.
std::vector<std::string_view> FirstValues(std::string_view line) {
  // The views point into line, so the text behind it must outlive them.
  std::vector<std::string_view> values;
  std::size_t next = 0;
  // The bound is <= so that an empty value after a final comma still counts: "A," gives "A" and
  // "". When no comma is left, next becomes size + 1, which ends the loop.
  while (values.size() < 2 && next <= line.size()) {
    std::size_t start = next;
    while (start < line.size() && line[start] == kBlank) {
      ++start;
    }
    std::string_view value;
    std::size_t end = start;
    if (start < line.size() && line[start] == '"') {
      const std::size_t close = line.find('"', start + 1);
      // In "Gold Card","Register" the quotes stand at 0 and 10, so the value is the 9 characters
      // from 1. Without a closing quote the rest of the line is the value.
      value = line.substr(start + 1, close == std::string_view::npos ? close : close - start - 1);
      end = close == std::string_view::npos ? line.size() : close;
    } else {
      // Without a comma the count is npos - start, still no less than what is left, and substr
      // cuts it to the end of the line.
      value = line.substr(start, line.find(',', start) - start);
    }
    values.push_back(WithoutBlanks(value));
    // The search starts at the closing quote, so a comma inside a quoted value does not split it.
    const std::size_t comma = line.find(',', end);
    next = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
  }
  return values;
}

// The index must lie within the table. The number shown counts from 1, so index 0 reads as #1.
std::string AccountReference(const MYM* accounts, std::uint16_t index) {
  return Quoted(accounts[index].Account_Name) + " (#" + std::to_string(index + 1) + ")";
}

// A file named just ".csv" has no extension for std::filesystem and is not taken.
bool IsExportName(const std::filesystem::path& path) {
  return SameLetters(path.extension().string(), ".csv");
}

}  // namespace

std::string NameList(const std::vector<std::string>& names) {
  std::string text;
  // Ten names give eight joined by commas and then " and 2 more". The " and " before a name is
  // tested against the full count, so it appears only when the last name of all is shown.
  const std::size_t shown = std::min(names.size(), kNamedCandidates);
  for (std::size_t i = 0; i < shown; ++i) {
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  }
  if (shown < names.size()) {
    text += " and " + std::to_string(names.size() - shown) + " more";
  }
  return text;
}

ExportHeader ParseExportHeader(std::string_view text) {
  // Left in place, the mark would come before the opening quote, and the first value would be read
  // as unquoted.
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  const std::vector<std::string_view> values = FirstValues(line);
  ExportHeader header;
  // The account list is known by its first value alone; the second, a date, is not looked at. A
  // register needs both a name and the word.
  if (!values.empty() && SameLetters(values[0], "Account List")) {
    header.kind = ExportHeader::Kind::kAccountList;
  } else if (values.size() == 2 && !values[0].empty() && SameLetters(values[1], "Register")) {
    header.kind = ExportHeader::Kind::kRegister;
    // Cut to the length that a stored name can have, because the matching below compares whole
    // names for equality.
    header.account = values[0].substr(0, kMYMFieldSize - 1);
  }
  return header;
}

Status ReadExportHeader(const std::string& path, ExportHeader* header) {
  *header = {};
  // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before the fstat below
  // could turn it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return Status::Failure("cannot read " + Quoted(path) + ": " +
                           std::generic_category().message(errno));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Status::Failure("cannot read the first line of " + Quoted(path) +
                           " ahead of the rest: it is not a regular file");
  }
  std::string bytes(kHeaderBytes, '\0');
  ssize_t got = 0;
  do {
    got = ::read(fd, bytes.data(), bytes.size());
  } while (got < 0 && errno == EINTR);
  // Saved before close, which may change errno.
  const int error = errno;
  ::close(fd);
  if (got < 0 && error != EAGAIN) {
    return Status::Failure("cannot read " + Quoted(path) + ": " +
                           std::generic_category().message(error));
  }
  // An empty file, or a read that would have to wait, leaves no text: the result is success with
  // kind kOther.
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  *header = ParseExportHeader(bytes);
  return Status::Success();
}

// Here count means "no account", so a caller must compare the result with it before using it as an
// index. Names are compared exactly, case included.
std::uint16_t AccountNamedBy(const ExportHeader& header, const MYM* accounts, std::uint16_t count) {
  std::uint16_t found = count;
  if (header.kind != ExportHeader::Kind::kRegister) {
    return count;
  }
  for (std::uint16_t i = 0; i < count; ++i) {
    if (header.account == accounts[i].Account_Name) {
      // A second match makes the name ambiguous, and neither account is chosen.
      if (found != count) {
        return count;
      }
      found = i;
    }
  }
  return found;
}

// Each file ends in exactly one of placed, problems and set_aside. An account gets at most one
// file, the first that names it.
RegisterPlacement PlaceRegisters(const MYM* accounts, std::uint16_t count,
                                 const std::vector<OfferedRegister>& files,
                                 const std::vector<bool>& taken) {
  // First each file's accounts by name, and the first file for each account; then what is left
  // over, so that the candidates named are the accounts that no file serves.
  std::vector<std::vector<std::uint16_t>> matches(files.size());
  // The value files.size() stands for "no file", so it must not be used as an index into files.
  std::vector<std::size_t> placed_file(count, files.size());  // per account: the file placed there
  const auto is_taken = [&](std::uint16_t a) { return a < taken.size() && taken[a]; };
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].header.kind != ExportHeader::Kind::kRegister) {
      continue;
    }
    for (std::uint16_t a = 0; a < count; ++a) {
      if (files[i].header.account == accounts[a].Account_Name) {
        matches[i].push_back(a);
      }
    }
    // Only a name that matches one account claims it. If files 0 and 1 both name account 2, file 0
    // keeps it and file 1 becomes a problem below.
    if (matches[i].size() == 1 && !is_taken(matches[i][0]) &&
        placed_file[matches[i][0]] == files.size()) {
      placed_file[matches[i][0]] = i;
    }
  }
  std::vector<std::string> without;  // the accounts a file could have been meant for
  for (std::uint16_t a = 0; a < count; ++a) {
    // Accounts that share a name are listed here too, unless taken, since no file can be placed by
    // such a name.
    if (placed_file[a] == files.size() && !is_taken(a)) {
      without.push_back(Quoted(accounts[a].Account_Name));
    }
  }
  using Kind = RegisterPlacement::ProblemKind;
  RegisterPlacement placement;
  // The order of the tests matters: matches[i][0] may be read only once the empty case is ruled
  // out, and it is the one account only after the shared names are.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const OfferedRegister& file = files[i];
    const std::string name = Quoted(file.path);
    const std::string says = name + " is the register of " + Quoted(file.header.account);
    if (file.header.kind == ExportHeader::Kind::kAccountList) {
      placement.problems.push_back(
          {i, name + " is an account list, not a register", Kind::kAccountList});
    } else if (file.header.kind != ExportHeader::Kind::kRegister) {
      placement.problems.push_back(
          {i,
           name + " is not an MYM register: its first line does not name an account (\"NAME\","
                  "\"Register\")",
           Kind::kNoRegister});
    } else if (matches[i].empty()) {
      placement.problems.push_back(
          {i,
           says + ", which is no account of the list" +
               (without.empty() ? std::string(" (every account has its register)")
                                : "; the accounts without a register: " + NameList(without)),
           Kind::kNoSuchAccount});
    } else if (matches[i].size() > 1) {
      std::vector<std::string> numbers;
      for (std::uint16_t a : matches[i]) {
        numbers.push_back("#" + std::to_string(a + 1));
      }
      placement.problems.push_back({i,
                                    says + ", a name that " + std::to_string(matches[i].size()) +
                                        " accounts of the list share (" + NameList(numbers) + ")",
                                    Kind::kSharedName});
    } else if (is_taken(matches[i][0])) {
      placement.set_aside.push_back(i);
    } else if (placed_file[matches[i][0]] != i) {
      placement.problems.push_back(
          {i,
           name + " and " + Quoted(files[placed_file[matches[i][0]]].path) +
               " are both registers of " + AccountReference(accounts, matches[i][0]),
           Kind::kTwoRegisters});
    } else {
      placement.placed.push_back({i, matches[i][0]});
    }
  }
  return placement;
}

std::vector<std::string> ProblemLines(const std::vector<RegisterPlacement::Problem>& problems) {
  using Kind = RegisterPlacement::ProblemKind;
  constexpr std::size_t kShownPerKind = 5;
  // Must equal the number of ProblemKind values, which run from 0 and index seen.
  constexpr std::size_t kKinds = 5;
  std::array<std::size_t, kKinds> seen{};
  std::vector<std::string> lines;
  for (const RegisterPlacement::Problem& problem : problems) {
    // The count goes on after the fifth, since the second loop needs the total: seven files that
    // are no registers give five sentences and "and 2 more files that are not MYM registers".
    if (++seen[static_cast<std::size_t>(problem.kind)] <= kShownPerKind) {
      lines.push_back(problem.why);
    }
  }
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    if (seen[kind] <= kShownPerKind) {
      continue;
    }
    const std::size_t more = seen[kind] - kShownPerKind;
    const bool one = more == 1;
    std::string what;
    switch (static_cast<Kind>(kind)) {
      case Kind::kAccountList:
        what = one ? "account list" : "account lists";
        break;
      case Kind::kNoRegister:
        what = one ? "file that is not an MYM register" : "files that are not MYM registers";
        break;
      case Kind::kNoSuchAccount:
        what = one ? "register of an account that the list does not have"
                   : "registers of accounts that the list does not have";
        break;
      case Kind::kSharedName:
        what = one ? "register of a name that several accounts share"
                   : "registers of names that several accounts share";
        break;
      case Kind::kTwoRegisters:
        what = one ? "register of an account that has another one"
                   : "registers of accounts that have another one";
        break;
    }
    lines.push_back("and " + std::to_string(more) + " more " + what);
  }
  return lines;
}

// The names must match exactly, so "gold card" against "Gold Card" gives a finding. A header of
// any other kind gives the second sentence.
std::string RegisterHeaderMismatch(const ExportHeader& header, std::string_view account_name) {
  if (header.kind == ExportHeader::Kind::kRegister) {
    if (header.account == account_name) {
      return {};
    }
    return "its first line names the account " + Quoted(header.account) + ", not " +
           Quoted(account_name) + ", whose register it is read as";
  }
  return "its first line does not name an account (\"NAME\",\"Register\"), as a register's does; "
         "it is read as the register of " +
         Quoted(account_name);
}

Status ExportFilesIn(const std::string& folder, std::vector<std::string>* files) {
  files->clear();
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  // A folder that cannot be opened leaves error set and the loop is not entered; a failed
  // increment sets it as well and ends the walk.
  for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    // A separate error code keeps one entry that cannot be examined from ending the walk. Such an
    // entry, a dangling link for example, counts as no directory and stays in the list.
    if (IsExportName(it->path()) && !it->is_directory(kind_error)) {
      files->push_back(it->path().string());
    }
  }
  if (error) {
    // A walk that broke off midway must not leave a partial list that looks whole.
    files->clear();
    return Status::Failure("cannot read the folder " + Quoted(folder) + ": " + error.message());
  }
  // Directory order is unspecified. Sorting fixes which file comes first, and so which of two
  // registers of one account PlaceRegisters keeps when it is given this order. The comparison is
  // by bytes: "B.csv" comes before "a.csv".
  std::sort(files->begin(), files->end());
  return Status::Success();
}

}  // namespace pellucor
