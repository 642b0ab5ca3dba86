// The standard file dialog: a name field, the current directory with its subdirectories, the
// files that match the pattern, and OK, Cancel and Help. Its windows are ordinary layer windows,
// so the program's dialog procedure can find and subclass them.
#include <fnmatch.h>
#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "pm/pm_internal.h"

namespace pm {

// One instance serves one run of the dialog. WinFileDlg makes it and hands it to the window's
// file_state, and the helpers below reach it through StateOf, so the directory and pattern they
// change are seen by the next Refill.
struct FileDialogState {
  std::filesystem::path directory;
  std::string pattern;  // as the user gave it, matched without regard to case
  // The caller's own structure, not a copy: Accept writes the result straight into it, so it has
  // to stay alive until the modal loop ends.
  FILEDLG* fild = nullptr;
  double fit = 1.0;  // how much the layout was made smaller to fit the screen
  LONG height = 0;   // the layout's height in dialog units: taller with a type list
};

namespace {

namespace fs = std::filesystem;

// Layout in dialog units, y upward from the dialog's lower-left corner.
constexpr LONG kWidth = 280;
constexpr LONG kHeight = 204;
// Without a type list the two lists start at 28, just above the buttons (6 to 20). With one they
// start at 28 + 44 = 72, which leaves room for the type list (24 to 58) and its label (60 to 69).
constexpr LONG kTypeListHeight = 44;  // what a type list adds below the two lists
constexpr ULONG kStaticStyle = WS_VISIBLE | SS_TEXT | DT_LEFT;
constexpr ULONG kButtonStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// A bracket does not count, so a name such as a[1].txt is taken as a plain file name and not as a
// filter.
bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// Folds ASCII letters only, whatever the locale; bytes of multibyte characters pass through
// unchanged. It serves the sort order, while pattern matching leaves case to fnmatch.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// Names with a leading dot, folders included, are hidden unless the pattern itself starts with a
// dot: "*" hides .profile, ".p*" lets it through. The test is needed because fnmatch, called
// without FNM_PERIOD, would let "*" match a leading dot.
bool Visible(const std::string& name, const std::string& pattern) {
  return name.empty() || name[0] != '.' || (!pattern.empty() && pattern[0] == '.');
}

// Strips spaces at both ends and keeps those inside: in "  a b " first is 2 and last is 4, so 3
// characters are kept. Text made only of spaces becomes empty, which Accept treats as nothing
// typed.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string ItemText(HWND list, LONG index) {
  const auto length = SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(index), 0));
  // One byte more than the text, for the terminating null: an item of 5 characters gets a buffer
  // of 6, and that size goes along as the limit. The string is then cut back at the first null.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, text.size()), MPFROMP(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Walks the selection by asking for the first selected item and then for the next one after each
// index found, until LIT_NONE. An empty result means nothing is selected.
std::vector<std::string> SelectedItems(HWND list) {
  std::vector<std::string> selected;
  // The cast makes the 16-bit half of the result signed again, so that it compares equal to the
  // negative LIT_NONE and the loop can end.
  auto index = static_cast<SHORT>(
      SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
  while (index != LIT_NONE) {
    selected.push_back(ItemText(list, index));
    index = static_cast<SHORT>(
        SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(index), 0)));
  }
  return selected;
}

// The label's own text is the full path; it shows as much as fits, with the middle left out, and
// the whole path as its tooltip.
void ElideDirectory(HWND dialog) {
  // The text is taken from the window record, not from the label: the label may already hold a
  // shortened path, and shortening that again would lose the full one for good when the dialog
  // grows.
  const Window* line = Find(WinWindowFromID(dialog, DID_DIRECTORY_TXT));
  auto* label = line != nullptr ? qobject_cast<QLabel*>(line->widget.data()) : nullptr;
  if (label == nullptr) {
    return;
  }
  const QString full = ToDisplay(line->text);
  label->setText(label->fontMetrics().elidedText(full, Qt::ElideMiddle, label->width()));
  label->setToolTip(full);
}

// Shows why on the line under the name field (empty: nothing to say).
void Say(HWND dialog, const std::string& why) {
  WinSetWindowText(WinWindowFromID(dialog, DID_MESSAGE_TXT), why.c_str());
}

// Refuses what was typed: says why, and sounds the warning.
void Refuse(HWND dialog, const std::string& why, ULONG alarm = WA_WARNING) {
  Say(dialog, why);
  WinAlarm(HWND_DESKTOP, alarm);
}

// The home folder, for a leading ~; empty when there is none.
std::string HomeFolder() {
  // HOME wins when it is set and not empty; the user database is asked only after that. The entry
  // from getpwuid lives in static storage, so its path is copied into the returned string.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return home;
  }
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return {};
}

// Gives null for a handle that is gone, for a window of another kind, and for a file dialog whose
// state is not attached yet; callers test for that before use. The window keeps ownership.
FileDialogState* StateOf(HWND dialog) {
  Window* w = Find(dialog);
  if (w == nullptr || w->kind != WindowKind::kFileDialog) {
    return nullptr;
  }
  return w->file_state.get();
}

// Reads the directory anew and rebuilds both lists and the directory line from the state. It also
// clears the message line, so a message meant to stay has to be set after this call.
void Refill(HWND dialog) {
  FileDialogState* state = StateOf(dialog);
  if (state == nullptr) {
    return;
  }
  std::vector<std::string> directories;
  std::vector<std::string> files;
  std::error_code error;
  // Errors go to the error code instead of being thrown. A folder that can't be read gives empty
  // lists, and a failure halfway ends the loop with the names read so far.
  for (fs::directory_iterator it(state->directory, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!Visible(name, state->pattern)) {
      continue;
    }
    std::error_code kind_error;
    // Follows symbolic links, so a link to a folder is listed as a folder. Folders skip the
    // pattern, or "*.txt" would leave no way to move around. An entry whose kind can't be found
    // out is treated as a file.
    if (it->is_directory(kind_error)) {
      directories.push_back(name);
    } else if (fnmatch(state->pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
      files.push_back(name);
    }
  }
  const auto by_name = [](const std::string& a, const std::string& b) {
    const std::string la = Lower(a);
    const std::string lb = Lower(b);
    // Names that differ only in case fall back to the plain comparison, so README comes before
    // readme and the order does not depend on how the directory was read.
    return la != lb ? la < lb : a < b;
  };
  std::sort(directories.begin(), directories.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);

  const HWND directory_list = WinWindowFromID(dialog, DID_DIRECTORY_LB);
  WinSendMsg(directory_list, LM_DELETEALL, 0, 0);
  // The root has no relative part, so "/" gets no ".." entry while "/home" does.
  if (state->directory.has_relative_path()) {
    WinSendMsg(directory_list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(".."));
  }
  for (const std::string& name : directories) {
    WinSendMsg(directory_list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(name.c_str()));
  }
  const HWND file_list = WinWindowFromID(dialog, DID_FILES_LB);
  WinSendMsg(file_list, LM_DELETEALL, 0, 0);
  for (const std::string& name : files) {
    WinSendMsg(file_list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(name.c_str()));
  }
  const std::string where = "Directory: " + state->directory.string();
  WinSetWindowText(WinWindowFromID(dialog, DID_DIRECTORY_TXT), where.c_str());
  ElideDirectory(dialog);
  Say(dialog, "");
}

// Moves to an existing folder, puts the pattern back in the name field and refills the lists. When
// the folder is refused, the current directory, the lists and the field stay as they were.
void ChangeDirectory(HWND dialog, const fs::path& directory) {
  FileDialogState* state = StateOf(dialog);
  std::error_code error;
  if (state == nullptr) {
    return;
  }
  if (!fs::is_directory(directory, error)) {
    Refuse(dialog, "There is no folder " + directory.lexically_normal().string() + ".");
    return;
  }
  // Resolves links and dot parts, so the line shows the real place and ".." leads to the real
  // parent: entering a link to /srv/data shows /srv/data, and ".." then goes to /srv. If resolving
  // fails, the path is only tidied as text.
  state->directory = fs::weakly_canonical(directory, error);
  if (error) {
    state->directory = directory.lexically_normal();
  }
  const HWND entry = WinWindowFromID(dialog, DID_FILENAME_ED);
  WinSetWindowText(entry, state->pattern.c_str());
  if (const Window* field = Find(entry); field != nullptr) {
    if (auto* edit = qobject_cast<QLineEdit*>(field->widget.data()); edit != nullptr) {
      edit->selectAll();  // the next name typed replaces the pattern
    }
  }
  Refill(dialog);
}

void EnterSelectedDirectory(HWND dialog) {
  FileDialogState* state = StateOf(dialog);
  const HWND list = WinWindowFromID(dialog, DID_DIRECTORY_LB);
  const std::vector<std::string> selected = SelectedItems(list);
  if (state == nullptr || selected.empty()) {
    return;
  }
  // The directory iterator doesn't return "..", so that text can only be the entry Refill added.
  // On a path without a trailing slash parent_path goes up one level: /home/u becomes /home.
  const fs::path target =
      selected[0] == ".." ? state->directory.parent_path() : state->directory / selected[0];
  ChangeDirectory(dialog, target);
}

void ShowSelectedFile(HWND dialog) {
  const std::vector<std::string> selected = SelectedItems(WinWindowFromID(dialog, DID_FILES_LB));
  if (!selected.empty()) {
    WinSetWindowText(WinWindowFromID(dialog, DID_FILENAME_ED), selected[0].c_str());
  }
}

// Acts on OK or on a double-clicked file, with one of three outcomes: it refuses and leaves the
// dialog open, it moves or filters and leaves it open, or it fills the FILEDLG and dismisses the
// dialog. The checks come before the first write to the FILEDLG, so a refusal leaves the caller's
// structure untouched.
void Accept(HWND dialog) {
  FileDialogState* state = StateOf(dialog);
  if (state == nullptr || state->fild == nullptr) {
    return;
  }
  FILEDLG& fild = *state->fild;
  const std::vector<std::string> selected = SelectedItems(WinWindowFromID(dialog, DID_FILES_LB));
  const Window* entry = Find(WinWindowFromID(dialog, DID_FILENAME_ED));
  // What is typed goes before the list selection, which is used only when the field is blank.
  std::string name = entry != nullptr ? Trimmed(entry->text) : std::string();
  if (name.empty()) {
    if (selected.empty()) {
      Refuse(dialog, "Type a file name, or choose a file in the list.");
      return;
    }
    name = selected[0];
  }
  // A leading ~ (alone or before a slash) is the home folder.
  if (name[0] == '~' && (name.size() == 1 || name[1] == '/')) {
    const std::string home = HomeFolder();
    if (home.empty()) {
      Refuse(dialog, "There is no home folder for ~.");
      return;
    }
    // With /home/u as home, "~/a.txt" becomes /home/u/a.txt, and "~" alone becomes the folder
    // itself, which is entered further down. A name like "~bob" is not expanded and stays an
    // ordinary name.
    name = home + name.substr(1);
  }

  // A pattern filters the list again (after moving to the folder it names, if any).
  if (HasWildcard(name)) {
    const auto slash = name.rfind('/');
    if (slash != std::string::npos) {
      const fs::path folder = name.substr(0, slash + 1);
      state->pattern = name.substr(slash + 1);
      ChangeDirectory(dialog, folder.is_absolute() ? folder : state->directory / folder);
    } else {
      state->pattern = name;
      Refill(dialog);
    }
    return;
  }

  fs::path path = name;
  if (path.is_relative()) {
    path = state->directory / path;
  }
  path = path.lexically_normal();
  std::error_code error;
  if (fs::is_directory(path, error)) {
    ChangeDirectory(dialog, path);
    return;
  }
  // A new name is fine (a file to create), but its folder must exist.
  if (!fs::is_directory(path.parent_path(), error)) {
    // A trailing slash survives the normalising, so typing "new/" for a folder that doesn't exist
    // makes that folder its own parent path here, and it is refused instead of being taken as a
    // file named new.
    Refuse(dialog, "There is no folder " + path.parent_path().string() + ".");
    return;
  }

  if ((fild.fl & FDS_EXISTING_FILE) != 0 && !fs::exists(path, error)) {
    Refuse(dialog, "There is no file " + path.filename().string() + " in " +
                       path.parent_path().string() + ".");
    return;
  }

  std::vector<std::string> chosen;
  // The whole selection is returned only while the field still names one of its files. With a.txt
  // and b.txt selected, "a.txt" in the field returns both, but typing "c.txt" returns just that
  // one.
  if ((fild.fl & FDS_MULTIPLESEL) != 0 && selected.size() > 1 &&
      std::find(selected.begin(), selected.end(), name) != selected.end()) {
    for (const std::string& file : selected) {
      chosen.push_back((state->directory / file).lexically_normal().string());
    }
  } else {
    chosen.push_back(path.string());
  }
  // A path that would not fit the caller's buffer is refused rather than cut.
  for (const std::string& file : chosen) {
    // The terminating null needs a byte as well, so a path of exactly CCHMAXPATH characters is
    // already too long. The copy into szFullFile below relies on this check.
    if (file.size() >= CCHMAXPATH) {
      Refuse(dialog, "The path is longer than " + std::to_string(CCHMAXPATH - 1) + " characters.",
             WA_ERROR);
      return;
    }
  }

  Layer& s = State();
  FreeFileNames();
  fild.sEAType = -1;
  if (fild.papszITypeList != nullptr) {
    fild.sEAType = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
        WinWindowFromID(dialog, DID_FILTER_CB), LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
  }
  std::memcpy(fild.szFullFile, chosen[0].c_str(), chosen[0].size() + 1);
  fild.ulFQFCount = static_cast<ULONG>(chosen.size());
  fild.lReturn = static_cast<LONG>(DID_OK);
  fild.lSRC = 0;
  fild.papszFQFilename = nullptr;
  if ((fild.fl & FDS_MULTIPLESEL) != 0) {
    s.fq_names = chosen;
    // Pointers are taken only once the vector holds all its names: growing it later could move the
    // strings and leave the pointers dangling. For the same reason fq_names must not change while
    // the caller holds the list.
    for (std::string& file : s.fq_names) {
      s.fq_pointers.push_back(file.data());
    }
    fild.papszFQFilename = s.fq_pointers.data();
  }
  WinDismissDlg(dialog, DID_OK);
}

// Where the dialog goes: centred on the screen (its parent is the desktop), or over its owner
// when it is not asked to centre; with its decorations, inside the free area of the screen.
POINTL Position(HWND owner, bool centre, LONG cx, LONG cy) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect desktop = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
  const QWidget* top = TopLevelWidget(owner);
  QRect around = desktop;
  if (!centre && top != nullptr && top->isVisible()) {
    around = top->geometry();
  }
  const QMargins margins = KnownFrameMargins(nullptr);
  // The frame is added before the rectangle is moved into the free area and taken off again
  // afterwards, so the title bar and borders stay on screen too, not just the contents.
  QRect placed(QPoint(0, 0), QSize(static_cast<int>(cx), static_cast<int>(cy)).grownBy(margins));
  placed.moveCenter(around.center());
  const QRect inner = KeptInside(placed, AvailableArea(top)).marginsRemoved(margins);
  // Turns Qt's top-down coordinate into one counted upward from the bottom: on a desktop 768 high,
  // a dialog 300 high with its top at 200 gets y = 768 - 200 - 300 = 268. Negative results become
  // 0.
  return POINTL{std::max(inner.left(), 0),
                std::max(desktop.height() - inner.top() - static_cast<int>(cy), 0)};
}

void StartingPlace(const FILEDLG& fild, fs::path* directory, std::string* pattern,
                   std::string* name) {
  // The length is bounded by the buffer, so a field filled to its last byte without a null is not
  // read past its end.
  const std::string initial(fild.szFullFile, strnlen(fild.szFullFile, sizeof fild.szFullFile));
  std::error_code error;
  *directory = fs::current_path(error);
  std::string file_part = initial;
  const auto slash = initial.rfind('/');
  if (slash != std::string::npos) {
    const fs::path folder = initial.substr(0, slash + 1);
    const fs::path full = folder.is_absolute() ? folder : *directory / folder;
    // When the named folder doesn't exist, the dialog starts in the current directory, and the
    // part after the slash is still used.
    if (fs::is_directory(full, error)) {
      *directory = fs::weakly_canonical(full, error);
    }
    file_part = initial.substr(slash + 1);
  }
  // A plain name is shown in the field, with every file listed; a pattern filters the list.
  if (file_part.empty()) {
    file_part.assign(1, '*');
  }
  *name = file_part;
  if (HasWildcard(file_part)) {
    *pattern = file_part;
  } else {
    pattern->assign(1, '*');
  }
}

}  // namespace

// Recomputes the children's places from the dialog's present size. The extra height goes to the
// two lists and moves what is above them up; the extra width is shared between the lists and added
// to the full-width lines. The sums repeat the positions given in WinFileDlg, so a change to one
// needs the same change in the other.
void LayOutFileDialog(HWND dialog) {
  const Window* w = Find(dialog);
  const QWidget* widget = w != nullptr ? w->widget.data() : nullptr;
  if (widget == nullptr) {
    return;
  }
  // A dialog laid out while it is being made has no state yet: it takes the plain layout.
  const FileDialogState* const state = w->file_state.get();
  DialogUnits units = DialogUnitsOf(QApplication::font());
  if (state != nullptr) {
    units.x *= state->fit;
    units.y *= state->fit;
  }
  auto px = [&units](LONG du) { return static_cast<LONG>(std::lround(du * units.x)); };
  auto py = [&units](LONG du) { return static_cast<LONG>(std::lround(du * units.y)); };
  const LONG height = state != nullptr ? state->height : kHeight;
  const LONG types = height - kHeight;  // the room of a type list
  const LONG grow_x = std::max<LONG>(0, widget->width() - px(kWidth));
  const LONG grow_y = std::max<LONG>(0, widget->height() - py(height));
  // Half the extra width, rounded down, goes to the left list and the rest to the right one, so no
  // pixel is lost: of 101 extra pixels the left list gets 50 and the right one 51, and the right
  // edge stays in line with the name field.
  const LONG left_grow = grow_x / 2;
  for (Window* child : Children(dialog)) {
    switch (child->id) {
      case DID_FILENAME_TXT:
      case DID_FILENAME_ED:
      case DID_MESSAGE_TXT:
      case DID_DIRECTORY_TXT:
        child->cx = px(268) + grow_x;
        child->y = py(types + (child->id == DID_FILENAME_TXT  ? 189
                               : child->id == DID_FILENAME_ED ? 176
                               : child->id == DID_MESSAGE_TXT ? 164
                                                              : 150)) +
                   grow_y;
        break;
      case DID_FILES_TXT:
        child->x = px(144) + left_grow;
        child->y = py(types + 138) + grow_y;
        break;
      case DID_FILTER_CB:
        child->cx = px(268) + grow_x;
        break;
      case DID_DIRECTORY_LB:
        child->cx = px(130) + left_grow;
        child->cy = py(108) + grow_y;
        break;
      case DID_FILES_LB:
        child->x = px(144) + left_grow;
        child->cx = px(130) + grow_x - left_grow;
        child->cy = py(108) + grow_y;
        break;
      default:
        break;  // the buttons
    }
  }
  // Has to come before the eliding, which measures the label's width.
  PlaceChildren(dialog);
  ElideDirectory(dialog);
}

// The pointers refer to the strings in fq_names, so both are emptied together. A list handed out
// earlier through papszFQFilename is invalid after this.
void FreeFileNames() {
  Layer& s = State();
  s.fq_pointers.clear();
  s.fq_names.clear();
}

}  // namespace pm

using pm::Find;
using pm::State;
using pm::Window;
using pm::WindowKind;

// Runs the dialog from creation to destruction and returns only when it is over. The returned
// handle is then no longer a live window; it tells that the dialog was run, while lReturn tells
// how it ended. NULLHANDLE means it never came up, and in the cases refused here the FILEDLG is
// left unchanged.
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, FILEDLG* pfild) {
  if (pm::InjectedFailure("WinFileDlg") || pfild == nullptr || pfild->cbSize < sizeof(FILEDLG) ||
      State().hab == NULLHANDLE) {
    return NULLHANDLE;
  }
  // A list from an earlier call ends here, so a caller has to be done with it, or have copied it,
  // before opening another file dialog.
  pm::FreeFileNames();
  pfild->papszFQFilename = nullptr;
  pfild->ulFQFCount = 0;
  pfild->lReturn = 0;

  pfild->sEAType = -1;
  auto state = std::make_shared<pm::FileDialogState>();
  const LONG types = pfild->papszITypeList != nullptr ? pm::kTypeListHeight : 0;
  state->height = pm::kHeight + types;
  std::string name;
  pm::StartingPlace(*pfild, &state->directory, &state->pattern, &name);
  state->fild = pfild;

  pm::DialogUnits units = pm::DialogUnitsOf(QApplication::font());
  // The factor is kept in the state because LayOutFileDialog starts again from the font's units
  // and has to scale them alike.
  state->fit = pm::FitDialogUnits(&units, pm::kWidth, state->height, hwndOwner);
  auto px = [&units](LONG du) { return static_cast<LONG>(std::lround(du * units.x)); };
  auto py = [&units](LONG du) { return static_cast<LONG>(std::lround(du * units.y)); };
  const POINTL at =
      pm::Position(hwndOwner, (pfild->fl & FDS_CENTER) != 0 || Find(hwndOwner) == nullptr,
                   px(pm::kWidth), py(state->height));
  const char* title = pfild->pszTitle;
  if (title == nullptr) {
    title = (pfild->fl & FDS_SAVEAS_DIALOG) != 0 ? "Save As" : "Open";
  }
  // A caller's procedure takes the place of the default one, so OK, Cancel and the lists work only
  // if it passes those messages on to WinDefFileDlgProc.
  const PFNWP proc = pfild->pfnDlgProc != nullptr ? pfild->pfnDlgProc : WinDefFileDlgProc;
  const HWND dialog =
      pm::CreateDialogWindow(WindowKind::kFileDialog, hwndParent, hwndOwner, proc,
                             FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER, title, DID_FILE_DIALOG,
                             at.x, at.y, px(pm::kWidth), py(state->height));
  Window* w = Find(dialog);
  w->file_state = state;

  auto add = [&](PCSZ window_class, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                 ULONG id) {
    WinCreateWindow(dialog, window_class, text, style, px(x), py(y), px(cx), py(cy), dialog,
                    HWND_TOP, id, nullptr, nullptr);
  };
  const ULONG file_list_style = WS_VISIBLE | WS_TABSTOP | LS_HORZSCROLL |
                                ((pfild->fl & FDS_MULTIPLESEL) != 0 ? LS_MULTIPLESEL : 0);
  add(WC_STATIC, "File name:", pm::kStaticStyle, 6, types + 189, 268, 9, DID_FILENAME_TXT);
  add(WC_ENTRYFIELD, name.c_str(), WS_VISIBLE | WS_TABSTOP, 6, types + 176, 268, 11,
      DID_FILENAME_ED);
  add(WC_STATIC, "", pm::kStaticStyle, 6, types + 164, 268, 9, DID_MESSAGE_TXT);
  add(WC_STATIC, "", pm::kStaticStyle, 6, types + 150, 268, 9, DID_DIRECTORY_TXT);
  add(WC_STATIC, "Files:", pm::kStaticStyle, 144, types + 138, 130, 9, DID_FILES_TXT);
  add(WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP | LS_HORZSCROLL, 6, types + 28, 130, 108,
      DID_DIRECTORY_LB);
  add(WC_LISTBOX, "", file_list_style, 144, types + 28, 130, 108, DID_FILES_LB);
  if (pfild->papszITypeList != nullptr) {
    // The type list: one line per type, the one named by pszIType (or the first) selected.
    add(WC_STATIC, "Type of file:", pm::kStaticStyle, 6, 60, 268, 9, DID_FILTER_TXT);
    add(WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP, 6, 24, 268, 34, DID_FILTER_CB);
    const HWND list = WinWindowFromID(dialog, DID_FILTER_CB);
    SHORT selected = 0;
    for (SHORT n = 0; pfild->papszITypeList[n] != nullptr; ++n) {
      WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(pfild->papszITypeList[n]));
      if (pfild->pszIType != nullptr &&
          std::strcmp(pfild->pszIType, pfild->papszITypeList[n]) == 0) {
        // The search doesn't stop at a match, so of two equal names the later one is selected.
        // With no match the first type stays selected.
        selected = n;
      }
    }
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(selected), MPFROMSHORT(TRUE));
  }
  add(WC_BUTTON, pfild->pszOKButton != nullptr ? pfild->pszOKButton : "OK",
      pm::kButtonStyle | BS_DEFAULT, 6, 6, 50, 14, DID_OK_PB);
  add(WC_BUTTON, "Cancel", pm::kButtonStyle, 62, 6, 50, 14, DID_CANCEL_PB);
  if ((pfild->fl & FDS_HELPBUTTON) != 0) {
    add(WC_BUTTON, "Help", pm::kButtonStyle, 118, 6, 50, 14, DID_HELP_PB);
  }
  if ((pfild->fl & FDS_APPLYBUTTON) != 0) {
    add(WC_BUTTON, "Apply", pm::kButtonStyle, 174, 6, 100, 14, DID_APPLY_PB);
  }
  if (QWidget* widget = w->widget.data()) {
    widget->setMinimumSize(widget->size());  // it may grow, never shrink below its layout
  }
  // The lists are filled before WM_INITDLG, so the caller's procedure finds the controls complete
  // and can still change them before the dialog is shown.
  pm::Refill(dialog);

  const HWND entry = WinWindowFromID(dialog, DID_FILENAME_ED);
  WinSendMsg(dialog, WM_INITDLG, entry, MPFROMP(pfild));
  w = Find(dialog);
  // The procedure may have dismissed or even destroyed the dialog during WM_INITDLG, so the window
  // is looked up again; in those cases it is neither shown nor run.
  if (w != nullptr && !w->dismissed) {
    pm::ShowDialog(dialog);
    if (const Window* field = Find(entry); field != nullptr) {
      if (QWidget* widget = field->widget.data()) {
        widget->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
          edit->selectAll();  // typing replaces the pattern
        }
      }
    }
    pm::RunModalLoop(dialog, pm::ModalKind::kFileDialog);
  }
  w = Find(dialog);
  // Anything but DID_OK counts as a cancel, including a window destroyed during the loop. The
  // result is read before DestroyTree removes the window.
  if (w == nullptr || w->result != DID_OK) {
    pfild->lReturn = static_cast<LONG>(DID_CANCEL);
    pfild->ulFQFCount = 0;
    pfild->papszFQFilename = nullptr;
  }
  pm::DestroyTree(dialog);
  return dialog;
}

MRESULT WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Until WinFileDlg has attached the state there is nothing for the helpers to work on, so
  // messages go to the ordinary dialog procedure.
  if (pm::StateOf(hwnd) == nullptr) {
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
  switch (msg) {
    case WM_INITDLG:
      pm::RecordDefault(hwnd, msg);
      return FALSE;
    case WM_COMMAND:
      pm::RecordDefault(hwnd, msg);
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
          pm::Accept(hwnd);
          break;
        case DID_CANCEL:
          WinDismissDlg(hwnd, DID_CANCEL);
          break;
        default:
          break;  // Help, and anything else: nothing
      }
      return 0;
    case WM_CONTROL: {
      pm::RecordDefault(hwnd, msg);
      const USHORT id = SHORT1FROMMP(mp1);
      const USHORT code = SHORT2FROMMP(mp1);
      if (id == DID_DIRECTORY_LB && code == LN_ENTER) {
        pm::EnterSelectedDirectory(hwnd);
      } else if (id == DID_FILES_LB && code == LN_SELECT) {
        pm::ShowSelectedFile(hwnd);
      } else if (id == DID_FILES_LB && code == LN_ENTER) {
        // The name has to be put in the field first, because Accept prefers the field to the
        // selection: with "*" still there, a double click would filter the list instead of
        // choosing the file.
        pm::ShowSelectedFile(hwnd);
        pm::Accept(hwnd);
      }
      return 0;
    }
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

BOOL WinFreeFileDlgList(PSZ* papszFQFilename) {
  pm::Layer& s = State();
  // Only the list handed out last is accepted. The test for emptiness comes first because data()
  // of an empty vector may be any pointer; it also makes a second call for the same list return
  // FALSE.
  if (papszFQFilename == nullptr || s.fq_pointers.empty() ||
      papszFQFilename != s.fq_pointers.data()) {
    return FALSE;
  }
  pm::FreeFileNames();
  return TRUE;
}
