// The whole load of one export, as the command line and the desktop program do it.

#include <string>
#include <string_view>

#include "mym/internal.h"
#include "mym/mym.h"
#include "mym/unload.h"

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

// The options of a parse of the file at path.
ParseOptions OfFile(const char* path, const LoadOptions& options) {
  return {.file = path,
          .lines = options.lines,
          .findings = options.findings,
          .text_released_after = true};
}

Status LoadAccountListOrThrow(const char* path, MYM** table, std::uint16_t* count,
                              const LoadOptions& options) {
  if (options.lines != nullptr) {
    options.lines->clear();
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
  MYM* accounts = ParseAccountList(buffer.text, &loaded, &status, OfFile(path, options));
  if (!status) {
    return status;
  }
  *table = accounts;
  *count = loaded;
  return status;
}

Status LoadRegisterOrThrow(const char* path, MYM* account, const LoadOptions& options) {
  if (options.lines != nullptr) {
    options.lines->clear();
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
  MYMAccount* entries = ParseRegister(buffer.text, &loaded, &status, OfFile(path, options));
  if (!status) {
    return status;
  }
  FreeRegister(account->mymaccount, account->usMYMAcctNum);
  account->mymaccount = entries;
  account->usMYMAcctNum = loaded;
  return status;
}

}  // namespace

Status LoadAccountList(const char* path, MYM** table, std::uint16_t* count,
                       const LoadOptions& options) {
  return Guarded(path, [&] { return LoadAccountListOrThrow(path, table, count, options); });
}

Status LoadRegister(const char* path, MYM* account, const LoadOptions& options) {
  return Guarded(path, [&] { return LoadRegisterOrThrow(path, account, options); });
}

void UnloadRegister(MYM* account) {
  FreeRegister(account->mymaccount, account->usMYMAcctNum);
  account->mymaccount = nullptr;
  account->usMYMAcctNum = 0;
}

}  // namespace pellucor
