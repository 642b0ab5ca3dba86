// The file selection step: the standard file dialog, with the directory list subclassed so that a
// click of mouse button 2 on it sounds a beep and asks for the directory pop-up menu.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ids.h"
#include "shell/shell.h"

PFNWP pfnDirectoryLBWndProc = nullptr;

namespace pellucor {
namespace {

std::string last_folder;  // of the file chosen last in this run; empty before the first

static_assert(kFileDialogFlags == 0x589);

constexpr ULONG kFileDialogHelpBoxId = 2;

constexpr ULONG kPopupFlags =
    PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD;
static_assert(kPopupFlags == 0x247);

// Sounds the beep and pops up the directory menu under the pointer, when the program has one.
void DirectoryButton2Clicked(HWND list_box, MPARAM mp1) {
  DosBeep(440, 100);
  const HWND menu = WinLoadMenu(list_box, NULLHANDLE, kIdDirectoryMenu);
  if (menu == NULLHANDLE) {
    return;
  }
  const auto x = static_cast<SHORT>(SHORT1FROMMP(mp1));
  const auto y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  WinPopupMenu(list_box, list_box, menu, x, y, kIdDirectoryMenuFirstItem, kPopupFlags);
}

void DirectoryCommand(MPARAM mp1) {
  if (SHORT1FROMMP(mp1) == kCmdDirectoryMenu) {
    DosBeep(1600, 100);
  }
}

void ShowHelp(HWND dialog) {
  WinMessageBox(HWND_DESKTOP, dialog, kFileDialogHelp, szAppName, kFileDialogHelpBoxId,
                MB_OK | MB_INFORMATION | MB_MOVEABLE);
}

// The line above the name says which file is wanted, also where no title bar shows the title;
// the export dialog's extra button offers the review.
struct Prompt {
  std::string_view title;
  const char* prompt;
};
constexpr Prompt kPrompts[] = {
    {"Open MYM File", "File name of the MYM account list export:"},
    {"Open MYM Transaction File", "File name of the MYM register export:"},
    {"Select QIF Export File", "File name to write the export to:"},
    {"Save Report", "File name to save the report as:"},
};

void SayWhatIsWanted(HWND dialog, const FILEDLG* fild) {
  if (fild == nullptr || fild->pszTitle == nullptr) {
    return;
  }
  for (const Prompt& prompt : kPrompts) {
    if (prompt.title == fild->pszTitle) {
      WinSetWindowText(WinWindowFromID(dialog, DID_FILENAME_TXT), prompt.prompt);
    }
  }
  WinSetWindowText(WinWindowFromID(dialog, DID_APPLY_PB), "Review Accounts...");
}

// The format of the type of file selected in the export dialog; the QIF file without a type list.
ExportFormat TypeChosen(HWND dialog) {
  const HWND list = WinWindowFromID(dialog, DID_FILTER_CB);
  const auto index = list == NULLHANDLE ? SHORT{-1}
                                        : static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
                                              list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
  if (index < 0 || static_cast<std::size_t>(index) >= OutputFormats().size()) {
    return ExportFormat::kQif;
  }
  return OutputFormats()[static_cast<std::size_t>(index)].format;
}

// A file type chosen in the export dialog lists that format's files: a pattern in the name field
// gives way to the format's (a name the user typed stays).
void ShowFilesOfType(HWND dialog) {
  const auto index = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
      WinWindowFromID(dialog, DID_FILTER_CB), LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
  if (index < 0 || static_cast<std::size_t>(index) >= OutputFormats().size()) {
    return;
  }
  const HWND field = WinWindowFromID(dialog, DID_FILENAME_ED);
  char text[CCHMAXPATH] = {};
  WinQueryWindowText(field, sizeof text, text);
  std::string name = text;
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  if (!name.empty() && name.find_first_of("*?", base) == std::string::npos) {
    return;
  }
  name =
      name.substr(0, base) + std::string(OutputFormats()[static_cast<std::size_t>(index)].pattern);
  WinSetWindowText(field, name.c_str());
  WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);  // a pattern lists its files
}

void SubclassDirectoryList(HWND dialog) {
  const HWND list_box = WinWindowFromID(dialog, DID_DIRECTORY_LB);
  if (list_box != NULLHANDLE) {
    pfnDirectoryLBWndProc = WinSubclassWindow(list_box, FileSubclassDirectoryWndProc);
  }
}

}  // namespace

const char* const kFileDialogHelp =
    "Type the name of a file and press Enter, or choose the file in the list of files.\n"
    "A name may be a whole path; a leading ~ stands for your home folder. A folder name (or a "
    "double-click on a folder, or \"..\" for the folder above) opens that folder. A pattern such "
    "as *.csv lists only the files that match it.\n"
    "Tab moves between the name, the lists and the buttons; Escape or Cancel closes the dialog "
    "without a file.";

const std::string& LastFileFolder() {
  return last_folder;
}

void ForgetLastFileFolder() {
  last_folder.clear();
}

bool AddQifExtension(std::string* name) {
  return AddExtension(name, ".qif");
}

bool AddExtension(std::string* name, const char* extension) {
  if (std::filesystem::path(*name).extension().empty()) {
    *name += extension;
    return true;
  }
  return false;
}

// The output formats' type lines, in the table's order (ShowFilesOfType reads it by line).
const char* const kExportTypes[] = {OutputFormats()[0].type.data(), OutputFormats()[1].type.data(),
                                    OutputFormats()[2].type.data(), nullptr};

namespace {

// The dialog with these flags; every path chosen in *paths. With types, a "Type of file" list
// (null-terminated) with the type *type selected; the type chosen is put back in *type.
bool RunFileDialog(HWND owner, const char* title, const char* pattern, ULONG flags,
                   std::vector<std::string>* paths, const char* const* types = nullptr,
                   int* type = nullptr) {
  std::string title_text(title);
  FILEDLG fild{};
  fild.cbSize = sizeof fild;
  fild.fl = flags;
  fild.pszTitle = title_text.data();
  fild.pfnDlgProc = FileSubclassWndProc;
  std::vector<PSZ> type_list;
  if (types != nullptr) {
    for (const char* const* t = types; *t != nullptr; ++t) {
      type_list.push_back(const_cast<PSZ>(*t));  // the layer only reads them
    }
    if (type != nullptr && *type >= 0 && static_cast<std::size_t>(*type) < type_list.size()) {
      fild.pszIType = type_list[static_cast<std::size_t>(*type)];
    }
    type_list.push_back(nullptr);
    fild.papszITypeList = type_list.data();
  }
  // The pattern, after the last folder when there is one (and the two fit the field).
  std::string initial = pattern;
  if (!last_folder.empty() && last_folder.size() + 1 + initial.size() < sizeof fild.szFullFile) {
    initial = last_folder + "/" + initial;
  }
  std::string_view(initial).copy(fild.szFullFile, sizeof fild.szFullFile - 1);

  WinFileDlg(HWND_DESKTOP, owner, &fild);
  paths->clear();
  if (fild.ulFQFCount == 0) {
    return false;
  }
  const std::string_view chosen(fild.szFullFile, sizeof fild.szFullFile);
  paths->emplace_back(chosen.substr(0, chosen.find('\0')));
  for (ULONG i = 1; fild.papszFQFilename != nullptr && i < fild.ulFQFCount; ++i) {
    paths->emplace_back(fild.papszFQFilename[i]);
  }
  if (fild.papszFQFilename != nullptr) {
    WinFreeFileDlgList(fild.papszFQFilename);
  }
  last_folder = std::filesystem::path(paths->front()).parent_path().string();
  if (type != nullptr && fild.sEAType >= 0) {
    *type = fild.sEAType;
  }
  return true;
}

}  // namespace

bool SelectFile(HWND owner, const char* title, const char* pattern, std::string* path) {
  std::vector<std::string> paths;
  if (!RunFileDialog(owner, title, pattern, kFileDialogFlags, &paths)) {
    return false;
  }
  *path = paths.front();  // when several were chosen, the first
  return true;
}

bool SelectFile(HWND owner, const char* title, const char* pattern, std::string* path,
                const char* const* types, int* type) {
  std::vector<std::string> paths;
  if (!RunFileDialog(owner, title, pattern, kFileDialogFlags | FDS_APPLYBUTTON, &paths, types,
                     type)) {
    return false;
  }
  *path = paths.front();
  return true;
}

bool SelectExports(HWND owner, const char* title, std::vector<std::string>* paths) {
  return RunFileDialog(owner, title, "*.csv", kFileDialogFlags | FDS_EXISTING_FILE, paths);
}

}  // namespace pellucor

MRESULT FileSubclassWndProc(HWND hWnd, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_INITDLG:
      pellucor::SubclassDirectoryList(hWnd);
      pellucor::SayWhatIsWanted(hWnd, static_cast<const FILEDLG*>(PVOIDFROMMP(mp2)));
      break;
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == DID_FILTER_CB && SHORT2FROMMP(mp1) == LN_SELECT) {
        pellucor::ShowFilesOfType(hWnd);
      }
      break;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_HELP_PB) {
        pellucor::ShowHelp(hWnd);
      } else if (SHORT1FROMMP(mp1) == DID_APPLY_PB) {
        // The export dialog's Review Accounts button: the review of the type of file chosen.
        pellucor::ReviewAccounts(hwndClient, pellucor::TypeChosen(hWnd));
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hWnd, DID_FILENAME_ED));
      }
      break;
    default:
      break;
  }
  return WinDefFileDlgProc(hWnd, message, mp1, mp2);
}

MRESULT FileSubclassDirectoryWndProc(HWND hWnd, ULONG message, MPARAM mp1, MPARAM mp2) {
  switch (message) {
    case WM_BUTTON2CLICK:
      pellucor::DirectoryButton2Clicked(hWnd, mp1);
      break;
    case WM_COMMAND:
      pellucor::DirectoryCommand(mp1);
      break;
    default:
      break;
  }
  if (pfnDirectoryLBWndProc == nullptr) {
    return WinDefWindowProc(hWnd, message, mp1, mp2);
  }
  return pfnDirectoryLBWndProc(hWnd, message, mp1, mp2);
}
