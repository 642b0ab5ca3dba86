/*
 * Gathers output lines in memory and moves them in batches to an unnamed temporary file, then
 * hands everything on in the order it came. The file holds the first spilled_ bytes and memory_
 * the rest, so each batch is written at offset spilled_ and delivery reads the file before memory.
 * When the file cannot be made or written, the sink falls back to memory for good.
 */
#include "io/held_output.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace pellucor {
namespace {

// An unnamed file in the temporary folder, read and written; -1 when none can be made.
int OpenUnnamedFile() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) {
    return -1;
  }
#ifdef O_TMPFILE
  // Not every file system supports O_TMPFILE, so a failure here falls through to a named file that
  // is unlinked at once.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    return fd;
  }
#endif
  std::string pattern = (folder / "pellucor-held-XXXXXX").string();
  const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (named >= 0) {
    ::unlink(pattern.c_str());
  }
  return named;
}

// Writes all of bytes at offset; false on a failure (no room on the disk).
bool WriteAt(int fd, std::string_view bytes, std::size_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // A short write continues with the remaining bytes, but a write of zero bytes counts as a
    // failure, or the loop might never end.
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::size_t>(written);
  }
  return true;
}

// Reads size bytes at offset into *out (appended); false, with the reason, when it cannot.
bool ReadAt(int fd, std::size_t offset, std::size_t size, std::string* out, std::string* why) {
  const std::size_t start = out->size();
  out->resize(start + size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got =
        ::pread(fd, out->data() + start + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      *why = got < 0 ? std::strerror(errno) : "the file holding it was cut short";
      out->resize(start);
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

constexpr std::size_t kPiece = std::size_t{1} << 20;

}  // namespace

HeldSink::~HeldSink() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void HeldSink::Put(std::string_view line) {
  try {
    memory_.append(line);
  } catch (const std::bad_alloc&) {
    Fail("not enough memory to hold the output");
    return;
  }
  if (memory_.size() >= in_memory_ && !no_file_) {
    Spill();
  }
}

bool HeldSink::Spill() {
  if (fd_ < 0) {
    fd_ = OpenUnnamedFile();
    if (fd_ < 0) {
      no_file_ = true;
      return false;
    }
  }
  // spilled_ advances only after the whole batch is written. After a partial write, memory_ still
  // has the full batch and Unspill reads just the first spilled_ bytes, so nothing is doubled.
  if (!WriteAt(fd_, memory_, spilled_)) {
    Unspill();
    return false;
  }
  spilled_ += memory_.size();
  memory_.clear();
  return true;
}

void HeldSink::Unspill() {
  // Set first, so that Put does not try to spill again although memory_ may now be far above the
  // threshold.
  no_file_ = true;
  std::string all;
  std::string why;
  try {
    all.reserve(spilled_ + memory_.size());
    if (!ReadAt(fd_, 0, spilled_, &all, &why)) {
      Fail("cannot read back the output held in a temporary file: " + why);
    }
    all.append(memory_);
    memory_ = std::move(all);
  } catch (const std::bad_alloc&) {
    Fail("not enough memory to hold the output");
  }
  ::close(fd_);
  fd_ = -1;
  spilled_ = 0;
}

bool HeldSink::Deliver(const std::function<bool(std::string_view)>& put, std::string* why) const {
  std::string piece;
  // ReadAt fills the whole piece or fails, so piece.size() is the exact step: 2.5 MiB in the file
  // goes out as 1, 1 and 0.5 MiB.
  for (std::size_t offset = 0; offset < spilled_; offset += piece.size()) {
    piece.clear();
    if (!ReadAt(fd_, offset, std::min(kPiece, spilled_ - offset), &piece, why)) {
      return false;
    }
    if (!put(piece)) {
      return false;
    }
  }
  for (std::size_t offset = 0; offset < memory_.size(); offset += kPiece) {
    if (!put(std::string_view(memory_).substr(offset, kPiece))) {
      return false;
    }
  }
  return true;
}

}  // namespace pellucor
