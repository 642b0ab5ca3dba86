// Encoding: converts the records' 8-bit texts from the code page MYM wrote them in (CP850,
// CP437, CP1252, ... as iconv names them) to UTF-8 while a QIF file is written.
//
// The readers keep texts as bytes; a converter given to the writer (WriteOptions, or
// LineSink::set_converter) turns each text into UTF-8 as it is written. A byte that the code page
// does not define fails the export with a message that names it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "io/line_sink.h"

namespace pellucor {

class CodePageToUtf8 final : public TextConverter {
 public:
  // The converter for code_page, or null with the reason in *status when iconv does not know it.
  static std::unique_ptr<CodePageToUtf8> Open(const std::string& code_page, Status* status);

  ~CodePageToUtf8() override;
  CodePageToUtf8(const CodePageToUtf8&) = delete;
  CodePageToUtf8& operator=(const CodePageToUtf8&) = delete;

  bool Append(std::string_view text, std::string* out, std::string* why) const override;

 private:
  CodePageToUtf8(void* handle, std::string code_page)
      : handle_(handle), code_page_(std::move(code_page)) {}

  void* handle_;  // the iconv descriptor
  std::string code_page_;
};

}  // namespace pellucor
