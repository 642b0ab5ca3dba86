// Line sinks: where a writer's output lines go, and how record texts are converted on the way.
//
// A writer hands every line whole, line end included, to a LineSink. The first failure sticks:
// later lines are dropped, and status() says what failed. A StringSink keeps the lines in memory;
// io/safe_file.h puts them in a file without ever leaving half of one. Knows nothing of any
// particular output format.
#pragma once

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "base/status.h"

namespace pellucor {

// Converts record texts into the character set of the output as they are written (for instance
// from code page 850 to UTF-8). Without one, texts are written byte for byte.
class TextConverter {
 public:
  virtual ~TextConverter() = default;
  // Appends text, converted, to *out. When text holds something that cannot be converted,
  // returns false with the reason in *why ("byte 0x81 is not a CP1252 character").
  virtual bool Append(std::string_view text, std::string* out, std::string* why) const = 0;
};

class LineSink {
 public:
  // target names the output in messages ("cannot write <target>: ..."): a quoted path, or words
  // such as "standard output".
  explicit LineSink(std::string target) : target_(std::move(target)) {}
  virtual ~LineSink() = default;
  LineSink(const LineSink&) = delete;
  LineSink& operator=(const LineSink&) = delete;

  void WriteLine(std::string_view line) {
    if (status_.ok) {
      Put(line);
    }
  }

  // Records that the output cannot be completed, as "cannot write <target>: <reason>", unless a
  // failure is recorded already.
  void Fail(std::string_view reason) {
    FailWithMessage("cannot write " + target_ + ": " + std::string(reason));
  }
  // The same with a message of its own.
  void FailWithMessage(std::string message) {
    if (status_.ok) {
      status_ = Status::Failure(std::move(message));
    }
  }

  bool failed() const { return !status_.ok; }
  const Status& status() const { return status_; }
  const std::string& target() const { return target_; }

  // The converter for record texts; null (the default) writes them byte for byte.
  void set_converter(const TextConverter* converter) { converter_ = converter; }
  const TextConverter* converter() const { return converter_; }

 protected:
  // Takes one line; calls Fail when it cannot.
  virtual void Put(std::string_view line) = 0;
  // Adds a note to the message of a recorded failure ("; ...").
  void AddToFailure(std::string_view note) {
    if (!status_.ok) {
      status_.message += "; ";
      status_.message += note;
    }
  }

 private:
  std::string target_;
  Status status_;
  const TextConverter* converter_ = nullptr;
};

// Keeps the lines in memory, for a caller that puts them elsewhere only once all went well (the
// command line holds its standard output in one). Running out of memory is a failure like any
// other.
class StringSink final : public LineSink {
 public:
  explicit StringSink(std::string target = "the output") : LineSink(std::move(target)) {}
  const std::string& text() const { return text_; }

 private:
  void Put(std::string_view line) override {
    try {
      text_.append(line);
    } catch (const std::bad_alloc&) {
      Fail("not enough memory to hold the output");
    }
  }
  std::string text_;
};

}  // namespace pellucor
