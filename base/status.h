// Status: how every reader and writer of Pellucor reports its outcome.
//
// A Status is either ok, or a failure carrying a one-line message meant for the user ("cannot read
// accounts.csv: No such file or directory"). Readers and the writer never show anything themselves;
// the desktop program puts the message in a box, the command line prints it to stderr.
#pragma once

#include <string>
#include <utility>

namespace pellucor {

struct Status {
  bool ok = true;
  std::string message;  // empty when ok

  static Status Success() { return {}; }
  static Status Failure(std::string why) { return {false, std::move(why)}; }

  explicit operator bool() const { return ok; }
};

}  // namespace pellucor
