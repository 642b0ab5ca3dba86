// The file sink of a safe write (see safe_file.h): how the new file is made private, complete and
// durable before it takes the target's place, keeping what it may of the file it replaces, and
// how a target that cannot be replaced is written into. The targets refused are in
// output_target.cpp, the removal of the new file on a signal in signal_cleanup.cpp.

#include "io/safe_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "base/quoted.h"
#include "io/held_output.h"
#include "io/output_target.h"
#include "io/signal_cleanup.h"

namespace pellucor {

int FileOps::Open(const std::string& path, int flags, int* fd) {
  const int opened = ::open(path.c_str(), flags, 0600);
  if (opened < 0) {
    return errno;
  }
  *fd = opened;
  return 0;
}

int FileOps::Write(int fd, std::string_view bytes, std::size_t* written) {
  ssize_t count = 0;
  do {
    count = ::write(fd, bytes.data(), bytes.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    return errno;
  }
  *written = static_cast<std::size_t>(count);
  return 0;
}

int FileOps::Sync(int fd) {
  return ::fdatasync(fd) == 0 ? 0 : errno;
}

int FileOps::SetGroup(int fd, unsigned group) {
  return ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(group)) == 0 ? 0 : errno;
}

int FileOps::SetOwner(int fd, unsigned user, unsigned group) {
  return ::fchown(fd, user, group) == 0 ? 0 : errno;
}

int FileOps::SetAttribute(int fd, const std::string& name, std::string_view value) {
  return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : errno;
}

int FileOps::SetMode(int fd, unsigned mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int FileOps::Link(int fd, const std::string& path) {
  // The kernel's own name of the open file: linking it gives the file a name without letting
  // anyone open it by one before.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                          : errno;
}

int FileOps::Close(int fd) {
  return ::close(fd) == 0 ? 0 : errno;
}

int FileOps::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int FileOps::SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  int error = ::fsync(fd) == 0 ? 0 : errno;
  if (error == EINVAL) {
    error = 0;  // a file system that has nothing to sync for a folder says so
  }
  ::close(fd);
  return error;
}

int FileOps::Remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

namespace {

constexpr int kNameAttempts = 100;
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryLetters = 8;

std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

// The longest name the folder's file system takes.
std::size_t NameMax(const std::string& folder) {
  const long name_max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return name_max > 0 ? static_cast<std::size_t>(name_max) : std::size_t{NAME_MAX};
}

// 8 letters that are unlikely to be taken; creation with O_EXCL (or linking) makes sure they are
// not.
std::string RandomLetters() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t mix =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter;
  // splitmix64, to spread the bits over the name.
  mix += 0x9e3779b97f4a7c15;
  mix = (mix ^ (mix >> 30)) * 0xbf58476d1ce4e5b9;
  mix = (mix ^ (mix >> 27)) * 0x94d049bb133111eb;
  mix ^= mix >> 31;
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string letters;
  for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
    letters += kLetters[mix % kLetters.size()];
    mix /= kLetters.size();
  }
  return letters;
}

// The path of a temporary file for the file at path, in its folder: its name with ".tmp-" and 8
// letters added, the name cut short (never inside a UTF-8 character) where the whole would be
// longer than the file system takes.
std::string TemporaryPath(const std::string& path, std::size_t name_max) {
  const std::string name = NameOf(path);
  const std::size_t added = kTemporaryMark.size() + kTemporaryLetters;
  std::size_t keep = name.size();
  if (keep + added > name_max) {
    keep = name_max > added ? name_max - added : 0;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xc0) == 0x80) {
      --keep;
    }
  }
  return path.substr(0, path.size() - name.size()) + name.substr(0, keep) +
         std::string(kTemporaryMark) + RandomLetters();
}

// The permissions a new file gets: 0666 less the umask.
unsigned NewFileMode() {
  mode_t mask = 0;
  bool known = false;
  // The kernel shows the umask without changing it; umask(2) can only read it by setting it.
  if (std::FILE* status = std::fopen("/proc/self/status", "re"); status != nullptr) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      constexpr std::string_view kUmask = "Umask:";
      if (std::string_view(line).starts_with(kUmask)) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(line + kUmask.size(), &end, 8);
        known = end != line + kUmask.size() && value <= 0777;
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  if (!known) {
    mask = ::umask(022);
    ::umask(mask);
  }
  return 0666U & ~static_cast<unsigned>(mask);
}

bool ProcFdAvailable() {
  static const bool available = ::access("/proc/self/fd", X_OK) == 0;
  return available;
}

// --- Writing a target that cannot be replaced ----------------------------------------------

// Writes all of bytes to fd, the first done of size written before; the failure into *status.
bool WriteAll(FileOps& ops, int fd, std::string_view bytes, std::string_view shown,
              std::size_t* done, std::size_t size, Status* status) {
  while (!bytes.empty()) {
    std::size_t written = 0;
    if (const int error = ops.Write(fd, bytes, &written); error != 0) {
      *status = Status::Failure("cannot write " + std::string(shown) + ": " + ErrorText(error));
      return false;
    }
    if (written == 0) {
      *status =
          Status::Failure("cannot write " + std::string(shown) + ": only " + std::to_string(*done) +
                          " of " + std::to_string(size) + " bytes were written");
      return false;
    }
    written = std::min(written, bytes.size());
    bytes.remove_prefix(written);
    *done += written;
  }
  return true;
}

void WriteAll(FileOps& ops, int fd, std::string_view bytes, std::string_view shown,
              Status* status) {
  std::size_t done = 0;
  WriteAll(ops, fd, bytes, shown, &done, bytes.size(), status);
}

// Writes all of the held output to fd; the failure into *status.
void WriteAll(FileOps& ops, int fd, const HeldSink& held, std::string_view shown, Status* status) {
  std::size_t done = 0;
  std::string why;
  const bool delivered = held.Deliver(
      [&](std::string_view bytes) {
        return WriteAll(ops, fd, bytes, shown, &done, held.size(), status);
      },
      &why);
  if (!delivered && status->ok) {
    *status = Status::Failure("cannot write " + std::string(shown) + ": " + why);
  }
}

// Writes the complete output into a FIFO, a device or an open descriptor. Opening never waits:
// a FIFO that nobody reads is reported, not waited for.
Status WriteInto(const Target& target, const std::string& shown_path, const HeldSink& bytes,
                 FileOps& ops) {
  const std::string shown = Quoted(shown_path);
  Status status;
  if (target.kind == TargetKind::kDescriptor) {
    WriteAll(ops, target.descriptor, bytes, shown, &status);
    return status;
  }
  int fd = -1;
  if (const int error = ops.Open(target.path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, &fd);
      error != 0) {
    if (error == ENXIO && S_ISFIFO(target.info.st_mode)) {
      return Status::Failure("cannot write " + shown + ": no program is reading from this FIFO");
    }
    return Status::Failure("cannot open " + shown + ": " + ErrorText(error));
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !SameFile(opened, target.info) || S_ISREG(opened.st_mode)) {
    ops.Close(fd);
    return Status::Failure("cannot write " + shown + ": it was replaced while it was opened");
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) {
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);  // a reader that is slow is waited for
  }
  WriteAll(ops, fd, bytes, shown, &status);
  if (const int error = ops.Close(fd); error != 0 && status.ok) {
    status = Status::Failure("cannot write " + shown + ": " + ErrorText(error));
  }
  return status;
}

// --- Replacing a file ---------------------------------------------------------------------

// Gathers the lines into blocks and writes them to the new file; Finish puts it in the target's
// place. Whatever fails, the new file is removed and the target stays as it was.
class FileSink final : public LineSink {
 public:
  FileSink(const std::string& shown_path, const Target& target, FileOps& ops,
           std::size_t block_size, std::vector<std::string>* notes)
      : LineSink(Quoted(shown_path)),
        shown_path_(shown_path),
        target_(target),
        ops_(ops),
        block_size_(block_size),
        notes_(notes) {}
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  ~FileSink() override { Abandon(); }

  bool Open() {
    folder_ = FolderOf(target_.path);
    name_max_ = NameMax(folder_);
    int error = EOPNOTSUPP;
    if (ProcFdAvailable()) {
      // The file has no name while it is written: nobody can open it, and if the program dies
      // the file system takes it back.
      error = ops_.Open(folder_, O_WRONLY | O_TMPFILE | O_CLOEXEC, &fd_);
      nameless_ = error == 0;
    }
    if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
      // No nameless files here: a named one, private from its first instant.
      error = EEXIST;
      for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
        const std::string path = TemporaryPath(target_.path, name_max_);
        const BlockedSignals blocked;
        error = ops_.Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, &fd_);
        if (error == 0) {
          temp_path_ = path;
          cleanup_.Arm(temp_path_);
        }
      }
    }
    if (error != 0) {
      fd_ = -1;
      FailWithMessage(CreationFailure(error));
      return false;
    }
    buffer_.reserve(block_size_ + 256);
    return true;
  }

  // Writes what is left, and puts the complete file in the target's place.
  void Finish() {
    Flush();
    if (!failed()) {
      Complete();
    }
    Abandon();
  }

 private:
  std::string CreationFailure(int error) const {
    if (error == EACCES || error == EPERM) {
      return "cannot write " + target() + ": the folder " +
             (folder_ == "." ? std::string("'.' (the current folder)") : Quoted(folder_)) +
             " does not allow a new file in it (" + ErrorText(error) +
             "); the new file is written beside the old one and then takes its place, so "
             "choose a folder where you may create files, or get that permission for this one";
    }
    return "cannot create " + target() + ": " + ErrorText(error);
  }

  void Complete() {
    if (const int error = ops_.Sync(fd_); error != 0) {
      Fail(ErrorText(error));
      return;
    }
    unsigned mode = NewFileMode();
    if (target_.kind == TargetKind::kRegularFile) {
      // The replaced file's permissions, never its set-user-ID, set-group-ID or sticky bits.
      mode = target_.info.st_mode & 0777;
      if (!KeepOwner(&mode) || !KeepAttributes(&mode)) {
        return;
      }
      if (target_.info.st_nlink > 1) {
        const auto others = static_cast<std::uintmax_t>(target_.info.st_nlink - 1);
        Note(target() + " had " + std::to_string(others) +
             (others == 1 ? " other name (a hard link), which keeps"
                          : " other names (hard links), which keep") +
             " the old content: the new file takes this name only");
      }
    }
    if (const int error = ops_.SetMode(fd_, mode); error != 0) {
      Fail(ErrorText(error));
      return;
    }
    if (nameless_) {
      int error = EEXIST;
      for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
        const std::string path = TemporaryPath(target_.path, name_max_);
        const BlockedSignals blocked;
        error = ops_.Link(fd_, path);
        if (error == 0) {
          temp_path_ = path;
          cleanup_.Arm(temp_path_);
        }
      }
      if (error != 0) {
        Fail(ErrorText(error));
        return;
      }
    }
    const int close_error = ops_.Close(fd_);
    fd_ = -1;
    if (close_error != 0) {
      Fail(ErrorText(close_error));
      return;
    }
    if (const int error = ops_.Rename(temp_path_, target_.path); error != 0) {
      Fail(ErrorText(error));
      return;
    }
    cleanup_.Disarm();
    temp_path_.clear();
    if (const int error = ops_.SyncFolder(folder_); error != 0) {
      Fail("the new file is in its place, but its folder " + Quoted(folder_) +
           " could not be synced to the disk, so it may not survive a power cut: " +
           ErrorText(error));
    }
  }

  void Note(std::string note) {
    if (notes_ != nullptr) {
      notes_->push_back(std::move(note));
    }
  }

  // Gives the new file the replaced file's owner and group where the writer may (the owner only
  // root may give); where the group cannot be kept, its rights are dropped, for they were that
  // group's. False when the export has failed.
  bool KeepOwner(unsigned* mode) {
    struct stat own {};
    if (::fstat(fd_, &own) != 0) {
      Fail(ErrorText(errno));
      return false;
    }
    if (own.st_uid != target_.info.st_uid) {
      const int error = ops_.SetOwner(fd_, target_.info.st_uid, target_.info.st_gid);
      if (error == 0) {
        return true;
      }
      if (error != EPERM) {
        Fail(ErrorText(error));
        return false;
      }
      Note(target() + " belonged to user " + std::to_string(target_.info.st_uid) +
           "; the new file is yours, for only the superuser may give a file to another user");
    }
    if (own.st_gid != target_.info.st_gid) {
      const int error = ops_.SetGroup(fd_, target_.info.st_gid);
      if (error == EPERM) {
        *mode &= ~0070U;  // the group's rights were for that group, not for ours
      } else if (error != 0) {
        Fail(ErrorText(error));
        return false;
      }
    }
    return true;
  }

  // Gives the new file the extended attributes of the replaced one, its access list (ACL)
  // first of all. Where the access list cannot be kept (or not even read), the new file is left
  // to its owner alone, so that nobody it shut out may read it; either is told. False when the
  // export has failed.
  bool KeepAttributes(unsigned* mode) {
    constexpr std::string_view kAccessList = "system.posix_acl_access";
    const std::string& path = target_.path;
    std::string names;
    int error = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
      const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
      if (size < 0) {
        error = errno;
        break;
      }
      names.resize(static_cast<std::size_t>(size));
      const ssize_t listed = size == 0 ? 0 : ::listxattr(path.c_str(), names.data(), names.size());
      if (listed >= 0) {
        names.resize(static_cast<std::size_t>(listed));
        error = 0;
        break;
      }
      error = errno;  // ERANGE: the list grew meanwhile
    }
    if (error == ENOTSUP) {
      return true;  // a file system without extended attributes: there is nothing to keep
    }
    if (error != 0) {
      *mode &= 0700U;
      Note("the extended attributes of " + target() +
           " (its access list, if any) could not be read (" + ErrorText(error) +
           "): the new file is for its owner alone (mode " + OctalMode(*mode) + ")");
      return true;
    }
    bool access_list = false;
    for (std::size_t at = 0; at < names.size();) {
      const std::string name = names.c_str() + at;
      at += name.size() + 1;
      if (name.empty()) {
        continue;
      }
      const bool is_access_list = name == kAccessList;
      access_list = access_list || is_access_list;
      std::string value;
      int failure = ReadAttribute(path, name, &value);
      if (failure == 0) {
        failure = ops_.SetAttribute(fd_, name, value);
      }
      if (failure == 0) {
        continue;
      }
      if (is_access_list) {
        *mode &= 0700U;
        Note("the access list (ACL) of " + target() + " could not be kept (" + ErrorText(failure) +
             "): the new file is for its owner alone (mode " + OctalMode(*mode) + ")");
      } else {
        Note("the extended attribute " + Quoted(name) + " of " + target() +
             " could not be kept: " + ErrorText(failure));
      }
    }
    if (!access_list) {
      // The folder's default access list may have given the new file one that the old did not
      // have.
      ::fremovexattr(fd_, std::string(kAccessList).c_str());
    }
    return true;
  }

  static int ReadAttribute(const std::string& path, const std::string& name, std::string* value) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
      if (size < 0) {
        return errno;
      }
      value->resize(static_cast<std::size_t>(size));
      const ssize_t read =
          size == 0 ? 0 : ::getxattr(path.c_str(), name.c_str(), value->data(), value->size());
      if (read >= 0) {
        value->resize(static_cast<std::size_t>(read));
        return 0;
      }
      if (errno != ERANGE) {
        return errno;
      }
    }
    return ERANGE;
  }

  static std::string OctalMode(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777U);
    return text;
  }

  void Put(std::string_view line) override {
    if (block_size_ == 0) {
      WriteOut(line);
      return;
    }
    buffer_.append(line);
    if (buffer_.size() >= block_size_) {
      Flush();
    }
  }

  void Flush() {
    if (!buffer_.empty() && !failed()) {
      WriteOut(buffer_);
    }
    buffer_.clear();
  }

  void WriteOut(std::string_view bytes) {
    Status status;
    WriteAll(ops_, fd_, bytes, target(), &status);
    if (!status) {
      FailWithMessage(status.message);
    }
  }

  // Closes what is open and removes the new file, when it is still there.
  void Abandon() {
    if (fd_ >= 0) {
      ops_.Close(fd_);
      fd_ = -1;
    }
    if (!temp_path_.empty()) {
      const int error = ops_.Remove(temp_path_);
      cleanup_.Disarm();
      if (error != 0) {
        AddToFailure("the temporary file " + Quoted(temp_path_) +
                     " could not be removed: " + ErrorText(error));
      }
      temp_path_.clear();
    }
  }

  std::string shown_path_;  // the target as the caller named it
  const Target& target_;
  FileOps& ops_;
  std::size_t block_size_;
  std::string folder_;
  std::size_t name_max_ = NAME_MAX;
  SignalCleanup cleanup_;
  bool nameless_ = false;
  std::string temp_path_;  // the new file's name while it has one and is not in the target's place
  int fd_ = -1;
  std::string buffer_;
  std::vector<std::string>* notes_;
};

Status WriteFileSafelyOrThrow(const std::string& path, const WriteOptions& options,
                              const std::function<void(LineSink&)>& write) {
  FileOps system_ops;
  FileOps& ops = options.file_ops != nullptr ? *options.file_ops : system_ops;
  Target target;
  if (Status status = ExamineTarget(path, options.inputs, &target); !status) {
    return status;
  }
  if (target.kind == TargetKind::kOther || target.kind == TargetKind::kDescriptor) {
    // It cannot be replaced, so nothing goes there until the whole output is there.
    HeldSink held(Quoted(path));
    held.set_converter(options.converter);
    write(held);
    if (held.failed()) {
      return held.status();
    }
    return WriteInto(target, path, held, ops);
  }
  FileSink sink(path, target, ops, options.block_size, options.notes);
  sink.set_converter(options.converter);
  if (sink.Open()) {
    write(sink);
    sink.Finish();
  }
  return sink.status();
}

}  // namespace

Status WriteFileSafely(const std::string& path, const WriteOptions& options,
                       const std::function<void(LineSink&)>& write) {
  // An exception (the memory running out while the lines are made) fails the write like any
  // other failure: the new file is removed as the sink goes, and the target stays as it was.
  return StatusOf(
      [&] { return WriteFileSafelyOrThrow(path, options, write); },
      [&](std::string_view why) {
        return Status::Failure("cannot write " + Quoted(path) + ": " + std::string(why));
      });
}

}  // namespace pellucor
