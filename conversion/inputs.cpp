/*
 * Sorts the paths a caller gives, files or folders, into an account list, the remaining files and
 * messages about what could not be read. GatherExport expands the folders, has OfferFiles read the
 * headers, then picks the list; WholeFolderStatus turns that result into one status for a folder,
 * and PlaceOffered matches registers to accounts not yet taken. The files and untrusted vectors of
 * OfferedFiles run in parallel, so an entry added to or erased from one must be matched in the
 * other.
 */
#include "conversion/inputs.h"

#include <cstddef>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/quoted.h"
#include "mym/input_trust.h"

namespace pellucor {

std::vector<std::string> ExpandFolders(const std::vector<std::string>& paths,
                                       std::vector<std::string>* unreadable) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code error;
    // With an error code this returns false instead of throwing, so a path that does not exist is
    // kept as a file and left to the later reading.
    if (!std::filesystem::is_directory(path, error)) {
      files.push_back(path);
      continue;
    }
    std::vector<std::string> inside;
    // A failure is noted and the loop goes on with the next path; unreadable must not be null.
    if (const Status status = ExportFilesIn(path, &inside); !status) {
      unreadable->push_back(status.message);
    }
    files.insert(files.end(), inside.begin(), inside.end());
  }
  return files;
}

OfferedFiles OfferFiles(const std::vector<std::string>& paths, UntrustedFiles untrusted_files) {
  OfferedFiles offered;
  for (const std::string& path : ExpandFolders(paths, &offered.unreadable)) {
    OfferedRegister file{path, {}};
    std::string untrusted = CheckInputTrusted(path).message;
    // When the file is not opened, its header stays at the default, so it cannot count as an
    // account list on its first line, yet it is still offered together with its message.
    const bool open = untrusted.empty() || untrusted_files == UntrustedFiles::kFirstLineRead;
    // Another user's file that cannot be read is told as such: that is why it is not taken.
    if (const Status status = open ? ReadExportHeader(path, &file.header) : Status::Success();
        !status && untrusted.empty()) {
      offered.unreadable.push_back(status.message);
      continue;
    }
    offered.untrusted.push_back(std::move(untrusted));
    offered.files.push_back(std::move(file));
  }
  return offered;
}

GatheredExport GatherExport(const std::vector<std::string>& paths, UntrustedFiles untrusted) {
  GatheredExport found;
  std::vector<std::string>& unreadable_folders = found.unreadable_folders;
  found.files = ExpandFolders(paths, &unreadable_folders);
  found.rest = OfferFiles(found.files, untrusted);
  std::vector<std::string>& unreadable = found.rest.unreadable;
  std::vector<OfferedRegister>& files = found.rest.files;
  for (const OfferedRegister& file : files) {
    if (file.header.kind == ExportHeader::Kind::kAccountList) {
      found.lists.push_back(file.path);
    }
  }
  // Two or more lists leave the choice open and all of them stay in rest.files. The same path
  // given twice counts as two.
  if (found.lists.size() == 1) {
    found.account_list = found.lists.front();
  } else if (found.lists.empty() && found.files.size() == 1) {
    // One file in all: its load reads it as the list, and says why it cannot (so what its first
    // line could not tell is not told here).
    found.account_list = found.files.front();
    // Folder messages survive this, being held apart in unreadable_folders until the insert below.
    unreadable.clear();
  }
  // A folder that cannot be read is told before the files, as OfferFiles tells it.
  unreadable.insert(unreadable.begin(), unreadable_folders.begin(), unreadable_folders.end());
  // The chosen list must not be offered as a register too. It may be absent here, when its header
  // could not be read.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].path == found.account_list) {
      files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
      found.rest.untrusted.erase(found.rest.untrusted.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  return found;
}

Status WholeFolderStatus(const GatheredExport& found, const std::string& folder) {
  std::vector<std::string> planted;
  for (const std::string& untrusted : found.rest.untrusted) {
    if (!untrusted.empty()) {
      planted.push_back(untrusted);
    }
  }
  if (!planted.empty()) {
    std::string message = std::move(planted.front());
    if (planted.size() > 1) {
      // The first message is shown in full and the rest counted: 3 messages give "2 more files", 2
      // give "1 more file".
      message += " (and " + std::to_string(planted.size() - 1) + " more " +
                 (planted.size() == 2 ? "file" : "files") + " of other users in " + Quoted(folder) +
                 ")";
    }
    return Status::Failure(std::move(message));
  }
  // Comes before the search for lists, since a file that could not be read might be the missing
  // list.
  if (!found.rest.unreadable.empty()) {
    return Status::Failure(found.rest.unreadable.front());
  }
  if (found.lists.empty()) {
    return Status::Failure("the folder " + Quoted(folder) +
                           " holds no account list (a .csv file whose first line begins with "
                           "\"Account List\")");
  }
  if (found.lists.size() > 1) {
    std::vector<std::string> names;
    for (const std::string& list : found.lists) {
      names.push_back(Quoted(list));
    }
    return Status::Failure("the folder " + Quoted(folder) + " holds " +
                           std::to_string(found.lists.size()) +
                           " account lists: " + NameList(names) + "; give the one to convert");
  }
  return Status::Success();
}

RegisterPlacement PlaceOffered(const Conversion& conversion,
                               const std::vector<OfferedRegister>& files, std::vector<bool> given) {
  const std::uint16_t count = conversion.count();
  given.resize(count);
  const std::vector<TableOrigin::File>& registers = conversion.origin().registers;
  for (std::uint16_t i = 0; i < count; ++i) {
    // An account is taken if the caller says so, its number is nonzero or a register file is
    // recorded for it; registers may be shorter than the table.
    given[i] = given[i] || conversion.accounts()[i].usMYMAcctNum != 0 ||
               (i < registers.size() && !registers[i].name.empty());
  }
  return PlaceRegisters(conversion.accounts(), count, files, given);
}

}  // namespace pellucor
