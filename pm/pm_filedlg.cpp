// Placeholder, replaced below.
#include "pm/pm_internal.h"
namespace pm {
void FreeFileNames() {
  State().fq_names.clear();
  State().fq_pointers.clear();
}
}  // namespace pm
HWND WinFileDlg(HWND, HWND, FILEDLG*) {
  return NULLHANDLE;
}
MRESULT WinDefFileDlgProc(HWND, ULONG, MPARAM, MPARAM) {
  return 0;
}
BOOL WinFreeFileDlgList(PSZ*) {
  pm::FreeFileNames();
  return TRUE;
}
