// The journal's texts, shared by the plan and the writers: record fields read within their
// bounds, converted to UTF-8 on one line, and the failure that names the record a text or figure
// of cannot be held.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "io/encoding.h"
#include "journal/plan.h"

namespace pellucor::journal {

// A record field as text: up to its NUL, never past the field. (Fields are short: a loop here
// costs less than a call of strlen.)
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  std::size_t length = 0;
  while (length < N && field[length] != '\0') {
    ++length;
  }
  return {field, length};
}

// Record texts in UTF-8, on one line: through the converter given, or kept when UTF-8 already
// and otherwise read as code page 850. Every control character (C0, DEL and the C1 controls
// U+0080-U+009F, which a terminal showing the journal or the report may act on) becomes a blank.
class Texts {
 public:
  explicit Texts(const TextConverter* converter) : converter_(converter) {}

  // False, with the reason in *why, when the text cannot be converted.
  bool ToUtf8(std::string_view bytes, std::string* out, std::string* why) {
    if (converter_ == nullptr && IsPrintableAscii(bytes)) {
      out->assign(bytes);  // the most of texts: kept as they are
      return true;
    }
    return Convert(bytes, out, why);
  }

 private:
  static bool IsPrintableAscii(std::string_view bytes) {
    for (const char c : bytes) {
      if (c < 0x20 || c >= 0x7F) {
        return false;
      }
    }
    return true;
  }
  bool Convert(std::string_view bytes, std::string* out, std::string* why);

  const TextConverter* converter_;
  std::unique_ptr<CodePageToUtf8> cp850_;
};

// "FILE:LINE: cannot write the journal: account ..., entry of ...: reason", the place when the
// entry's register file and line are known; entry may be null (a failure of the account itself).
Status Failure(const JournalPlan& plan, const JournalPlan::Entry* entry, std::size_t account,
               const std::string& reason);

// The text in UTF-8 into *out; a failure names what it is and the record it belongs to.
Status Text(Texts& texts, const JournalPlan& plan, std::string_view bytes, std::string* out,
            std::string_view what, std::size_t account, const JournalPlan::Entry* entry);

}  // namespace pellucor::journal
