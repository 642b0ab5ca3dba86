#include "conversion/inputs.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "mym/input_trust.h"

namespace pellucor {

std::vector<std::string> ExpandFolders(const std::vector<std::string>& paths,
                                       std::vector<std::string>* unreadable) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
      files.push_back(path);
      continue;
    }
    std::vector<std::string> inside;
    if (const Status status = ExportFilesIn(path, &inside); !status) {
      unreadable->push_back(status.message);
    }
    files.insert(files.end(), inside.begin(), inside.end());
  }
  return files;
}

OfferedFiles OfferFiles(const std::vector<std::string>& paths) {
  OfferedFiles offered;
  for (const std::string& path : ExpandFolders(paths, &offered.unreadable)) {
    OfferedRegister file{path, {}};
    std::string untrusted = CheckInputTrusted(path).message;
    // Another user's file that cannot be read is told as such: that is why it is not taken.
    if (const Status status = ReadExportHeader(path, &file.header); !status && untrusted.empty()) {
      offered.unreadable.push_back(status.message);
      continue;
    }
    offered.untrusted.push_back(std::move(untrusted));
    offered.files.push_back(std::move(file));
  }
  return offered;
}

RegisterPlacement PlaceOffered(const Conversion& conversion,
                               const std::vector<OfferedRegister>& files, std::vector<bool> given) {
  const std::uint16_t count = conversion.count();
  given.resize(count);
  const std::vector<TableOrigin::File>& registers = conversion.origin().registers;
  for (std::uint16_t i = 0; i < count; ++i) {
    given[i] = given[i] || conversion.accounts()[i].usMYMAcctNum != 0 ||
               (i < registers.size() && !registers[i].name.empty());
  }
  return PlaceRegisters(conversion.accounts(), count, files, given);
}

}  // namespace pellucor
