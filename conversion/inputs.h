// Gathering what a run reads, the one way both fronts do it: the files offered (files, and folders
// standing for their .csv files), each known by what its first line says and whether another user
// may have put it there; then the registers among them placed on the accounts of the loaded list
// by the account their first lines name. The fronts decide what to do with a file that cannot be
// read, placed or trusted (the command line stops, the window leaves it out or asks); what the
// files are and where they go is decided here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/status.h"
#include "conversion/conversion.h"
#include "mym/export_set.h"

namespace pellucor {

struct OfferedFiles {
  std::vector<OfferedRegister> files;   // in the order given, a folder's files sorted by name
  std::vector<std::string> untrusted;   // per file: why another user may have put it there; empty
                                        // when it is the user's own
  std::vector<std::string> unreadable;  // a folder, or a file's first line, that could not be read
};

// The paths with each folder replaced by its export files (.csv, sorted by name); a folder that
// cannot be read is told in *unreadable.
std::vector<std::string> ExpandFolders(const std::vector<std::string>& paths,
                                       std::vector<std::string>* unreadable);

// Whether the first line of a file that another user may have put there is read. The window reads
// it, to know the account it is for before it asks; the command line, which takes no such file,
// does not open it at all (it is offered as no register).
enum class UntrustedFiles : bool { kNotOpened, kFirstLineRead };

// Reads the first line of each file (where it cannot be read, a file of another user's is offered
// as no register: whether to take it is the front's to decide).
OfferedFiles OfferFiles(const std::vector<std::string>& paths,
                        UntrustedFiles untrusted = UntrustedFiles::kFirstLineRead);

// A whole export gathered from the paths offered: its account list, and the rest.
struct GatheredExport {
  // The one file whose first line begins an account list; when no file's does and the files
  // offered come to one, that one, which is meant as the list (its load tells when it is none).
  // Empty when the files hold no list, or several.
  std::string account_list;
  std::vector<std::string> lists;  // the files whose first line begins an account list
  std::vector<std::string> files;  // every file offered, a folder's in its place, read or not
  OfferedFiles rest;               // the files but the account list, by their first lines
  std::vector<std::string> unreadable_folders;  // folders offered that could not be listed (told
                                                // first in rest.unreadable too)
};
GatheredExport GatherExport(const std::vector<std::string>& paths,
                            UntrustedFiles untrusted = UntrustedFiles::kFirstLineRead);

// Why the export gathered from folder cannot be converted as it stands: the first file that
// another user may have put there (with how many more there are), the first that cannot be read,
// no account list or several. Success when it can.
Status WholeFolderStatus(const GatheredExport& found, const std::string& folder);

// Where the offered files go in the table of conversion. An account that has its register (loaded
// already, or given otherwise: given[i], which may be shorter than the table) keeps it, and a file
// for it is set aside.
RegisterPlacement PlaceOffered(const Conversion& conversion,
                               const std::vector<OfferedRegister>& files,
                               std::vector<bool> given = {});

}  // namespace pellucor
