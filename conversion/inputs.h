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

// Reads the first line of each file (a file of another user's is read too: whether to take it is
// the front's to decide, and its account is known from that line; where that line cannot be
// read, it is offered as no register).
OfferedFiles OfferFiles(const std::vector<std::string>& paths);

// Where the offered files go in the table of conversion. An account that has its register (loaded
// already, or given otherwise: given[i], which may be shorter than the table) keeps it, and a file
// for it is set aside.
RegisterPlacement PlaceOffered(const Conversion& conversion,
                               const std::vector<OfferedRegister>& files,
                               std::vector<bool> given = {});

}  // namespace pellucor
