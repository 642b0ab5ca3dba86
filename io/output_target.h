// Output targets: what a path given for an output leads to, and the rules that refuse it before
// anything is written. Both fronts ask these rules: the writer (io/safe_file.h) before it writes,
// the window before it asks whether a file may be replaced.
//
// A target is refused when it is one of the inputs of the run (by any name, link or hard link),
// read-only, a directory, or a name in a shared sticky folder (such as /tmp) that another user
// owns. A target that is not a regular file (a FIFO, a device, /dev/stdout or /dev/fd/N) cannot be
// replaced, only written into. What a path is, is decided by what it leads to: any name of a
// descriptor of this process is that descriptor, and an entry of /dev is never replaced nor
// created.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace pellucor {

// The descriptor that path names when it is one of the names of an open descriptor:
// /dev/stdout (1), /dev/stderr (2), /dev/stdin (0), /dev/fd/N and /proc/self/fd/N (N). Such a
// target is written into the descriptor the program already has, as standard output is, never
// opened anew.
std::optional<int> NamedDescriptor(std::string_view path);

// The descriptor of this process that path leads to, by its spelling (NamedDescriptor) or by what
// it leads to: "//dev/./stdout", /proc/thread-self/fd/1, or a link to one of them.
std::optional<int> DescriptorOf(const std::string& path);

// Refuses an output that goes to the open descriptor fd when that is one of the inputs, as
// WriteFileSafely does for a path. shown names the output in the message ("standard output").
Status CheckOutputIsNoInput(int fd, std::string_view shown, const std::vector<std::string>& inputs);

// One output of a run, for CheckOutputsApart.
struct RunOutput {
  std::string what;     // as messages name it: "the report", "the QIF file"
  std::string path;     // as given; "-" is shown as standard output
  int descriptor = -1;  // the open descriptor it is written into, if it is one
};

// Refuses, before anything is written, outputs that lead to the same file as each other or as
// one of the inputs: compared by what they lead to (device and inode, or the file an open
// descriptor is), whatever the names, links or mounts; two names of a file yet to be made are
// the same when they name one entry of one folder.
Status CheckOutputsApart(const std::vector<RunOutput>& outputs,
                         const std::vector<std::string>& inputs);

enum class TargetKind {
  kNewFile,      // nothing of that name: a new file is created
  kRegularFile,  // a regular file (reached through links or not): replaced
  kOther,        // a FIFO, a device or a socket: written into, once the output is complete
  kDescriptor,   // /dev/stdout, /dev/fd/N: written into the open descriptor, once complete
};

// What writing to a path would write.
struct Target {
  TargetKind kind = TargetKind::kNewFile;
  std::string path;     // the file written: the target itself, or the file its links lead to
  struct stat info {};  // of the file that is there (all kinds but kNewFile)
  int descriptor = -1;  // kDescriptor
};

// What the target at path is (into *target), and whether it may be written at all: the reason it
// is refused, if it is. inputs are the files the run has read. Nothing is written.
Status ExamineTarget(const std::string& path, const std::vector<std::string>& inputs,
                     Target* target);

// Whether writing to path would replace a file that is there, which is when a front asks before
// it writes: a regular file that the rules above do not refuse (a refused one gets the refusal
// instead of a question).
bool WouldReplaceFile(const std::string& path, const std::vector<std::string>& inputs);

// The folder part of a path ("." when it has none), and its last name.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// Whether a and b are of one file (device and inode).
bool SameFile(const struct stat& a, const struct stat& b);

}  // namespace pellucor
