// The output written to a temporary file beside the target and renamed over it once complete,
// through FileOps so that every file operation can be made to fail in tests.

#include "io/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace pellucor {

int FileOps::Open(const std::string& path, int flags, int* fd) {
  const int opened = ::open(path.c_str(), flags, 0666);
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

int FileOps::SetMode(int fd, unsigned mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int FileOps::Close(int fd) {
  return ::close(fd) == 0 ? 0 : errno;
}

int FileOps::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int FileOps::Remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

namespace {

constexpr int kNameAttempts = 100;

std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

// Where the bytes of an export go.
struct Destination {
  std::string path;     // the file that is replaced
  bool direct = false;  // a device or a pipe: written in place, since it cannot be replaced
  std::optional<unsigned> mode;  // the permissions of the file that is replaced, kept for the new
};

Destination FindDestination(const std::string& target) {
  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return {target, true, std::nullopt};
  }
  Destination destination{target, false, std::nullopt};
  if (exists && S_ISREG(info.st_mode)) {
    destination.mode = info.st_mode & 07777;
  }
  // A symbolic link to a file: the file is replaced and the link kept.
  struct stat link_info {};
  if (::lstat(target.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(target.c_str(), nullptr),
                                                               &std::free);
    if (resolved != nullptr) {
      destination.path = resolved.get();
    }
  }
  return destination;
}

// A name for the temporary file beside path that is unlikely to be taken; creation with O_EXCL
// makes sure it is not.
std::string TemporaryName(const std::string& path) {
  static std::uint64_t counter = 0;
  std::uint64_t mix =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter;
  // splitmix64, to spread the bits over the name.
  mix += 0x9e3779b97f4a7c15;
  mix = (mix ^ (mix >> 30)) * 0xbf58476d1ce4e5b9;
  mix = (mix ^ (mix >> 27)) * 0x94d049bb133111eb;
  mix ^= mix >> 31;
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = path + ".tmp-";
  for (int i = 0; i < 8; ++i) {
    name += kLetters[mix % kLetters.size()];
    mix /= kLetters.size();
  }
  return name;
}

// Gathers the lines into blocks and writes them to a temporary file; Finish renames it over the
// target. Whatever fails, the temporary file is removed and the target stays as it was.
class FileSink final : public LineSink {
 public:
  FileSink(const std::string& path, FileOps& ops, std::size_t block_size)
      : LineSink("'" + path + "'"), path_(path), ops_(ops), block_size_(block_size) {}
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  ~FileSink() override { Abandon(); }

  bool Open() {
    destination_ = FindDestination(path_);
    if (destination_.direct) {
      const int error =
          ops_.Open(destination_.path, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY, &fd_);
      if (error != 0) {
        fd_ = -1;
        FailWithMessage("cannot open " + target() + ": " + ErrorText(error));
      }
      return error == 0;
    }
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
      temp_path_ = TemporaryName(destination_.path);
      error = ops_.Open(temp_path_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, &fd_);
    }
    if (error != 0) {
      fd_ = -1;
      temp_path_.clear();
      FailWithMessage("cannot create " + target() + ": " + ErrorText(error));
      return false;
    }
    if (destination_.mode) {
      if (const int mode_error = ops_.SetMode(fd_, *destination_.mode); mode_error != 0) {
        Fail(ErrorText(mode_error));
        return false;
      }
    }
    buffer_.reserve(block_size_ + 256);
    return true;
  }

  // Writes what is left, closes the file and puts it in the target's place.
  void Finish() {
    Flush();
    if (!failed()) {
      const int error = ops_.Close(fd_);
      fd_ = -1;
      if (error != 0) {
        Fail(ErrorText(error));
      }
    }
    if (!failed() && !temp_path_.empty()) {
      const int error = ops_.Rename(temp_path_, destination_.path);
      if (error != 0) {
        Fail(ErrorText(error));
      } else {
        temp_path_.clear();
      }
    }
    Abandon();
  }

 private:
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
    std::size_t written = 0;
    const int error = ops_.Write(fd_, bytes, &written);
    if (error != 0) {
      Fail(ErrorText(error));
    } else if (written != bytes.size()) {
      Fail("only " + std::to_string(written) + " of " + std::to_string(bytes.size()) +
           " bytes were written");
    }
  }

  // Closes what is open and removes the temporary file, when it is still there.
  void Abandon() {
    if (fd_ >= 0) {
      ops_.Close(fd_);
      fd_ = -1;
    }
    if (!temp_path_.empty()) {
      const int error = ops_.Remove(temp_path_);
      if (error != 0) {
        AddToFailure("the temporary file '" + temp_path_ +
                     "' could not be removed: " + ErrorText(error));
      }
      temp_path_.clear();
    }
  }

  std::string path_;
  FileOps& ops_;
  std::size_t block_size_;
  Destination destination_;
  std::string temp_path_;  // empty once renamed or removed, and for a direct destination
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace

Status WriteFileSafely(const std::string& path, const WriteOptions& options,
                       const std::function<void(LineSink&)>& write) {
  FileOps system_ops;
  FileSink sink(path, options.file_ops != nullptr ? *options.file_ops : system_ops,
                options.block_size);
  sink.set_converter(options.converter);
  if (sink.Open()) {
    write(sink);
    sink.Finish();
  }
  return sink.status();
}

}  // namespace pellucor
