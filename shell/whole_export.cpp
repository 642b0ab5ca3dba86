// A whole export at once: several registers chosen together, every register of the account
// list's folder, or files dropped on the window, each placed by the account its first line names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/quoted.h"
#include "conversion/inputs.h"
#include "mym/export_set.h"
#include "shell/ids.h"
#include "shell/shell.h"

namespace pellucor {
namespace {

constexpr PCSZ kCaption = "MYM Registers";
constexpr ULONG kBoxId = 5;

std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// WinMessageBox returns only once the box is closed, so the focus moves to the account list after
// the user has answered.
void Tell(HWND client, const std::string& text, ULONG icon) {
  WinMessageBox(HWND_DESKTOP, client, text.c_str(), kCaption, kBoxId, MB_OK | icon | MB_MOVEABLE);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(client, kIdAccountList));
}

bool ListLoaded() {
  return Loaded().loaded();
}

// The singular is used for exactly one: 1 gives "1 entry", while 0 gives "0 entries" and 12 gives
// "12 entries".
std::string Count(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A file that another user may have put there is left out where one of the user's own files
// names its account too; as its account's only candidate, the user is asked about it.
void LeaveOutPlanted(HWND client, std::vector<OfferedRegister>* offered,
                     std::vector<std::string>* full_paths, const std::vector<std::string>& planted,
                     std::vector<std::string>* left_out) {
  // usMYMLCount is one past the last account index, so it stands for "no account" here, both for a
  // file whose header is not a register's and for a register that matches no account.
  const auto account_of = [&](std::size_t file) {
    const ExportHeader& header = (*offered)[file].header;
    return header.kind == ExportHeader::Kind::kRegister ? AccountNamedBy(header, mymL, usMYMLCount)
                                                        : usMYMLCount;
  };
  std::vector<bool> keep(offered->size(), true);
  for (std::size_t file = 0; file < offered->size(); ++file) {
    if (planted[file].empty()) {
      continue;
    }
    const std::uint16_t account = account_of(file);
    bool own_file_serves = false;
    // The file itself is among those compared but can't count as its own rival, because its
    // planted text is not empty. Two planted files for one account don't rule each other out
    // either; the user is asked about each.
    for (std::size_t other = 0; other < offered->size(); ++other) {
      own_file_serves = own_file_serves || (planted[other].empty() && account < usMYMLCount &&
                                            account_of(other) == account);
    }
    // The order of the tests matters: the question is put to the user only when the file names a
    // known account and none of the user's own files serves it. In the other cases the file is
    // left out without asking.
    if (own_file_serves || account >= usMYMLCount ||
        !TrustedOrAccepted(client, (*full_paths)[file], kCaption)) {
      left_out->push_back(PersonWords(planted[file]));
      keep[file] = false;
    }
  }
  // Closes the gaps in both vectors in step, so that one index still means the same file in each.
  // With keep = {true, false, true}, file 2 moves to place 1 and kept ends at 2. planted is not
  // shortened, so its indexes no longer match the other two afterwards.
  std::size_t kept = 0;
  for (std::size_t file = 0; file < offered->size(); ++file) {
    if (keep[file] && kept != file) {
      (*offered)[kept] = std::move((*offered)[file]);
      (*full_paths)[kept] = std::move((*full_paths)[file]);
    }
    kept += keep[file] ? 1U : 0U;
  }
  offered->resize(kept);
  full_paths->resize(kept);
}

}  // namespace

// Gathers the readable files, drops planted ones, lets PlaceOffered match the rest to accounts,
// then reads each placed file. Whatever falls out on the way adds a line to left_out, and one box
// at the end tells both outcomes. Returns how many registers were loaded, 0 when no list is
// loaded.
std::size_t LoadRegistersFromPaths(HWND client, const std::vector<std::string>& paths) {
  if (!ListLoaded()) {
    Tell(client,
         "Load the account list first: each register goes to the account that its first line "
         "names.",
         MB_INFORMATION);
    return 0;
  }
  std::vector<std::string> left_out;
  OfferedFiles found = OfferFiles(paths);
  for (const std::string& unreadable : found.unreadable) {
    left_out.push_back(PersonWords(unreadable));
  }
  std::vector<OfferedRegister> offered;  // named by their file names, as the box shows them
  std::vector<std::string> full_paths;
  for (OfferedRegister& file : found.files) {
    full_paths.push_back(file.path);
    // Only the bare file name is kept here, so files from different folders may look alike; the
    // index shared with full_paths is what leads back to the file to read.
    offered.push_back({FileName(file.path), std::move(file.header)});
  }
  LeaveOutPlanted(client, &offered, &full_paths, found.untrusted, &left_out);
  // An account that has its register keeps it.
  const RegisterPlacement placement = PlaceOffered(Loaded(), offered);
  const std::vector<TableOrigin::File>& registers = Loaded().origin().registers;
  for (const std::size_t file : placement.set_aside) {
    const std::uint16_t account = AccountNamedBy(offered[file].header, mymL, usMYMLCount);
    // registers may be shorter than the account list, in which case the name is empty and the line
    // leaves out the source in brackets. The conditional yields a temporary string, which the
    // const reference keeps alive to the end of the loop body.
    const std::string& from = account < registers.size() ? registers[account].name : "";
    left_out.push_back(Quoted(offered[file].path) + ": " + Escaped(mymL[account].Account_Name) +
                       " has its register already" +
                       (from.empty() ? "" : " (" + Escaped(from) + ")"));
  }
  for (std::string& line : ProblemLines(placement.problems)) {
    left_out.push_back(std::move(line));
  }
  std::vector<std::string> loaded;
  for (const RegisterPlacement::Placed& placed : placement.placed) {
    // A fresh Findings for each file keeps the number of things noticed to that register alone.
    Findings reading;
    const std::string& name = offered[placed.file].path;
    const Status status =
        ReadRegisterInto(client, placed.account, full_paths[placed.file], &reading);
    // One failed reading doesn't stop the others; its message joins left_out and the loop goes on.
    if (!status) {
      left_out.push_back(PersonWords(status.message));
      continue;
    }
    // Looked up after the reading, so that the entry count told is the one the account has now.
    const MYM& account = mymL[placed.account];
    loaded.push_back(Escaped(name) + " into " + Escaped(account.Account_Name) + ": " +
                     Count(account.usMYMAcctNum, "entry", "entries") +
                     (reading.empty() ? ""
                                      : " (" + Count(reading.size(), "thing", "things") +
                                            " noticed" + "; Files > Save Report lists them)"));
  }
  std::string text = loaded.empty()
                         ? "No register was loaded."
                         : "Loaded " + Count(loaded.size(), "register", "registers") + ":";
  for (const std::string& line : loaded) {
    text += "\n" + line;
  }
  if (!left_out.empty()) {
    text += "\n\nLeft out:";
    for (const std::string& line : left_out) {
      text += "\n" + line;
    }
  }
  // A single line in left_out is enough for the warning icon, even when other registers were
  // loaded.
  Tell(client, text, left_out.empty() ? MB_INFORMATION : MB_WARNING);
  return loaded.size();
}

std::size_t LoadRegistersOfListFolder(HWND client) {
  if (!ListLoaded()) {
    return LoadRegistersFromPaths(client, {});  // says to load the list first
  }
  const std::string& list = Loaded().inputs().front();
  // A list opened by a bare name such as "accounts.csv" has an empty parent path, which stands for
  // the current folder and is therefore turned into ".".
  std::filesystem::path folder = std::filesystem::path(list).parent_path();
  if (folder.empty()) {
    folder = ".";
  }
  std::vector<std::string> files;
  if (const Status status = ExportFilesIn(folder.string(), &files); !status) {
    Tell(client, PersonWords(status.message), MB_ERROR);
    return 0;
  }
  // The account list lies in the same folder and must not be offered as a register. equivalent
  // compares the files themselves, so "./accounts.csv" and "accounts.csv" match although their
  // text differs. On an error it returns false and the file stays in.
  std::erase_if(files, [&](const std::string& file) {
    std::error_code error;
    return std::filesystem::equivalent(file, list, error);
  });
  return LoadRegistersFromPaths(client, files);
}

// Loads the account list first if none is loaded yet, then hands the remaining files to
// LoadRegistersFromPaths, which refuses to work without a list.
void LoadDroppedFiles(HWND client, const std::vector<std::string>& paths) {
  // A file that cannot be read or trusted is told, or asked about, when the registers are
  // gathered; a folder that cannot be listed has no files to pass on, so it is told here.
  const GatheredExport found = GatherExport(paths);
  // Telling about these folders doesn't end the drop; the files found elsewhere are still loaded
  // below.
  if (!found.unreadable_folders.empty()) {
    std::string text = "Nothing could be loaded from:";
    for (const std::string& folder : found.unreadable_folders) {
      text += "\n" + PersonWords(folder);
    }
    Tell(client, text, MB_WARNING);
  }
  std::vector<std::string> files = found.files;
  if (!ListLoaded()) {
    // An empty account_list here means that no single list was settled on: either the drop held
    // none, or lists names the candidates and the user has to pick one.
    if (found.account_list.empty()) {
      Tell(
          client,
          found.lists.empty() ? "Drop the account list first, or together with its registers."
                              : "These files are all account lists; drop one of them:\n" +
                                    [&] {
                                      std::string names;
                                      for (const std::string& list : found.lists) {
                                        names +=
                                            (names.empty() ? "" : "\n") + Escaped(FileName(list));
                                      }
                                      return names;
                                    }(),
          MB_INFORMATION);
      return;
    }
    if (!LoadAccountsFromPath(client, found.account_list)) {
      return;
    }
    // The list has just been loaded, so its path is taken out before the rest are offered as
    // registers.
    std::erase(files, found.account_list);
  }
  // When the list was dropped alone nothing is left, and calling on with no paths would show "No
  // register was loaded."
  if (!files.empty()) {
    LoadRegistersFromPaths(client, files);
  }
}

}  // namespace pellucor
