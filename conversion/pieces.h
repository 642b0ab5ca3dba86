// A report handed on in pieces of about 64 KiB as it is made, so that a report as large as its
// files is never held whole. Used by the report writers of this folder only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pellucor {

class PieceOut {
 public:
  explicit PieceOut(const std::function<void(std::string_view)>& out) : out_(out) {}
  PieceOut(const PieceOut&) = delete;
  PieceOut& operator=(const PieceOut&) = delete;
  ~PieceOut() { Flush(); }

  // What is made and not yet handed on.
  std::string& text() { return text_; }
  // Adds text that may be cut anywhere (JSON): handed on once a piece's worth is held.
  PieceOut& operator+=(std::string_view piece) {
    text_ += piece;
    HandOnIfFull();
    return *this;
  }
  // Hands the text on once it holds a piece's worth; a writer whose pieces must end at a line
  // calls it where the text ends with one.
  void HandOnIfFull() {
    if (text_.size() >= kPiece) {
      Flush();
    }
  }
  void Flush() {
    if (!text_.empty()) {
      out_(text_);
      text_.clear();
    }
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 16;
  const std::function<void(std::string_view)>& out_;
  std::string text_;
};

}  // namespace pellucor
