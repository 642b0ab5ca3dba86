// HeldSink: a whole output held until it is complete, for a target that must receive nothing when
// the writing fails half-way (standard output, a FIFO, a device: they cannot be replaced).
//
// The first bytes stay in memory; once they pass a threshold (16 MiB unless given) the output
// goes on into an unnamed temporary file in the temporary folder ($TMPDIR, else /tmp), private to
// the user (mode 0600, O_TMPFILE or a name removed at once), so that a large output, a journal
// several times the size of its input, costs no memory of its own. Where no such file can be made
// or written, the output stays in memory as it would without one. The file vanishes with the sink
// or the program.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "io/line_sink.h"

namespace pellucor {

class HeldSink final : public LineSink {
 public:
  static constexpr std::size_t kInMemory = std::size_t{16} << 20;

  explicit HeldSink(std::string target, std::size_t in_memory = kInMemory)
      : LineSink(std::move(target)), in_memory_(in_memory) {}
  ~HeldSink() override;
  HeldSink(const HeldSink&) = delete;
  HeldSink& operator=(const HeldSink&) = delete;

  // The number of bytes held.
  std::size_t size() const { return spilled_ + memory_.size(); }
  // Whether part of the output went into the temporary file.
  bool spilled() const { return spilled_ != 0; }

  // Hands the held output, in order, in pieces of at most 1 MiB, to put, which returns false to
  // stop. False when put stopped, or with the reason in *why when the temporary file could not be
  // read back.
  bool Deliver(const std::function<bool(std::string_view)>& put, std::string* why) const;

 private:
  void Put(std::string_view line) override;
  // Moves the bytes held in memory to the temporary file, made when there is none; false when
  // that cannot be done (the output then stays in memory, what was moved read back first).
  bool Spill();
  // Gives up the temporary file: what it holds comes back into memory, before what is there.
  void Unspill();

  std::size_t in_memory_;
  std::string memory_;       // the output after what the file holds
  int fd_ = -1;              // the temporary file, once made
  std::size_t spilled_ = 0;  // the bytes in it
  bool no_file_ = false;     // none could be made or written: everything stays in memory
};

}  // namespace pellucor
