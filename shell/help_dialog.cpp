// The product-information dialog's procedure.
#include "shell/shell.h"

MRESULT HelpDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_COMMAND:
      // Only OK (also the default button, so Enter) closes the dialog; Cancel, which Esc sends,
      // and every other command leave it open.
      if (SHORT1FROMMP(mp1) == DID_OK) {
        WinDismissDlg(hwndDlg, TRUE);
      }
      return 0;
    default:
      return WinDefDlgProc(hwndDlg, msg, mp1, mp2);
  }
}
