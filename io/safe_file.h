// Safe file writing: a whole output written to a temporary file beside the target and renamed
// over it only once complete, so that a failed write leaves the target as it was and no half
// file behind. Every file operation goes through FileOps, so that tests can make any of them
// fail. Any output format uses it: it takes the lines from a function that writes into a
// LineSink.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "io/line_sink.h"

namespace pellucor {

// The file operations of a safe write, each one call. The defaults call the system. Each returns
// 0 or the errno value of the failure.
class FileOps {
 public:
  virtual ~FileOps() = default;
  // open(2) with flags (O_CREAT opens with mode 0666, less the umask); the descriptor in *fd.
  virtual int Open(const std::string& path, int flags, int* fd);
  // One write(2) of bytes; the number of bytes written in *written.
  virtual int Write(int fd, std::string_view bytes, std::size_t* written);
  // fchmod(2): gives the new file the permissions of the file it replaces.
  virtual int SetMode(int fd, unsigned mode);
  virtual int Close(int fd);
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int Remove(const std::string& path);
};

struct WriteOptions {
  FileOps* file_ops = nullptr;                    // null: the system's
  const TextConverter* converter = nullptr;       // null: record texts byte for byte
  std::size_t block_size = std::size_t{1} << 16;  // lines are gathered into writes of about this
                                                  // many bytes; 0 writes every line on its own
};

// Writes the file at path with the lines that write puts into the sink it is given. Ok when the
// file is complete in the target's place; otherwise the reason, and the target as it was.
Status WriteFileSafely(const std::string& path, const WriteOptions& options,
                       const std::function<void(LineSink&)>& write);

}  // namespace pellucor
