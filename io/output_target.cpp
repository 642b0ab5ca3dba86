// The rules that refuse an output target, and where a path leads (see output_target.h).

#include "io/output_target.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "base/quoted.h"

namespace pellucor {

namespace {

std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

// --- Where a path leads ------------------------------------------------------------------------

// The entry a path ends at, link by link, its folder's links resolved.
struct Destination {
  std::optional<int> descriptor;  // the descriptor of this process that it names, if any
  std::string folder;             // the folder that holds the entry, without links
  std::string name;               // the entry's name there
  std::string Path() const { return folder == "/" ? "/" + name : folder + "/" + name; }
};

// The descriptor that folder/name is when folder is this process's own list of descriptors
// (/proc/PID/fd, or /proc/PID/task/TID/fd of one of its threads, as /proc/self/fd,
// /proc/thread-self/fd and /dev/fd lead there).
std::optional<int> OwnDescriptorEntry(std::string_view folder, std::string_view name) {
  if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != name.npos) {
    return std::nullopt;
  }
  const std::string own = "/proc/" + std::to_string(::getpid());
  if (!folder.starts_with(own + "/")) {
    return std::nullopt;
  }
  std::string_view rest = folder.substr(own.size());
  if (rest.starts_with("/task/")) {
    rest.remove_prefix(6);
    const std::size_t slash = rest.find('/');
    if (slash == 0 || slash == rest.npos ||
        rest.substr(0, slash).find_first_not_of("0123456789") != rest.npos) {
      return std::nullopt;
    }
    rest.remove_prefix(slash);
  }
  if (rest != "/fd") {
    return std::nullopt;
  }
  int number = 0;
  for (const char digit : name) {
    number = number * 10 + (digit - '0');
  }
  return number;
}

// Follows path to the entry it leads to, by what each link leads to and not by how it is spelt
// ("//dev/./stdout", a link to /proc/thread-self/fd/1, ...).
Destination Follow(const std::string& path) {
  constexpr int kMaxLinks = 40;  // as the kernel follows at most
  Destination destination;
  std::string current = path;
  for (int link = 0; link <= kMaxLinks; ++link) {
    destination.name = NameOf(current);
    destination.folder = FolderOf(current);
    const std::unique_ptr<char, decltype(&std::free)> folder(
        ::realpath(destination.folder.c_str(), nullptr), &std::free);
    if (folder == nullptr) {
      return destination;
    }
    destination.folder = folder.get();
    if (destination.name.empty() || destination.name == "." || destination.name == "..") {
      return destination;
    }
    destination.descriptor = OwnDescriptorEntry(destination.folder, destination.name);
    if (destination.descriptor) {
      return destination;
    }
    struct stat entry {};
    if (::lstat(destination.Path().c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
      return destination;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t size = ::readlink(destination.Path().c_str(), target.data(), target.size());
    if (size <= 0) {
      return destination;
    }
    target.resize(static_cast<std::size_t>(size));
    current = target.front() == '/' ? target : destination.folder + "/" + target;
  }
  return destination;
}

// Whether an entry in that folder (without links) is one of /dev, which is never replaced nor
// created: devices and the names of descriptors live there. /dev/shm is a folder for files.
bool InDev(std::string_view folder) {
  const bool under_dev = folder == "/dev" || folder.starts_with("/dev/");
  const bool shm = folder == "/dev/shm" || folder.starts_with("/dev/shm/");
  return under_dev && !shm;
}

std::optional<int> FollowedDescriptor(const std::string& path) {
  return Follow(path).descriptor;
}

// shown: the target as messages name it.
Status RefuseInputs(const struct stat& target, std::string_view shown,
                    const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    struct stat input_info {};
    if (::stat(input.c_str(), &input_info) == 0 && SameFile(target, input_info)) {
      return Status::Failure("cannot write " + std::string(shown) + ": it is the input " +
                             Quoted(input) + ", which would be lost; choose another output file");
    }
  }
  return Status::Success();
}

// The kernel's rule for shared sticky folders (such as /tmp): a name there that another user
// owns, and not the folder's owner, is that user's to use. Opening a FIFO or a file, or following
// a link, that such a user planted would hand our output to them.
Status RefuseOtherUsersEntry(const std::string& path, const struct stat& entry,
                             std::string_view shown) {
  const std::string folder = FolderOf(path);
  struct stat folder_info {};
  if (::stat(folder.c_str(), &folder_info) != 0) {
    return Status::Success();
  }
  const bool shared =
      (folder_info.st_mode & S_ISVTX) != 0 && (folder_info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (shared && entry.st_uid != ::geteuid() && entry.st_uid != folder_info.st_uid) {
    return Status::Failure("cannot write " + Quoted(shown) +
                           ": it belongs to another user, in the shared folder " + Quoted(folder) +
                           "; choose another name");
  }
  return Status::Success();
}

}  // namespace

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

Status ExamineTarget(const std::string& path, const std::vector<std::string>& inputs,
                     Target* target) {
  target->path = path;
  const Destination destination = Follow(path);
  std::optional<int> descriptor = NamedDescriptor(path);
  if (!descriptor) {
    descriptor = destination.descriptor;
  }
  if (descriptor) {
    target->kind = TargetKind::kDescriptor;
    target->descriptor = *descriptor;
    if (::fstat(*descriptor, &target->info) != 0) {
      const int error = errno;
      return Status::Failure("cannot write " + Quoted(path) + ": " + ErrorText(error));
    }
    return RefuseInputs(target->info, Quoted(path), inputs);
  }
  if (InDev(destination.folder)) {
    // A device there is written into; nothing there is replaced or created.
    struct stat device {};
    if (::lstat(destination.Path().c_str(), &device) == 0 && !S_ISREG(device.st_mode) &&
        !S_ISDIR(device.st_mode) && !S_ISLNK(device.st_mode)) {
      target->kind = TargetKind::kOther;
      target->path = destination.Path();
      target->info = device;
      return RefuseInputs(device, Quoted(path), inputs);
    }
    return Status::Failure("cannot write " + Quoted(path) + ": it leads to " +
                           Quoted(destination.Path()) +
                           ", an entry of /dev, which is never replaced or created");
  }
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    if (const int error = errno; error != ENOENT) {
      return Status::Failure("cannot create " + Quoted(path) + ": " + ErrorText(error));
    }
    target->kind = TargetKind::kNewFile;
    return Status::Success();
  }
  if (Status status = RefuseOtherUsersEntry(path, entry, path); !status) {
    return status;
  }
  if (S_ISLNK(entry.st_mode)) {
    // A link to a file: the file is replaced and the link kept. A link that leads nowhere is
    // replaced itself.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (resolved == nullptr) {
      target->kind = TargetKind::kNewFile;
      return Status::Success();
    }
    target->path = resolved.get();
    if (::lstat(target->path.c_str(), &entry) != 0) {
      target->kind = TargetKind::kNewFile;
      return Status::Success();
    }
    if (Status status = RefuseOtherUsersEntry(target->path, entry, path); !status) {
      return status;
    }
  }
  target->info = entry;
  if (S_ISDIR(entry.st_mode)) {
    return Status::Failure("cannot write " + Quoted(path) + ": " + ErrorText(EISDIR));
  }
  if (Status status = RefuseInputs(entry, Quoted(path), inputs); !status) {
    return status;
  }
  if (!S_ISREG(entry.st_mode)) {
    target->kind = TargetKind::kOther;
    return Status::Success();
  }
  target->kind = TargetKind::kRegularFile;
  // Replacing a file takes no permission on the file itself; it is refused where writing into
  // it would be, and where nobody may write it at all, as rm asks before removing such a file.
  const bool writable = ::faccessat(AT_FDCWD, target->path.c_str(), W_OK, AT_EACCESS) == 0 ||
                        (errno != EACCES && errno != EPERM);
  if (!writable || (entry.st_mode & 0222) == 0) {
    return Status::Failure(Quoted(path) + " is read-only");
  }
  return Status::Success();
}

bool WouldReplaceFile(const std::string& path, const std::vector<std::string>& inputs) {
  Target target;
  return ExamineTarget(path, inputs, &target).ok && target.kind == TargetKind::kRegularFile;
}

std::optional<int> NamedDescriptor(std::string_view path) {
  if (path == "/dev/stdin") {
    return 0;
  }
  if (path == "/dev/stdout") {
    return 1;
  }
  if (path == "/dev/stderr") {
    return 2;
  }
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.substr(0, prefix.size()) != prefix) {
      continue;
    }
    const std::string_view digits = path.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return std::nullopt;
    }
    int number = 0;
    for (const char digit : digits) {
      number = number * 10 + (digit - '0');
    }
    return number;
  }
  return std::nullopt;
}

std::optional<int> DescriptorOf(const std::string& path) {
  if (const std::optional<int> named = NamedDescriptor(path)) {
    return named;
  }
  return FollowedDescriptor(path);
}

Status CheckOutputIsNoInput(int fd, std::string_view shown,
                            const std::vector<std::string>& inputs) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return Status::Success();  // writing says what is wrong with it
  }
  return RefuseInputs(info, shown, inputs);
}

namespace {

// What an output leads to: the file it is, or the entry it will be made as.
struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string entry;  // folder (without links) and name, when it does not exist yet
  friend bool operator==(const Identity&, const Identity&) = default;
};

Identity IdentityOf(const RunOutput& output) {
  Identity identity;
  struct stat info {};
  const std::optional<int> descriptor =
      output.descriptor >= 0 ? std::optional<int>(output.descriptor) : DescriptorOf(output.path);
  if (descriptor ? ::fstat(*descriptor, &info) == 0 : ::stat(output.path.c_str(), &info) == 0) {
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
  }
  // A link that leads nowhere is replaced itself; any other name is made where it leads.
  struct stat link {};
  if (::lstat(output.path.c_str(), &link) == 0) {
    identity.entry = Follow(FolderOf(output.path) + "/.").folder + "/" + NameOf(output.path);
  } else {
    identity.entry = Follow(output.path).Path();
  }
  return identity;
}

}  // namespace

Status CheckOutputsApart(const std::vector<RunOutput>& outputs,
                         const std::vector<std::string>& inputs) {
  std::vector<Identity> identities;
  for (const RunOutput& output : outputs) {
    const std::string shown = output.path == "-" ? "standard output" : Quoted(output.path);
    const Identity identity = IdentityOf(output);
    for (std::size_t earlier = 0; earlier < identities.size(); ++earlier) {
      if (identities[earlier] == identity) {
        const RunOutput& other = outputs[earlier];
        return Status::Failure(
            "cannot write " + shown + ": it is " + other.what + " " +
            (other.path == "-" ? std::string("(standard output)") : Quoted(other.path)) +
            " of this run, which would be lost; choose another output file");
      }
    }
    if (identity.exists) {
      struct stat info {};
      info.st_dev = identity.device;
      info.st_ino = identity.inode;
      if (Status status = RefuseInputs(info, shown, inputs); !status) {
        return status;
      }
    }
    identities.push_back(identity);
  }
  return Status::Success();
}

}  // namespace pellucor
