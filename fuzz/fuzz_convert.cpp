// Fuzz target: a whole conversion, from the two kinds of export to a QIF file on disk.
//
// Input: two control bytes, then text. The text is cut at NUL bytes: the first piece is an
// account list, each further piece the register of the next account (the first register goes to
// account 0; with more registers than accounts, the count starts again at account 0, whose
// register is then replaced). Both are loaded from files as the program loads them. The first
// control byte chooses
//   bits 0-1  the target: a new file, an existing file, a folder in its place, or a path in a
//             folder that does not exist;
//   bits 2-3  a fault in the file operations: none, an operation that fails, or a write that
//             writes only part of its bytes (other operations fail then);
//   bits 4-7  how many bytes the writer gathers into one write;
// the second byte says which file operation (open, setting the mode, write, close or rename,
// counted from 0) meets the fault.
//
// The export goes into a folder of its own. When it succeeds, the file must be well-formed QIF for
// the table (fuzz/qif_check.h), hold exactly what the writer produces in memory, and be the only
// thing in the folder. When it fails, the status must say why, the target must be as it was
// before, and no temporary file may be left; an operation that failed must make the export fail.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/status.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/qif_check.h"
#include "mym/mym.h"
#include "qif/qif.h"

namespace {

namespace fs = std::filesystem;
using pellucor::fuzzing::Require;

enum class Target { kNewFile, kExistingFile, kFolder, kMissingFolder };
enum class Fault { kNone, kError, kShortWrite };

constexpr std::string_view kTargetName = "out.qif";
constexpr std::string_view kOldContent = "old content\r\n";

// The system's file operations, with one fault at a chosen call.
class FaultyFileOps : public pellucor::FileOps {
 public:
  FaultyFileOps(Fault fault, std::size_t fault_at) : fault_(fault), fault_at_(fault_at) {}

  bool injected_error() const { return injected_error_; }

  int Open(const std::string& path, int flags, int* fd) override {
    if (NextCallFails()) {
      return EIO;
    }
    return FileOps::Open(path, flags, fd);
  }

  int Write(int fd, std::string_view bytes, std::size_t* written) override {
    if (fault_ == Fault::kShortWrite && bytes.size() > 1 && IsFaultCall()) {
      ++calls_;
      return FileOps::Write(fd, bytes.substr(0, bytes.size() / 2), written);
    }
    if (NextCallFails()) {
      return ENOSPC;
    }
    return FileOps::Write(fd, bytes, written);
  }

  int SetMode(int fd, unsigned mode) override {
    if (NextCallFails()) {
      return EPERM;
    }
    return FileOps::SetMode(fd, mode);
  }

  int Close(int fd) override {
    const bool fails = NextCallFails();
    const int result = FileOps::Close(fd);  // a failed close releases the descriptor all the same
    return fails ? EIO : result;
  }

  int Rename(const std::string& from, const std::string& to) override {
    if (NextCallFails()) {
      return EIO;
    }
    return FileOps::Rename(from, to);
  }

  int Sync(int fd) override { return NextCallFails() ? EIO : FileOps::Sync(fd); }

  int Link(int fd, const std::string& path) override {
    return NextCallFails() ? ENOSPC : FileOps::Link(fd, path);
  }

  // The folder is synced after the rename: when that fails, the export fails with the new file
  // in place.
  int SyncFolder(const std::string& folder) override {
    if (NextCallFails()) {
      failed_after_rename_ = true;
      return EIO;
    }
    return FileOps::SyncFolder(folder);
  }

  bool failed_after_rename() const { return failed_after_rename_; }

 private:
  bool IsFaultCall() const { return fault_ != Fault::kNone && calls_ == fault_at_; }

  // Counts the call; true when it is the one to fail.
  bool NextCallFails() {
    const bool fails = IsFaultCall();
    ++calls_;
    injected_error_ = injected_error_ || fails;
    return fails;
  }

  Fault fault_;
  std::size_t fault_at_;
  std::size_t calls_ = 0;
  bool injected_error_ = false;
  bool failed_after_rename_ = false;
};

std::size_t BlockSize(unsigned choice) {
  if (choice == 0) {
    return pellucor::ExportOptions{}.block_size;
  }
  return choice == 1 ? 0 : std::size_t{choice} * choice * 3;
}

void EmptyFolder(const fs::path& folder) {
  for (const std::string& name : pellucor::fuzzing::FolderEntries(folder)) {
    std::error_code ignored;
    fs::remove_all(folder / name, ignored);
  }
}

fs::path PrepareTarget(Target target, const fs::path& folder) {
  const fs::path path = folder / kTargetName;
  switch (target) {
    case Target::kNewFile:
      break;
    case Target::kExistingFile:
      Require(pellucor::fuzzing::WriteFile(path, kOldContent), "cannot prepare the old target");
      break;
    case Target::kFolder:
      fs::create_directory(path);
      break;
    case Target::kMissingFolder:
      return folder / "missing" / kTargetName;
  }
  return path;
}

void CheckSuccess(Target target, const fs::path& folder, const fs::path& path, MYM* table,
                  std::uint16_t count, const FaultyFileOps& file_ops) {
  Require(target == Target::kNewFile || target == Target::kExistingFile,
          "an export into a folder's place or a missing folder cannot succeed");
  Require(!file_ops.injected_error(), "an export whose file operation failed reports a failure");
  std::string written;
  Require(pellucor::fuzzing::ReadFile(path, &written), "the exported file can be read");
  const std::string fault = pellucor::fuzzing::CheckQifFile(written, table, count);
  Require(fault.empty(), "the exported file is well-formed QIF: " + fault);
  Require(pellucor::fuzzing::FolderEntries(folder) ==
              std::vector<std::string>{std::string(kTargetName)},
          "a successful export leaves the target file and nothing else");

  pellucor::StringSink sink;
  Require(pellucor::WriteQIF(sink, table, count) == 0 && !sink.failed(),
          "the table that was exported can be written again in memory");
  Require(sink.text() == written, "the file holds exactly what the writer produces in memory");
}

void CheckFailure(Target target, const fs::path& folder, const fs::path& path,
                  const pellucor::Status& status) {
  Require(!status.ok && !status.message.empty(), "a failed export says why");
  std::vector<std::string> expected_entries;
  switch (target) {
    case Target::kNewFile:
      Require(!fs::exists(path), "a failed export leaves no target file");
      break;
    case Target::kExistingFile: {
      std::string content;
      Require(pellucor::fuzzing::ReadFile(path, &content) && content == kOldContent,
              "a failed export leaves the old target as it was");
      expected_entries.emplace_back(kTargetName);
      break;
    }
    case Target::kFolder:
      Require(fs::is_directory(path) && fs::is_empty(path),
              "a failed export leaves the folder in the target's place as it was");
      expected_entries.emplace_back(kTargetName);
      break;
    case Target::kMissingFolder:
      break;
  }
  Require(pellucor::fuzzing::FolderEntries(folder) == expected_entries,
          "a failed export leaves no temporary file behind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const auto target = static_cast<Target>(data[0] & 3U);
  const auto fault_bits = (data[0] >> 2) & 3U;
  const Fault fault = fault_bits == 0   ? Fault::kNone
                      : fault_bits == 2 ? Fault::kShortWrite
                                        : Fault::kError;
  pellucor::ExportOptions options;
  options.block_size = BlockSize(data[0] >> 4);
  FaultyFileOps file_ops(fault, data[1]);
  options.file_ops = &file_ops;

  const std::vector<std::string_view> pieces =
      pellucor::fuzzing::CutAtNul({reinterpret_cast<const char*>(data) + 2, size - 2});

  const fs::path inputs = pellucor::fuzzing::PrivateFolder() / "in";
  const fs::path folder = pellucor::fuzzing::PrivateFolder() / "out";
  fs::create_directories(inputs);
  fs::create_directories(folder);

  const pellucor::fuzzing::BlockBalance balance;
  MYM* table = nullptr;
  std::uint16_t count = 0;
  const fs::path account_file = inputs / "accounts.csv";
  Require(pellucor::fuzzing::WriteFile(account_file, pieces[0]), "cannot write the account list");
  // Pieces hold no NUL byte and are far below the size limit: only wide Unicode text is refused.
  if (!pellucor::LoadAccountList(account_file.c_str(), &table, &count).ok) {
    Require(pellucor::fuzzing::IsWideUnicode(pieces[0]),
            "the account list is read unless it is wide Unicode text");
    balance.Check("a refused account list gives back every block");
    return 0;
  }
  for (std::size_t index = 1; index < pieces.size() && count > 0; ++index) {
    const fs::path register_file = inputs / "register.csv";
    Require(pellucor::fuzzing::WriteFile(register_file, pieces[index]),
            "cannot write the register");
    Require(pellucor::LoadRegister(register_file.c_str(), &table[(index - 1) % count]).ok ||
                pellucor::fuzzing::IsWideUnicode(pieces[index]),
            "the register is read unless it is wide Unicode text");
  }

  EmptyFolder(folder);
  const fs::path path = PrepareTarget(target, folder);
  pellucor::Status export_status;
  const std::int32_t result = ExportQIF(path.c_str(), table, count, &export_status, options);
  if (result == 0) {
    Require(export_status.ok, "a successful export reports no failure");
    CheckSuccess(target, folder, path, table, count, file_ops);
  } else if (file_ops.failed_after_rename()) {
    Require(!export_status.ok, "a folder that cannot be synced fails the export");
    CheckSuccess(target, folder, path, table, count, FaultyFileOps(Fault::kNone, 0));
  } else {
    CheckFailure(target, folder, path, export_status);
  }
  EmptyFolder(folder);

  FreeMYMData(table, count);
  balance.Check("the conversion gives back every block");
  return 0;
}
