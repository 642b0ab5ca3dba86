// Finding the program's resources by id, and the string table.
#include <algorithm>
#include <cstring>

#include "pm/pm_internal.h"

namespace pm {
namespace {

// Works for any table whose entries have an id. The scan takes the first of duplicate ids and
// returns a pointer into the table itself, which the caller must not free. A null table counts as
// empty whatever its count.
template <typename T>
const T* FindById(const T* table, std::size_t count, ULONG id) {
  if (table == nullptr) {
    return nullptr;
  }
  const T* end = table + count;
  const T* found = std::find_if(table, end, [id](const T& entry) { return entry.id == id; });
  return found == end ? nullptr : found;
}

}  // namespace

// Each resource type has its own table, so a menu and an accelerator table may share an id.
const PMMENU* FindMenu(ULONG id) {
  return FindById(pmResources.menus, pmResources.menuCount, id);
}

const PMACCELTABLE* FindAccelTable(ULONG id) {
  return FindById(pmResources.accelTables, pmResources.accelTableCount, id);
}

const PMSTRING* FindString(ULONG id) {
  return FindById(pmResources.strings, pmResources.stringCount, id);
}

const PMDLGTEMPLATE* FindDialog(ULONG id) {
  return FindById(pmResources.dialogs, pmResources.dialogCount, id);
}

const PMICON* FindIcon(ULONG id) {
  return FindById(pmResources.icons, pmResources.iconCount, id);
}

}  // namespace pm

LONG WinLoadString(HAB /*hab*/, HMODULE /*hmod*/, ULONG idString, LONG lBufferMax, PSZ pszBuffer) {
  // This must come before lBufferMax - 1 below: a size of 0 would turn into a huge unsigned limit.
  if (pszBuffer == nullptr || lBufferMax <= 0) {
    return 0;
  }
  const PMSTRING* string = pm::FindString(idString);
  if (string == nullptr || string->text == nullptr) {
    pszBuffer[0] = '\0';
    return 0;
  }
  // One byte is kept for the terminator: "Hello" into a buffer of 4 stores "Hel" and returns 3.
  const std::size_t length =
      std::min(std::strlen(string->text), static_cast<std::size_t>(lBufferMax - 1));
  std::memcpy(pszBuffer, string->text, length);
  pszBuffer[length] = '\0';
  return static_cast<LONG>(length);
}
