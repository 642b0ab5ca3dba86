// Reading a whole export into memory: OpenMYMFile, OpenMYMTransFile and their Close operations.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "base/place.h"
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

// Reads a file of unknown size to its end, doubling the block as it fills, but never more than
// kMaxExportBytes + 1 bytes: *size beyond kMaxExportBytes tells that the file is larger than that.
// Null with *error set when a read fails.
BlockPtr<char> ReadToEnd(int fd, std::size_t* size, int* error) {
  constexpr std::size_t kMost = kMaxExportBytes + 1;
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
    if (filled < capacity || filled == kMost) {
      break;
    }
    const std::size_t grown_capacity = 2 * capacity >= kMaxExportBytes ? kMost : 2 * capacity;
    BlockPtr<char> grown(AllocArray<char>(grown_capacity + 1));
    std::memcpy(grown.get(), buffer.get(), filled);
    buffer = std::move(grown);
    capacity = grown_capacity;
  }
  *size = filled;
  return buffer;
}

Status TooLarge(const char* path) {
  return Status::Failure("cannot read " + QuotedPath(path) + ": it is larger than " +
                         std::to_string(kMaxExportBytes >> 20) +
                         " MiB, far more than any MYM export (a register of 65535 transactions "
                         "is about 10 MB)");
}

// The Unicode form that a byte-order mark at the start of bytes announces; empty for none and for
// UTF-8, whose mark the readers pass over with the first header line.
std::string_view WideUnicodeForm(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (bytes.starts_with("\x00\x00\xFE\xFF"sv) || bytes.starts_with("\xFF\xFE\x00\x00"sv)) {
    return "UTF-32";
  }
  if (bytes.starts_with("\xFE\xFF"sv) || bytes.starts_with("\xFF\xFE"sv)) {
    return "UTF-16";
  }
  return {};
}

// A file of bytes that no export holds: wide Unicode text, or a NUL byte (which would end the
// text there and lose the rest). Ok for every other file.
Status CheckExportBytes(const char* path, char* bytes, std::size_t size) {
  const std::string_view form = WideUnicodeForm({bytes, size});
  if (!form.empty()) {
    return Status::Failure("cannot read " + QuotedPath(path) + ": it is " + std::string(form) +
                           " text; a MYM export is 8-bit text: two header lines, then one "
                           "account or transaction per line, its values separated by commas "
                           "(save the file again as 8-bit text)");
  }
  auto* const nul = static_cast<char*>(std::memchr(bytes, '\0', size));
  if (nul == nullptr) {
    return Status::Success();
  }
  TextLines lines(bytes, nul, LineEndOf(bytes, bytes + size), TextCut::kKept);
  TextLines::Line line{};
  std::size_t number = 0;
  while (lines.Next(&line)) {
    ++number;
  }
  return Status::Failure(AtPlace(path == nullptr ? "" : path, number,
                                 "cannot read: the line holds a NUL byte, which no MYM export "
                                 "holds (the file is damaged or is no export)"));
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
    if (expected > kMaxExportBytes) {
      *status = TooLarge(path);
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
    if (size > kMaxExportBytes) {
      *status = TooLarge(path);
      return nullptr;
    }
  }
  if (size == 0) {
    return nullptr;
  }
  *status = CheckExportBytes(path, buffer.get(), size);
  if (!*status) {
    return nullptr;
  }
  buffer.get()[size] = '\0';
  return buffer.release();
}

}  // namespace

std::string QuotedPath(const char* path) {
  return Quoted(path == nullptr ? "" : path);
}

TextName::TextName(const ParseOptions& options, std::string_view what)
    : file_(options.file.empty() ? what : options.file),
      quoted_path_(options.file.empty() ? std::string() : Quoted(options.file)) {}

char* ReadWholeFile(const char* path, Status* status) {
  Status outcome;
  char* const text = ReportingMemoryFailure(QuotedPath(path), &outcome,
                                            [&] { return ReadOrFail(path, &outcome); });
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
