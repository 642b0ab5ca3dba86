// Safe file writing: the rules every output of Pellucor follows, whichever front asks for it.
//
// A file is never written in place. The whole output goes to a new file in the target's folder,
// which is private (mode 0600) from its first instant and has no name while it is written where
// the file system allows that (O_TMPFILE; otherwise it is named after the target, shortened when
// needed, with ".tmp-" and 8 letters added). Once complete it is synced to the disk, gets its
// final mode (the replaced file's permissions without set-id or sticky bits, or those new files
// get from the umask) and group (the replaced file's, where the user may set it), and takes the
// target's place by rename; the folder is then synced too. Whatever fails, the target stays as it
// was and the new file is removed; SIGINT, SIGTERM and SIGHUP remove it too before they end the
// program.
//
// The new file keeps more of the file it replaces: its owner where the writer may give it (the
// superuser), its extended attributes and above all its access list (ACL). Where the access list
// cannot be kept, the new file is for its owner alone (never more for the group or others than
// they had); that, an owner that could not be kept, and other names (hard links) of the old file,
// which keep the old content, are told in WriteOptions::notes.
//
// Before anything is written, the target is asked of the rules in io/output_target.h: one that is
// an input of the run, read-only, a directory or another user's name in a shared sticky folder is
// refused. A target that is not a regular file (a FIFO, a device, /dev/stdout or /dev/fd/N) cannot
// be replaced: the whole output is made first (held by io/held_output.h) and written there only
// when it is complete; opening it never waits for a reader. The temporary file is removed on a
// signal by io/signal_cleanup.h.
//
// Every file operation goes through FileOps, so that tests can make any of them fail.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "io/line_sink.h"
#include "io/output_target.h"  // the rules a target is refused by, for the callers of the writer

namespace pellucor {

// The file operations of a safe write, each one call. The defaults call the system. Each returns
// 0 or the errno value of the failure.
class FileOps {
 public:
  virtual ~FileOps() = default;
  // open(2) with flags; a file it creates (O_CREAT, O_TMPFILE) has mode 0600. The descriptor in
  // *fd.
  virtual int Open(const std::string& path, int flags, int* fd);
  // One write(2) of bytes; the number of bytes written in *written.
  virtual int Write(int fd, std::string_view bytes, std::size_t* written);
  // fdatasync(2): the new file's bytes reach the disk before it takes the target's place.
  virtual int Sync(int fd);
  // fchown(2) of the group alone: the new file keeps the group of the file it replaces.
  virtual int SetGroup(int fd, unsigned group);
  // fchown(2) of owner and group: the new file keeps the owner of the file it replaces, where
  // the writer may give it (the superuser).
  virtual int SetOwner(int fd, unsigned user, unsigned group);
  // fsetxattr(2): the new file keeps the extended attributes (the access list) of the one it
  // replaces.
  virtual int SetAttribute(int fd, const std::string& name, std::string_view value);
  // fchmod(2): the new file's final permissions.
  virtual int SetMode(int fd, unsigned mode);
  // Gives the nameless file open as fd (O_TMPFILE) the name path (linkat(2)).
  virtual int Link(int fd, const std::string& path);
  virtual int Close(int fd);
  virtual int Rename(const std::string& from, const std::string& to);
  // fsync(2) of a folder, so that a rename in it survives a power cut.
  virtual int SyncFolder(const std::string& folder);
  virtual int Remove(const std::string& path);
};

struct WriteOptions {
  FileOps* file_ops = nullptr;                    // null: the system's
  const TextConverter* converter = nullptr;       // null: record texts byte for byte
  std::size_t block_size = std::size_t{1} << 16;  // lines are gathered into writes of about this
                                                  // many bytes; 0 writes every line on its own
  std::vector<std::string> inputs =
      {};  // the files this run has read: the target may be none of them
  std::vector<std::string>* notes = nullptr;  // receives what the user should know of a write
                                              // that succeeded: what of the replaced file could
                                              // not be kept, its other names; one sentence each
};

// Writes the file at path with the lines that write puts into the sink it is given. Ok when the
// file is complete in the target's place; otherwise the reason, and the target as it was.
Status WriteFileSafely(const std::string& path, const WriteOptions& options,
                       const std::function<void(LineSink&)>& write);

}  // namespace pellucor
