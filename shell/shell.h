// shell: the Pellucor desktop program on top of the pm windowing layer.
//
// One main window lists the accounts of an MYM account-list export and the entries of the
// registers loaded into them, and exports everything as one QIF file. This header names the
// program's globals, its window and dialog procedures, and the steps of its life, so that main()
// and the tests run the very same sequence. Accepts any bytes in the records; shows them as they
// are, never converting or trimming.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/findings.h"
#include "check/balances.h"
#include "check/check.h"
#include "check/importers.h"
#include "conversion/conversion.h"
#include "conversion/review.h"
#include "mym/mym.h"
#include "pm/pm.h"

// --- The program's globals (all zero until the program starts, and again after it ends) ---------

extern HAB hab;             // anchor block of the one thread
extern HMQ hmq;             // its message queue
extern HWND hwndFrame;      // the main frame window; owner of the file dialogs
extern HWND hwndClient;     // its client window; parent and owner of the controls
extern char szAppName[61];  // the title, string 0; empty until the frame is titled

extern MYM* mymL;                  // the account table, null while none is loaded (the table of
                                   // pellucor::Loaded())
extern std::uint16_t usMYMLCount;  // its number of accounts

extern PFNWP pfnDirectoryLBWndProc;  // the file dialog's directory list procedure, while subclassed

// --- Window and dialog procedures
// -----------------------------------------------------------------

// The main window's client: creates the controls and carries out every command.
MRESULT ClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The product-information dialog: closes on OK (or Enter) only.
MRESULT HelpDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

// The file dialog's procedure: subclasses the directory list, leaves the rest to the system.
MRESULT FileSubclassWndProc(HWND hWnd, ULONG message, MPARAM mp1, MPARAM mp2);
// The directory list's subclass: beeps on a button-2 click, then passes everything on.
MRESULT FileSubclassDirectoryWndProc(HWND hWnd, ULONG message, MPARAM mp1, MPARAM mp2);

// Loads the title into szTitle (at most 59 characters), shows it on the frame and adds the
// program to the window list.
void InitTitle(HAB hab, HWND hwnd, PSZ szTitle);
// Reports a failed start: string ulStringNum in a system-modal error box.
void DisplayMessage(HAB hab, ULONG ulStringNum);

namespace pellucor {

// --- The program's life
// ---------------------------------------------------------------------------
//
// RunProgram() is what main() does: StartProgram(), then, if it succeeded, RunMessageLoop() and
// ReleaseAccountTable(), and finally EndProgram(). It returns the exit code: 0 after a normal end,
// 1 when the start failed. Tests call the steps one by one to drive the window in between.

// Initialises the layer, creates the queue, registers the client class, creates and titles the
// frame. False when a step failed (the reason has been shown where there is one); whatever was
// created stays in the globals for EndProgram.
bool StartProgram();
// Dispatches messages until WM_QUIT is retrieved.
void RunMessageLoop();
// Releases the account table with every register, and everything loaded with it (Loaded()), and
// empties the globals that held it.
void ReleaseAccountTable();
// Destroys the frame, the queue and the anchor block, those that exist, in that order, and sets
// every global back to its state before the start.
void EndProgram();
long RunProgram();

// --- The file selection step
// ----------------------------------------------------------------------

// The dialog's set-up flags: centred, a Help button, extended attributes, open, several files.
inline constexpr ULONG kFileDialogFlags =
    FDS_CENTER | FDS_HELPBUTTON | FDS_INCLUDE_EAS | FDS_OPEN_DIALOG | FDS_MULTIPLESEL;

// Runs the standard file dialog owned by owner, with this title and initial file pattern. True
// when a file was chosen; its full path is then in *path (the first one, when several were). The
// dialog opens in the folder of the file chosen last in this run, the first time in the working
// folder.
bool SelectFile(HWND owner, const char* title, const char* pattern, std::string* path);
// The same for the exports, which must exist (a misspelt name is said on the dialog's own line):
// true when files were chosen, every one of them in *paths.
bool SelectExports(HWND owner, const char* title, std::vector<std::string>* paths);
// The same with a "Type of file" list: types (null-terminated), the one selected at the start
// named by *type as an index; the index of the type chosen is put back in *type. This is the
// export's dialog: a Review Accounts button beside Help opens the review over it.
bool SelectFile(HWND owner, const char* title, const char* pattern, std::string* path,
                const char* const* types, int* type);
// The folder the next file dialog opens in; empty for the working folder.
const std::string& LastFileFolder();
// Forgets it: the next dialog opens in the working folder (a new run).
void ForgetLastFileFolder();

// The text of the file dialog's Help button.
extern const char* const kFileDialogHelp;

// The export's name: name with ".qif" added when its file name has no extension. True when added.
bool AddQifExtension(std::string* name);
// The same with another extension (".journal", ".beancount").
bool AddExtension(std::string* name, const char* extension);

// What Export to QIF writes, as the export dialog's file type list offers it: the QIF file, a
// journal that hledger and ledger both read, or a beancount file.
using ExportFormat = OutputFormat;
// The type list's lines, in ExportFormat's order, ended by a null.
extern const char* const kExportTypes[];

// --- The window's commands
// ------------------------------------------------------------------------
//
// Each file command of the main window is two steps: choosing a path (the file dialog) and doing
// the work with that path. The doing steps below are what the buttons run once a file has been
// chosen; a path that arrives another way (a dropped file, a path given at start-up) takes the
// same road. Each shows its failure in a box owned by client (which file, and why) and returns
// it; on failure the window and the records stay as they were.

// Whether a file that another user may have put in a folder others may write to
// (mym/input_trust.h) is to be read: true at once for the user's own file; otherwise the box asks,
// naming the file and its owner, and No (the default) is false. caption is the box's title.
bool TrustedOrAccepted(HWND client, const std::string& path, const char* caption);
// Reads the account list at path into the account table (replacing a table loaded before) and
// lists its accounts; Load MYM Accounts is then disabled. A file whose first line is not an MYM
// account list's, or that another user may have put there (TrustedOrAccepted), is loaded only
// after the user says Yes to a question (No the default); No, like a failure, leaves everything
// as it was, Load MYM Accounts enabled.
Status LoadAccountsFromPath(HWND client, const std::string& path);
// Reads the register at path into account (an index into the table): that account's line is
// selected first when it is not, the register's lines are appended to the register list, and
// the buttons offer View and Export. An index beyond the table is refused without a box.
Status LoadRegisterFromPath(HWND client, std::uint16_t account, const std::string& path);
// LoadRegisterFromPath without its boxes: what the reader noticed goes to *reading (the caller
// tells it, and the failure).
Status ReadRegisterInto(HWND client, std::uint16_t account, const std::string& path,
                        Findings* reading);
// The register the user chose for the selected account: when its first line names another
// account of the list, a question first offers that account (the default), the selected one, or
// nothing. A file that another user may have put there is asked about first (TrustedOrAccepted).
Status LoadChosenRegister(HWND client, std::uint16_t selected, const std::string& path);
// Reads several registers at once, each into the account its first line names (once the account
// list is loaded); one box says what went where and what was left out (a file that is no
// register, names no account of the list or one that several share, or whose account has its
// register already). A file that another user may have put in a folder that others may write to
// is left out, named with its owner, where the user's own file serves its account; where it is
// its account's only candidate, it is asked about (TrustedOrAccepted). Returns how many were
// loaded.
std::size_t LoadRegistersFromPaths(HWND client, const std::vector<std::string>& paths);
// Every register in the folder of the loaded account list, as LoadRegistersFromPaths.
std::size_t LoadRegistersOfListFolder(HWND client);
// Files dropped on the window: a folder stands for its .csv files; the account list among them is
// loaded first while none is; the registers go where their first lines say.
void LoadDroppedFiles(HWND client, const std::vector<std::string>& paths);
// Writes the whole report (every finding of the loads and the check, a table per account) to path,
// its lines wrapped at kReportColumns.
Status SaveReportToPath(HWND client, const std::string& path,
                        ExportFormat format = ExportFormat::kQif);
inline constexpr std::size_t kReportColumns = 100;
// Whether the file at path begins as an MYM export does (an account list or a register): the
// report never replaces one.
bool LooksLikeMymExport(const std::string& path);
// Writes every account with its register to path as one QIF file and shows the completion box,
// which names path (and says that .qif was added to the name given, when extension_added). A
// path that is one of the loaded files, or read-only, is refused.
Status ExportQifToPath(HWND client, const std::string& path, bool extension_added = false);
// The same in any format; a journal also books what MYM's records leave open and asserts MYM's
// balances (journal/journal.h).
Status ExportToPath(HWND client, const std::string& path, ExportFormat format,
                    bool extension_added = false);
// What the Options menu has chosen for this run, as pellucor-convert's --for and --balances mym:
// the program the file is for (generic: the QIF file as always, and the box and report as
// always) and whether the file is written so that MYM's balances arrive there. Back to its
// defaults when the program ends.
struct ExportChoice {
  Program program = Program::kGeneric;
  bool balances_mym = false;
};
ExportChoice& Chosen();
// The run that a choice of the Options menu makes for an export in format (or a saved report).
RunChoice RunChoiceOf(const ExportChoice& choice, ExportFormat format);
// The run of an export of this format: the QIF file as the Options menu has it, a journal for no
// program (it proves MYM's balances itself).
RunChoice RunChoiceFor(ExportFormat format);
// Chooses for the export and shows the choice with the Options menu's check marks.
void Choose(const ExportChoice& choice);
// The conversion of what the window has loaded: the account table (mymL and usMYMLCount show
// it), the files it was read from, what the readers noticed. Findings and the report name each
// file by its name without the folder.
Conversion& Loaded();

// --- Correcting a mistake
// -----------------------------------------------------------------------
//
// Both ask first, No the default, and leave everything as it was on No.

inline constexpr PCSZ kStartOverCaption = "Start Over";
inline constexpr PCSZ kRemoveRegisterCaption = "Remove Register";

// Files > Start Over: when something is loaded, asks; Yes puts the account table and every
// register away, empties both lists and offers Load MYM Accounts again. True when done.
bool StartOver(HWND client);
// Files > Remove Register: the register of the selected account is taken out after Yes, with what
// was found in it; the account can then take another. A box says why when no account is
// selected or it has no register. True when removed.
bool RemoveRegister(HWND client);

// --- Reviewing before the export
// ---------------------------------------------------------------------------

// Checks what is loaded, makes MYM's balances arrive and predicts as the Options menu has chosen,
// as the export of a file of this format and the report do, and gives the review of every
// account (conversion/review.h): what the program will show of the QIF file, or hledger and
// ledger, or beancount, of the journal. Fails when no account list is loaded or the check cannot
// be made.
Status PrepareReview(Review* review, ExportFormat format = ExportFormat::kQif);
// Files > Review Accounts (of the QIF file), and the export dialog's Review Accounts button (of
// the type of file chosen there): the review in a dialog of two lists, the accounts and the
// selected account's entries, with a button that saves it as the report.
void ReviewAccounts(HWND client, ExportFormat format = ExportFormat::kQif);
// Files > Save Report: asks for the file's name, then SaveReportToPath (the report of the QIF
// file, or from a review of a journal, of that journal).
void SaveReport(HWND client, ExportFormat format = ExportFormat::kQif);

// Help > Getting Started: the road in five steps and what to do in each program, in a dialog.
void ShowGettingStarted(HWND client);
extern const char* const kGettingStarted;
inline constexpr std::size_t kGettingStartedColumns = 64;  // its lines are wrapped at this width

// --- What the boxes add
// ----------------------------------------------------------------------------

// At most this many accounts, and this many findings, are shown in a box; the rest are counted.
inline constexpr std::size_t kBoxAccounts = 4;
inline constexpr std::size_t kBoxFindings = 5;

// The lines of the export's completion box, rendered from the report model of what was written:
// for each account that will not show MYM's balance (the first kBoxAccounts), what the person will
// see in the program or tool and what to do; then how many accounts arrive with MYM's balance
// there; with MYM's balances made to arrive, how many records were added and changed. No file
// places or option names: the saved report keeps those. *all_arrive: whether every account does.
std::string ExportLines(const ReportModel& model, bool* all_arrive = nullptr);
// The box after a load in which the readers noticed something: how many findings, and the first
// kBoxFindings with their line numbers, in words for a person.
std::string ReadFindingsText(const std::string& path, const Findings& findings);
// A reader's or writer's failure message in words for a person: the system's error texts ("No
// such file or directory") said as what they mean for the file.
std::string PersonWords(const std::string& message);

// --- Lines of the two lists
// -----------------------------------------------------------------------

// "Name - Number".
std::string AccountLine(const MYM& account);
// After a register load: date, payee padded to 30, payment and deposit each padded to 9.
std::string LoadedRegisterLine(const MYMAccount& entry);
// On View: date, payee and a filler up to 31, payment and deposit right-aligned in 7.
std::string ViewedRegisterLine(const MYMAccount& entry);

}  // namespace pellucor
