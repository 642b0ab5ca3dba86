// The main window's client: its controls, its commands and its painting.
//
// ClientWindowProc only dispatches; each message and command has a small handler below. Every
// command runs to its end inside the procedure; the file dialogs and boxes are modal.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/quoted.h"
#include "conversion/conversion.h"
#include "io/line_sink.h"
#include "io/output_target.h"
#include "io/safe_file.h"
#include "mym/export_set.h"
#include "mym/input_trust.h"
#include "shell/ids.h"
#include "shell/shell.h"

namespace pellucor {
namespace {

// Posted by WM_CREATE to the client itself: the controls are created once the frame exists.
constexpr ULONG kWmCreateControls = WM_USER + 1;

constexpr LONG kBackgroundRgb = 0xE9F2FA;  // red 233, green 242, blue 250

constexpr ULONG kListStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | LS_HORZSCROLL;
constexpr ULONG kButtonStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
constexpr ULONG kDisabledButtonStyle = kButtonStyle | WS_DISABLED;
constexpr ULONG kLabelStyle = WS_VISIBLE | SS_TEXT | DT_LEFT;
static_assert(kListStyle == 0x80030008);
static_assert(kButtonStyle == 0x80030000);
static_assert(kDisabledButtonStyle == 0xC0030000);

struct ControlSpec {
  PCSZ window_class;
  PCSZ text;
  ULONG id;
  ULONG style;
  LONG x;
  LONG y;
  LONG cx;
  LONG cy;
};

// In creation order; positions in pixels from the client's lower-left corner.
constexpr ControlSpec kControls[] = {
    {WC_LISTBOX, "MYM Accounts", kIdAccountList, kListStyle, 20, 100, 300, 400},
    {WC_LISTBOX, "MYM Transactions", kIdRegisterList, kListStyle, 590, 100, 300, 400},
    {WC_BUTTON, "Load MYM Accounts", kIdLoadAccounts, kButtonStyle, 35, 20, 250, 45},
    {WC_BUTTON, "Load MYM Transactions", kIdLoadTransactions, kDisabledButtonStyle, 330, 375, 250,
     45},
    {WC_BUTTON, "View MYM Transactions", kIdViewTransactions, kDisabledButtonStyle, 330, 325, 250,
     45},
    {WC_BUTTON, "Export to QIF", kIdExportQif, kDisabledButtonStyle, 640, 20, 250, 45},
    {WC_STATIC, "Accounts (name - number)", kIdAccountsLabel, kLabelStyle, 20, 504, 300, 20},
    {WC_STATIC, "Date, payee, payment, deposit", kIdRegisterLabel, kLabelStyle, 590, 504, 300, 20},
};

// The client's size that the positions above are for. A larger client gives the lists its extra
// room, so that whole lines show: a third of the width to the accounts, the rest to the register,
// and all of the height to both; the buttons and labels keep their places beside and above them.
constexpr LONG kLayoutWidth = 920;
constexpr LONG kLayoutHeight = 560;

constexpr PCSZ kExportCaption = "QIF Export Results";
constexpr PCSZ kRegistersCaption = "MYM Registers";
constexpr PCSZ kReportCaption = "Report";
constexpr ULONG kQuestionBoxId = 4;
constexpr PCSZ kInstructions = "No instructions yet, you are on your own.";
constexpr ULONG kExportBoxId = 0;
constexpr ULONG kInstructionsBoxId = 1;
constexpr ULONG kReadErrorBoxId = 0;
constexpr ULONG kReplaceBoxId = 3;
constexpr ULONG kReadFindingsBoxId = 0;

HWND Control(HWND client, ULONG id) {
  return WinWindowFromID(client, id);
}

void Enable(HWND client, ULONG id, BOOL enable) {
  WinEnableWindow(Control(client, id), enable);
}

// Appends the lines to the list in one message, so that the list takes them as one change.
void AppendLines(HWND client, ULONG list_id, const std::vector<std::string>& lines) {
  std::vector<PCSZ> texts;
  texts.reserve(lines.size());
  for (const std::string& line : lines) {
    texts.push_back(line.c_str());
  }
  LBOXINFO where{LIT_END, static_cast<ULONG>(texts.size()), 0, 0};
  WinSendMsg(Control(client, list_id), LM_INSERTMULTITEMS, MPFROMP(&where), MPFROMP(texts.data()));
}

// One line per entry of the account's register, made by line_of.
std::vector<std::string> RegisterLines(const MYM& account,
                                       std::string (*line_of)(const MYMAccount&)) {
  std::vector<std::string> lines;
  lines.reserve(account.usMYMAcctNum);
  for (std::uint16_t i = 0; i < account.usMYMAcctNum; ++i) {
    lines.push_back(line_of(account.mymaccount[i]));
  }
  return lines;
}

// The index of the account whose line is selected in the accounts list; none when no line is, or
// the line shows no account of the table. Line i shows account i of the table.
std::optional<std::uint16_t> SelectedIndex(HWND client) {
  const auto selection = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
      Control(client, kIdAccountList), LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
  if (selection < 0 || static_cast<std::uint16_t>(selection) >= usMYMLCount) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(selection);
}

MYM* SelectedAccount(HWND client) {
  const std::optional<std::uint16_t> index = SelectedIndex(client);
  return index ? &mymL[*index] : nullptr;
}

// "The <subject> <outcome>." and on the next line the reason. The first line names the file
// unless the reason does already.
std::string FailureText(const char* subject, const std::string& path, const char* outcome,
                        const Status& status) {
  std::string text = "The " + std::string(subject);
  if (status.message.find(path) == std::string::npos) {
    text += " " + path;
  }
  return text + " " + outcome + ".\n" + status.message;
}

// A file that could not be read: which one, and why. Nothing else changes.
void ShowReadError(HWND client, const char* subject, const std::string& path,
                   const Status& status) {
  const std::string text =
      FailureText(subject, path, "could not be read", {false, PersonWords(status.message)});
  WinMessageBox(HWND_DESKTOP, client, text.c_str(), szAppName, kReadErrorBoxId, MB_OK | MB_ERROR);
}

// The busy pointer over the program's windows while it lives: for the work of a command, never
// around a box or dialog that waits for the user.
class BusyPointer {
 public:
  BusyPointer() { WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE)); }
  ~BusyPointer() {
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

// How the boxes about the check name a file: its name without the folder, which the user chose.
std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The controls come with the first turn of the message loop, after the frame has been created.
void RequestControls(HWND client) {
  WinPostMsg(client, kWmCreateControls, MPVOID, MPVOID);
}

// The keys work on the accounts list: at the start, and after every dialog and box, however it
// was closed.
void ReturnFocus(HWND client) {
  WinSetFocus(HWND_DESKTOP, Control(client, kIdAccountList));
}

// After a load in which the reader noticed something: one box with how many findings and the
// first few. A load without findings shows nothing.
void ShowReadFindings(HWND client, const std::string& path, const Findings& findings) {
  if (!findings.empty()) {
    const std::string text = ReadFindingsText(path, findings);
    WinMessageBox(HWND_DESKTOP, client, text.c_str(), szAppName, kReadFindingsBoxId,
                  MB_OK | MB_WARNING);
    ReturnFocus(client);
  }
}

void CreateControls(HWND client) {
  for (const ControlSpec& control : kControls) {
    WinCreateWindow(client, control.window_class, control.text, control.style, control.x, control.y,
                    control.cx, control.cy, client, HWND_TOP, control.id, nullptr, nullptr);
  }
  WinAcceptDroppedFiles(client, TRUE);
  ReturnFocus(client);
}

// The controls for a client of cx by cy: at the layout size exactly where the table puts them.
void LayOutControls(HWND client, LONG cx, LONG cy) {
  const LONG wider = std::max<LONG>(0, cx - kLayoutWidth);
  const LONG higher = std::max<LONG>(0, cy - kLayoutHeight);
  const LONG accounts_wider = wider / 3;
  for (const ControlSpec& control : kControls) {
    LONG x = control.x;
    LONG y = control.y;
    LONG width = control.cx;
    LONG height = control.cy;
    switch (control.id) {
      case kIdAccountList:
        width += accounts_wider;
        height += higher;
        break;
      case kIdRegisterList:
        x += accounts_wider;
        width += wider - accounts_wider;
        height += higher;
        break;
      case kIdLoadTransactions:
      case kIdViewTransactions:
        x += accounts_wider;
        y += higher;
        break;
      case kIdExportQif:
        x += accounts_wider;
        break;
      case kIdAccountsLabel:
        y += higher;
        break;
      case kIdRegisterLabel:
        x += accounts_wider;
        y += higher;
        break;
      default:
        break;
    }
    WinSetWindowPos(Control(client, control.id), NULLHANDLE, x, y, width, height,
                    SWP_MOVE | SWP_SIZE);
  }
}

bool ReplacesAFile(const std::string& path);
bool ConfirmReplace(HWND client, const std::string& path);

// Each file command chooses a path in the file dialog, then hands it to its doing step; a
// cancelled dialog ends the command with no change.
void LoadAccounts(HWND client) {
  std::vector<std::string> paths;
  if (SelectExports(hwndFrame, "Open MYM File", &paths)) {
    LoadAccountsFromPath(client, paths.front());
  }
}

// The dialog comes first; with no account selected the chosen file is not read. Several files
// chosen at once go where their first lines say.
void LoadTransactions(HWND client) {
  std::vector<std::string> paths;
  if (!SelectExports(hwndFrame, "Open MYM Transaction File", &paths)) {
    return;
  }
  if (paths.size() > 1) {
    LoadRegistersFromPaths(client, paths);
    return;
  }
  const std::optional<std::uint16_t> account = SelectedIndex(client);
  if (account) {
    LoadChosenRegister(client, *account, paths.front());
  }
}

}  // namespace

// The whole report into a file the user names (".txt" added to a name without an extension); an
// existing one is replaced only after Yes, and an MYM export never: the dialog opens again.
void SaveReport(HWND client, ExportFormat format) {
  std::string path;
  for (;;) {
    if (!SelectFile(hwndFrame, "Save Report", "*.txt", &path)) {
      return;
    }
    AddExtension(&path, ".txt");
    if (LooksLikeMymExport(path)) {
      const std::string text = Escaped(path) +
                               " is an MYM export: the report does not replace it.\n\nChoose "
                               "another name for the report.";
      WinMessageBox(HWND_DESKTOP, client, text.c_str(), kReportCaption, kReplaceBoxId,
                    MB_OK | MB_WARNING | MB_MOVEABLE);
      continue;
    }
    if (!ReplacesAFile(path) || ConfirmReplace(client, path)) {
      break;
    }
  }
  SaveReportToPath(client, path, format);
}

namespace {

void DroppedFiles(HWND client, MPARAM mp1, MPARAM mp2) {
  const auto* texts = static_cast<const char* const*>(PVOIDFROMMP(mp2));
  std::vector<std::string> paths;
  for (ULONG i = 0; texts != nullptr && i < LONGFROMMP(mp1); ++i) {
    paths.emplace_back(texts[i]);
  }
  LoadDroppedFiles(client, paths);
  ReturnFocus(client);
}

void ViewTransactions(HWND client) {
  const MYM* account = SelectedAccount(client);
  if (account == nullptr) {
    return;
  }
  {
    const BusyPointer busy;
    AppendLines(client, kIdRegisterList, RegisterLines(*account, ViewedRegisterLine));
  }
  Enable(client, kIdLoadTransactions, FALSE);
  Enable(client, kIdViewTransactions, TRUE);
}

// Whether exporting to path would replace a file that is there, as the writer decides it. Files
// that the writer refuses anyway (one this run has read, a read-only one) get no question; the
// writer's refusal says why.
bool ReplacesAFile(const std::string& path) {
  return WouldReplaceFile(path, Loaded().inputs());
}

// "Replace 'path'?", No the default. True for Yes.
bool ConfirmReplace(HWND client, const std::string& path) {
  const std::string question = "Replace '" + path + "'?";
  return WinMessageBox(HWND_DESKTOP, client, question.c_str(), kExportCaption, kReplaceBoxId,
                       MB_YESNO | MB_DEFBUTTON2 | MB_QUERY | MB_MOVEABLE) == MBID_YES;
}

// A name without an extension gets ".qif". An existing file is replaced only when the user says
// so; No opens the dialog again for another name.
// The file type list offers the formats; the extension added is the format's.
void ExportToQif(HWND client) {
  std::string path;
  bool extension_added = false;
  int type = static_cast<int>(ExportFormat::kQif);
  for (;;) {
    const FormatRow& format = FormatOf(static_cast<ExportFormat>(type));
    if (!SelectFile(hwndFrame, "Select QIF Export File", format.pattern.data(), &path, kExportTypes,
                    &type)) {
      return;
    }
    extension_added =
        AddExtension(&path, FormatOf(static_cast<ExportFormat>(type)).extension.data());
    if (!ReplacesAFile(path) || ConfirmReplace(client, path)) {
      break;
    }
  }
  ExportToPath(client, path, static_cast<ExportFormat>(type), extension_added);
}

void RequestExit(HWND client) {
  WinPostMsg(client, WM_CLOSE, MPVOID, MPVOID);
}

void ShowInstructions(HWND client) {
  WinMessageBox(HWND_DESKTOP, client, kInstructions, szAppName, kInstructionsBoxId,
                MB_OK | MB_INFORMATION | MB_MOVEABLE);
  WinInvalidateRegion(client, NULLHANDLE, FALSE);
}

void ShowProductInformation(HWND client) {
  WinDlgBox(HWND_DESKTOP, client, HelpDlgProc, NULLHANDLE, kIdProductInformationDialog, nullptr);
  WinInvalidateRegion(client, NULLHANDLE, FALSE);
}

// Commands that show a dialog or box give the focus back to the accounts list afterwards.
void RunCommand(HWND client, ULONG command) {
  switch (command) {
    case kIdLoadAccounts:
      LoadAccounts(client);
      ReturnFocus(client);
      break;
    case kIdLoadTransactions:
      LoadTransactions(client);
      ReturnFocus(client);
      break;
    case kIdViewTransactions:
      ViewTransactions(client);
      break;
    case kIdExportQif:
      ExportToQif(client);
      ReturnFocus(client);
      break;
    case kCmdLoadFolderRegisters:
      LoadRegistersOfListFolder(client);
      ReturnFocus(client);
      break;
    case kCmdSaveReport:
      SaveReport(client);
      ReturnFocus(client);
      break;
    case kCmdStartOver:
      StartOver(client);
      break;
    case kCmdRemoveRegister:
      RemoveRegister(client);
      break;
    case kCmdReviewAccounts:
      ReviewAccounts(client);
      ReturnFocus(client);
      break;
    case kCmdGettingStarted:
      ShowGettingStarted(client);
      ReturnFocus(client);
      break;
    case kCmdForGeneric:
    case kCmdForGnuCash:
    case kCmdForSkrooge:
    case kCmdForKMyMoney:
    case kCmdForHomeBank:
      Choose({static_cast<Program>(command - kCmdForGeneric), Chosen().balances_mym});
      break;
    case kCmdBalancesMym:
      Choose({Chosen().program, !Chosen().balances_mym});
      break;
    case kCmdExit:
      RequestExit(client);
      break;
    case kCmdInstructions:
      ShowInstructions(client);
      ReturnFocus(client);
      break;
    case kCmdProductInformation:
      ShowProductInformation(client);
      ReturnFocus(client);
      break;
    default:
      break;
  }
}

// A new selection in the accounts list: the register list empties first, then the buttons
// offer what the selected account allows.
void AccountSelected(HWND client) {
  WinSendMsg(Control(client, kIdRegisterList), LM_DELETEALL, MPVOID, MPVOID);
  const MYM* account = SelectedAccount(client);
  if (account == nullptr) {
    return;
  }
  const bool has_entries = account->usMYMAcctNum != 0;
  Enable(client, kIdLoadTransactions, has_entries ? FALSE : TRUE);
  Enable(client, kIdViewTransactions, has_entries ? TRUE : FALSE);
}

void ControlNotified(HWND client, MPARAM mp1) {
  if (SHORT1FROMMP(mp1) == kIdAccountList && SHORT2FROMMP(mp1) == LN_SELECT) {
    AccountSelected(client);
  }
}

void Paint(HWND client) {
  RECTL client_rect{};
  WinQueryWindowRect(client, &client_rect);
  RECTL update_rect{};
  const HPS hps = WinBeginPaint(client, NULLHANDLE, &update_rect);
  GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  WinFillRect(hps, &client_rect, kBackgroundRgb);
  WinEndPaint(hps);
}

void Close(HWND client) {
  WinPostMsg(client, WM_QUIT, MPVOID, MPVOID);
}

}  // namespace

Conversion& Loaded() {
  static Conversion loaded;
  return loaded;
}

ExportChoice& Chosen() {
  static ExportChoice chosen;
  return chosen;
}

void Choose(const ExportChoice& choice) {
  Chosen() = choice;
  for (const ImporterRules& rules : AllImporterRules()) {
    const auto program = static_cast<ULONG>(rules.program);
    WinCheckMenuItem(hwndFrame, kCmdForGeneric + program, rules.program == choice.program);
  }
  WinCheckMenuItem(hwndFrame, kCmdBalancesMym, choice.balances_mym ? TRUE : FALSE);
}

// Whether the file at path begins as an MYM account list does; a file whose first line cannot be
// read ahead (a pipe, or one that cannot be read at all) is left to the reader to judge.
bool LooksLikeAccountList(const std::string& path) {
  ExportHeader header;
  return !ReadExportHeader(path, &header) || header.kind == ExportHeader::Kind::kAccountList;
}

bool TrustedOrAccepted(HWND client, const std::string& path, const char* caption) {
  const Status trusted = CheckInputTrusted(path);
  if (trusted) {
    return true;
  }
  const std::string question = PersonWords(trusted.message) + "\n\nRead it anyway?";
  const bool yes = WinMessageBox(HWND_DESKTOP, client, question.c_str(), caption, kQuestionBoxId,
                                 MB_YESNO | MB_DEFBUTTON2 | MB_WARNING | MB_MOVEABLE) == MBID_YES;
  ReturnFocus(client);
  return yes;
}

Status LoadAccountsFromPath(HWND client, const std::string& path) {
  if (!TrustedOrAccepted(client, path, "MYM Account List")) {
    return Status::Failure(Quoted(path) + " was not loaded: it belongs to another user");
  }
  if (!LooksLikeAccountList(path)) {
    const std::string question = Escaped(FileName(path)) +
                                 "\n\nThis does not look like an MYM account list: load it anyway?";
    if (WinMessageBox(HWND_DESKTOP, client, question.c_str(), "MYM Account List", kQuestionBoxId,
                      MB_YESNO | MB_DEFBUTTON2 | MB_QUERY | MB_MOVEABLE) != MBID_YES) {
      ReturnFocus(client);
      return Status::Failure(Quoted(path) + " was not loaded: it does not look like an MYM " +
                             "account list");
    }
  }
  WinUpdateWindow(client);  // the dialog or box that has just closed leaves no image behind
  Status status;
  Findings reading;  // what the reader noticed
  {
    const BusyPointer busy;
    // A table loaded before is replaced, not kept alive.
    status = Loaded().LoadAccountList(path, FileName(path), &reading);
    if (status) {
      mymL = Loaded().accounts();
      usMYMLCount = Loaded().count();
      std::vector<std::string> lines;
      lines.reserve(usMYMLCount);
      for (std::uint16_t i = 0; i < usMYMLCount; ++i) {
        lines.push_back(AccountLine(mymL[i]));
      }
      AppendLines(client, kIdAccountList, lines);
      Enable(client, kIdLoadAccounts, FALSE);
    }
  }
  if (!status) {
    ShowReadError(client, "account list", path, status);
    ReturnFocus(client);
  } else {
    ShowReadFindings(client, path, reading);
  }
  return status;
}

Status ReadRegisterInto(HWND client, std::uint16_t account, const std::string& path,
                        Findings* reading) {
  if (account >= usMYMLCount) {
    return Status::Failure("There is no account " + std::to_string(account) +
                           " in the account table.");
  }
  if (SelectedIndex(client) != account) {
    // The selection reports itself: the register list empties and the buttons follow it.
    WinSendMsg(Control(client, kIdAccountList), LM_SELECTITEM, MPFROMSHORT(account),
               MPFROMLONG(TRUE));
  }
  WinUpdateWindow(client);  // the dialog or box that has just closed leaves no image behind
  const BusyPointer busy;
  Status status = Loaded().LoadRegister(account, path, FileName(path), reading);
  if (status) {
    AppendLines(client, kIdRegisterList, RegisterLines(mymL[account], LoadedRegisterLine));
    Enable(client, kIdLoadTransactions, FALSE);
    Enable(client, kIdViewTransactions, TRUE);
    Enable(client, kIdExportQif, TRUE);
  }
  return status;
}

// Whether the file at path begins as an MYM register does; one whose first line cannot be read
// ahead is left to the reader to judge.
bool LooksLikeRegister(const std::string& path) {
  ExportHeader header;
  return !ReadExportHeader(path, &header) || header.kind == ExportHeader::Kind::kRegister;
}

bool LooksLikeMymExport(const std::string& path) {
  ExportHeader header;
  return ReadExportHeader(path, &header) && header.kind != ExportHeader::Kind::kOther;
}

Status LoadRegisterFromPath(HWND client, std::uint16_t account, const std::string& path) {
  if (account < usMYMLCount && !LooksLikeRegister(path)) {
    const std::string question =
        Escaped(FileName(path)) + "\n\nThis does not look like an MYM register: load it anyway?";
    if (WinMessageBox(HWND_DESKTOP, client, question.c_str(), kRegistersCaption, kQuestionBoxId,
                      MB_YESNO | MB_DEFBUTTON2 | MB_QUERY | MB_MOVEABLE) != MBID_YES) {
      ReturnFocus(client);
      return Status::Failure(Quoted(path) + " was not loaded: it does not look like an MYM " +
                             "register");
    }
  }
  Findings reading;  // what the reader noticed
  Status status = ReadRegisterInto(client, account, path, &reading);
  if (account >= usMYMLCount) {
    return status;
  }
  if (!status) {
    ShowReadError(client, "register", path, status);
    ReturnFocus(client);
  } else {
    ShowReadFindings(client, path, reading);
  }
  return status;
}

Status LoadChosenRegister(HWND client, std::uint16_t selected, const std::string& path) {
  if (!TrustedOrAccepted(client, path, kRegistersCaption)) {
    return Status::Success();  // nothing loaded, as the user asked
  }
  ExportHeader header;
  if (selected < usMYMLCount && ReadExportHeader(path, &header)) {
    const std::uint16_t named = AccountNamedBy(header, mymL, usMYMLCount);
    if (named < usMYMLCount && named != selected) {
      const std::string file = Escaped(FileName(path));
      const std::string named_name = Escaped(mymL[named].Account_Name);
      const std::string selected_name = Escaped(mymL[selected].Account_Name);
      const std::string question = file + " is the register of " + named_name +
                                   ", its first line says, not of " + selected_name +
                                   ".\n\nLoad it into " + named_name + "? (No loads it into " +
                                   selected_name + " all the same.)";
      const ULONG answer = WinMessageBox(HWND_DESKTOP, client, question.c_str(), kRegistersCaption,
                                         kQuestionBoxId, MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE);
      ReturnFocus(client);
      if (answer == MBID_YES) {
        return LoadRegisterFromPath(client, named, path);
      }
      if (answer != MBID_NO) {
        return Status::Success();  // nothing loaded, as the user asked
      }
    }
  }
  return LoadRegisterFromPath(client, selected, path);
}

RunChoice RunChoiceOf(const ExportChoice& choice, ExportFormat format) {
  return {.format = format,
          .program = choice.program != Program::kGeneric ? &RulesFor(choice.program) : nullptr,
          .balances_mym = choice.balances_mym};
}

RunChoice RunChoiceFor(ExportFormat format) {
  return RunChoiceOf(format == ExportFormat::kQif ? Chosen() : ExportChoice{}, format);
}

Status ExportQifToPath(HWND client, const std::string& path, bool extension_added) {
  return ExportToPath(client, path, ExportFormat::kQif, extension_added);
}

// The box tells what really happened: completion only when the file was written. What the user
// must act on comes first.
Status ExportToPath(HWND client, const std::string& path, ExportFormat format,
                    bool extension_added) {
  WinUpdateWindow(client);  // the dialog or box that has just closed leaves no image behind
  Status status;
  bool written = false;
  std::vector<std::string> notes;  // what the new file could not keep of the old one
  const std::string what(FormatOf(format).what);
  // The Options menu speaks of programs that import a QIF file; a journal is written as always.
  const ExportChoice choice = format == ExportFormat::kQif ? Chosen() : ExportChoice{};
  {
    const BusyPointer busy;
    // Check, rewrite and predict, as the command line does: a step that cannot be made leaves
    // nothing to write.
    status = Loaded().Prepare(RunChoiceOf(choice, format));
    if (status) {
      // Neither the account list nor a register it was made from may be replaced by it.
      status = Loaded().WriteFile(path, {.format = format}, nullptr, &notes);
    }
    written = status.ok;
  }
  if (written) {
    std::string done = "Export of " + std::string(what) + " " + path + " is complete";
    if (extension_added) {
      done += "\n(" + std::filesystem::path(path).extension().string() +
              " was added to the name given)";
    }
    for (const std::string& note : notes) {
      done += "\n" + Escaped(note);
    }
    bool all_arrive = true;
    const std::string lines = ExportLines(Loaded().Model(), &all_arrive);
    const std::string text = all_arrive ? done + "\n\n" + lines : lines + "\n\n" + done;
    WinMessageBox(HWND_DESKTOP, client, text.c_str(), kExportCaption, kExportBoxId,
                  MB_OK | MB_INFORMATION);
    ReturnFocus(client);
    return Status::Success();
  }
  const std::string text =
      FailureText(what.c_str(), path, "was not written", {false, PersonWords(status.message)});
  WinMessageBox(HWND_DESKTOP, client, text.c_str(), kExportCaption, kExportBoxId, MB_OK | MB_ERROR);
  ReturnFocus(client);
  return status;
}

Status SaveReportToPath(HWND client, const std::string& path, ExportFormat format) {
  if (!Loaded().loaded()) {
    WinMessageBox(HWND_DESKTOP, client, "Load the account list first: the report is about it.",
                  kReportCaption, kExportBoxId, MB_OK | MB_INFORMATION);
    ReturnFocus(client);
    return Status::Failure("no account list is loaded");
  }
  WinUpdateWindow(client);
  // How the accounts arrive in finance programs, or in the program the file is for, and what
  // making MYM's balances arrive there adds and rewrites.
  Status status = Loaded().Prepare(RunChoiceFor(format));
  if (status) {
    status = Loaded().WriteReportFile(path, {.wrap = kReportColumns});
  }
  const std::string said =
      status ? "The report has been saved as " + path + "."
             : FailureText("report", path, "was not saved", {false, PersonWords(status.message)});
  WinMessageBox(HWND_DESKTOP, client, said.c_str(), kReportCaption, kExportBoxId,
                MB_OK | (status ? MB_INFORMATION : MB_ERROR));
  ReturnFocus(client);
  return status;
}

}  // namespace pellucor

MRESULT ClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  using namespace pellucor;
  switch (msg) {
    case WM_CREATE:
      RequestControls(hwnd);
      return 0;
    case kWmCreateControls:
      CreateControls(hwnd);
      return 0;
    case WM_COMMAND:
      RunCommand(hwnd, SHORT1FROMMP(mp1));
      return 0;
    case WM_CONTROL:
      ControlNotified(hwnd, mp1);
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_CLOSE:
      Close(hwnd);
      return 0;
    case WM_SIZE:
      LayOutControls(hwnd, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
      return 0;
    case WM_DROPFILES:
      DroppedFiles(hwnd, mp1, mp2);
      return 0;
    case WM_TIMER:
    case WM_MOUSEMOVE:
    case WM_CHAR:
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
