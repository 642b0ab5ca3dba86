// Reading a whole export into memory: OpenMYMFile, OpenMYMTransFile and their Close operations.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "base/quoted.h"
#include "mym/internal.h"
#include "mym/mym.h"

namespace pellucor {
namespace {

// The text of the account list and of the register while they are loaded, from their Open to
// their Close. One of each at a time.
char* pszData = nullptr;
char* pszTransData = nullptr;

// Size of the first block for a file whose size is not known in advance (a pipe, a device).
constexpr std::size_t kFirstChunk = std::size_t{64} * 1024;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

Status CannotRead(const char* path, int error) {
  std::string message = "cannot read ";
  message.append(QuotedPath(path)).append(": ").append(std::generic_category().message(error));
  return Status::Failure(std::move(message));
}

// Reads into buffer[0, capacity) until it is full or the file ends. Returns the bytes read, or -1
// with errno set.
ssize_t ReadUpTo(int fd, char* buffer, std::size_t capacity) {
  std::size_t filled = 0;
  while (filled < capacity) {
    const ssize_t got = ::read(fd, buffer + filled, capacity - filled);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return -1;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(filled);
}

// Reads a file of unknown size to its end, doubling the block as it fills. Null with *error set
// when a read fails.
BlockPtr<char> ReadToEnd(int fd, std::size_t* size, int* error) {
  std::size_t capacity = kFirstChunk;
  BlockPtr<char> buffer(AllocArray<char>(capacity + 1));
  std::size_t filled = 0;
  while (true) {
    const ssize_t got = ReadUpTo(fd, buffer.get() + filled, capacity - filled);
    if (got < 0) {
      *error = errno;
      return nullptr;
    }
    filled += static_cast<std::size_t>(got);
    if (filled < capacity) {
      break;
    }
    BlockPtr<char> grown(AllocArray<char>(2 * capacity + 1));
    std::memcpy(grown.get(), buffer.get(), filled);
    buffer = std::move(grown);
    capacity *= 2;
  }
  *size = filled;
  return buffer;
}

char* ReadOrFail(const char* path, Status* status) {
  if (path == nullptr) {
    *status = Status::Failure("cannot read: no file name given");
    return nullptr;
  }
  int fd = -1;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *status = CannotRead(path, errno);
    return nullptr;
  }
  const FileDescriptor file(fd);

  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    *status = CannotRead(path, errno);
    return nullptr;
  }
  if (S_ISDIR(info.st_mode)) {
    *status = CannotRead(path, EISDIR);
    return nullptr;
  }

  BlockPtr<char> buffer;
  std::size_t size = 0;
  if (S_ISREG(info.st_mode)) {
    // One read of the size the file has now; a file that shrinks meanwhile gives what it holds.
    const auto expected = static_cast<std::size_t>(info.st_size);
    if (expected == 0) {
      return nullptr;
    }
    buffer.reset(AllocArray<char>(expected + 1));
    const ssize_t got = ReadUpTo(file.get(), buffer.get(), expected);
    if (got < 0) {
      *status = CannotRead(path, errno);
      return nullptr;
    }
    size = static_cast<std::size_t>(got);
  } else {
    int error = 0;
    buffer = ReadToEnd(file.get(), &size, &error);
    if (buffer == nullptr) {
      *status = CannotRead(path, error);
      return nullptr;
    }
  }
  if (size == 0) {
    return nullptr;
  }
  buffer.get()[size] = '\0';
  return buffer.release();
}

}  // namespace

std::string QuotedPath(const char* path) {
  return Quoted(path == nullptr ? "" : path);
}

char* ReadWholeFile(const char* path, Status* status) {
  Status outcome;
  char* text = nullptr;
  try {
    text = ReadOrFail(path, &outcome);
  } catch (const std::bad_alloc&) {
    outcome = Status::Failure("not enough memory to read " + QuotedPath(path));
  }
  SetStatus(status, std::move(outcome));
  return text;
}

}  // namespace pellucor

char* OpenMYMFile(const char* pszFileName, pellucor::Status* status) {
  pellucor::pszData = pellucor::ReadWholeFile(pszFileName, status);
  return pellucor::pszData;
}

std::int32_t CloseMYMFile(char* text) {
  if (text == pellucor::pszData) {
    pellucor::pszData = nullptr;
  }
  pellucor::FreeBlock(text);
  return 0;
}

char* OpenMYMTransFile(const char* pszFileName, pellucor::Status* status) {
  pellucor::pszTransData = pellucor::ReadWholeFile(pszFileName, status);
  return pellucor::pszTransData;
}

std::int32_t CloseMYMTransFile(char* text) {
  if (text == pellucor::pszTransData) {
    pellucor::pszTransData = nullptr;
  }
  pellucor::FreeBlock(text);
  return 0;
}
