// The whole load of one export, as the command line and the desktop program do it.

#include <string>
#include <string_view>

#include "mym/internal.h"
#include "mym/mym.h"

namespace pellucor {
namespace {

// Runs a load; an exception (the memory running out) fails it with the file's name.
template <typename Load>
Status Guarded(const char* path, Load load) {
  return StatusOf(load, [&](std::string_view why) {
    return Status::Failure("cannot read " + QuotedPath(path) + ": " + std::string(why));
  });
}

// Releases a text buffer when the load is over, whatever its outcome.
struct TextBuffer {
  char* text;
  std::int32_t (*close)(char*);
  ~TextBuffer() { close(text); }
};

Status LoadAccountListOrThrow(const char* path, MYM** table, std::uint16_t* count,
                              RecordLines* lines, Findings* findings) {
  if (lines != nullptr) {
    lines->clear();
  }
  if (table == nullptr || count == nullptr) {
    return Status::Failure("no account table to load " + QuotedPath(path) + " into");
  }
  Status status;
  const TextBuffer buffer{OpenMYMFile(path, &status), CloseMYMFile};
  if (!status) {
    return status;
  }
  std::uint16_t loaded = 0;
  MYM* accounts =
      ParseAccountList(buffer.text, &loaded, QuotedPath(path), &status, lines, findings, path);
  if (!status) {
    return status;
  }
  *table = accounts;
  *count = loaded;
  return status;
}

Status LoadRegisterOrThrow(const char* path, MYM* account, RecordLines* lines, Findings* findings) {
  if (lines != nullptr) {
    lines->clear();
  }
  if (account == nullptr) {
    return Status::Failure("no account to load " + QuotedPath(path) + " into");
  }
  Status status;
  const TextBuffer buffer{OpenMYMTransFile(path, &status), CloseMYMTransFile};
  if (!status) {
    return status;
  }
  std::uint16_t loaded = 0;
  MYMAccount* entries =
      ParseRegister(buffer.text, &loaded, QuotedPath(path), &status, lines, findings, path);
  if (!status) {
    return status;
  }
  FreeRegister(account->mymaccount, account->usMYMAcctNum);
  account->mymaccount = entries;
  account->usMYMAcctNum = loaded;
  return status;
}

}  // namespace

Status LoadAccountList(const char* path, MYM** table, std::uint16_t* count, RecordLines* lines,
                       Findings* findings) {
  return Guarded(path, [&] { return LoadAccountListOrThrow(path, table, count, lines, findings); });
}

Status LoadRegister(const char* path, MYM* account, RecordLines* lines, Findings* findings) {
  return Guarded(path, [&] { return LoadRegisterOrThrow(path, account, lines, findings); });
}

}  // namespace pellucor
