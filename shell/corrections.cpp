// Correcting a mistake without ending the program: Start Over puts everything loaded away, and
// Remove Register takes one account's register out, so that the account can take another. Both
// ask first (No the default) and go through the conversion's own operations.
#include <cstdint>
#include <string>

#include "base/quoted.h"
#include "shell/ids.h"
#include "shell/shell.h"

namespace pellucor {
namespace {

constexpr ULONG kBoxId = 6;

HWND Control(HWND client, ULONG id) {
  return WinWindowFromID(client, id);
}

void Enable(HWND client, ULONG id, bool enable) {
  WinEnableWindow(Control(client, id), enable ? TRUE : FALSE);
}

void FocusAccounts(HWND client) {
  WinSetFocus(HWND_DESKTOP, Control(client, kIdAccountList));
}

// The question with Yes and No, No the default; true for Yes.
bool Confirmed(HWND client, const std::string& question, PCSZ caption) {
  const bool yes = WinMessageBox(HWND_DESKTOP, client, question.c_str(), caption, kBoxId,
                                 MB_YESNO | MB_DEFBUTTON2 | MB_QUERY | MB_MOVEABLE) == MBID_YES;
  FocusAccounts(client);
  return yes;
}

void Tell(HWND client, const std::string& text, PCSZ caption) {
  WinMessageBox(HWND_DESKTOP, client, text.c_str(), caption, kBoxId,
                MB_OK | MB_INFORMATION | MB_MOVEABLE);
  FocusAccounts(client);
}

bool HasRegister(std::uint16_t account) {
  const std::vector<TableOrigin::File>& registers = Loaded().origin().registers;
  return mymL[account].usMYMAcctNum != 0 ||
         (account < registers.size() && !registers[account].name.empty());
}

}  // namespace

bool StartOver(HWND client) {
  if (Loaded().loaded() &&
      !Confirmed(client,
                 "Start over: put away the account list and every register loaded, and load an "
                 "account list again?\n\nThe files stay as they are; nothing is written.",
                 kStartOverCaption)) {
    return false;
  }
  WinUpdateWindow(client);  // the box that has just closed leaves no image behind
  ReleaseAccountTable();
  WinSendMsg(Control(client, kIdAccountList), LM_DELETEALL, MPVOID, MPVOID);
  WinSendMsg(Control(client, kIdRegisterList), LM_DELETEALL, MPVOID, MPVOID);
  Enable(client, kIdLoadAccounts, true);
  Enable(client, kIdLoadTransactions, false);
  Enable(client, kIdViewTransactions, false);
  Enable(client, kIdExportQif, false);
  FocusAccounts(client);
  return true;
}

bool RemoveRegister(HWND client) {
  const auto selection = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
      Control(client, kIdAccountList), LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
  if (selection < 0 || static_cast<std::uint16_t>(selection) >= usMYMLCount) {
    Tell(client, "Select the account whose register is to be removed, then choose Remove Register.",
         kRemoveRegisterCaption);
    return false;
  }
  const auto account = static_cast<std::uint16_t>(selection);
  const std::string name = Escaped(mymL[account].Account_Name);
  if (!HasRegister(account)) {
    Tell(client, name + " has no register to remove.", kRemoveRegisterCaption);
    return false;
  }
  const std::string& file = Loaded().origin().registers[account].name;
  const std::uint16_t entries = mymL[account].usMYMAcctNum;
  if (!Confirmed(client,
                 "Remove the register " + Escaped(file) + " (" + std::to_string(entries) +
                     (entries == 1 ? " entry" : " entries") + ") from " + name +
                     "?\n\nThe file stays as it is; " + name + " can then take another register.",
                 kRemoveRegisterCaption)) {
    return false;
  }
  Loaded().RemoveRegister(account);
  WinSendMsg(Control(client, kIdRegisterList), LM_DELETEALL, MPVOID, MPVOID);
  Enable(client, kIdLoadTransactions, true);
  Enable(client, kIdViewTransactions, false);
  bool any = false;
  for (std::uint16_t i = 0; i < usMYMLCount; ++i) {
    any = any || HasRegister(i);
  }
  Enable(client, kIdExportQif, any);  // the export is offered once a register is loaded
  FocusAccounts(client);
  return true;
}

}  // namespace pellucor
