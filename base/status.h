// Status: how every reader and writer of Pellucor reports its outcome.
//
// A Status is either ok, or a failure carrying a one-line message meant for the user ("cannot read
// accounts.csv: No such file or directory"). Readers and the writer never show anything themselves;
// the desktop program puts the message in a box, the command line prints it to stderr.
#pragma once

#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace pellucor {

struct Status {
  bool ok = true;
  std::string message;  // empty when ok

  static Status Success() { return {}; }
  static Status Failure(std::string why) { return {false, std::move(why)}; }

  explicit operator bool() const { return ok; }
};

// Runs work, which returns a Status, so that no exception leaves it: the memory running out, or
// any other exception, becomes the failure that failed makes of a reason ("out of memory", or the
// exception's own text). How the core keeps an exception from reaching either front.
template <typename Work, typename Failed>
Status StatusOf(Work&& work, Failed&& failed) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return failed(std::string_view("out of memory"));
  } catch (const std::exception& error) {
    return failed(std::string_view(error.what()));
  } catch (...) {
    return failed(std::string_view("unexpected failure"));
  }
}

}  // namespace pellucor
