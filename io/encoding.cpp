#include "io/encoding.h"

#include <iconv.h>

#include <array>
#include <cerrno>

#include "base/quoted.h"

namespace pellucor {
namespace {

// iconv reports a failed open and a failed conversion with these values.
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
constexpr std::size_t kConversionFailed = static_cast<std::size_t>(-1);

std::string HexByte(unsigned char byte) {
  constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                         '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  return std::string("0x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

}  // namespace

std::unique_ptr<CodePageToUtf8> CodePageToUtf8::Open(const std::string& code_page, Status* status) {
  const iconv_t handle = iconv_open("UTF-8", code_page.c_str());
  if (handle == kNoDescriptor) {
    *status = Status::Failure("unknown encoding '" + code_page + "'");
    return nullptr;
  }
  std::unique_ptr<CodePageToUtf8> converter(new CodePageToUtf8(handle, code_page));
  // The exports are cut into lines and values at ASCII bytes (CR, LF, commas, quotes) before any
  // text is converted: a code page that gives ASCII other meanings (EBCDIC, UTF-16, UTF-32,
  // UTF-7, ...) cannot have written them, and would turn every text into something else.
  std::string ascii;
  for (int c = 1; c < 0x80; ++c) {
    ascii.push_back(static_cast<char>(c));
  }
  std::string converted;
  std::string why;
  if (!converter->Append(ascii, &converted, &why) || converted != ascii) {
    *status = Status::Failure(
        "encoding '" + code_page +
        "' does not keep ASCII as it is, so it cannot be the code page of MYM's exports; give one "
        "that does, such as CP850, CP437, CP1252, ISO-8859-1 or UTF-8");
    return nullptr;
  }
  *status = Status::Success();
  return converter;
}

CodePageToUtf8::~CodePageToUtf8() {
  iconv_close(handle_);
}

bool CodePageToUtf8::Append(std::string_view text, std::string* out, std::string* why) const {
  iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  const std::size_t start = out->size();
  // A UTF-8 character takes at most 4 bytes; the room grows should that not suffice.
  std::size_t used = start;
  out->resize(start + text.size() * 4 + 16);
  char* input = const_cast<char*>(text.data());  // iconv does not write through it
  std::size_t input_left = text.size();
  bool flushed = false;  // the closing call that ends a shift state has been made
  while (!flushed) {
    char* output = out->data() + used;
    std::size_t output_left = out->size() - used;
    const bool flush_call = input_left == 0;
    const std::size_t result = flush_call
                                   ? iconv(handle_, nullptr, nullptr, &output, &output_left)
                                   : iconv(handle_, &input, &input_left, &output, &output_left);
    const int error = errno;
    used = out->size() - output_left;
    if (result != kConversionFailed) {
      flushed = flush_call;
    } else if (error == E2BIG) {
      out->resize(out->size() * 2);
    } else {
      out->resize(start);
      if (error == EILSEQ) {
        *why = "byte " + HexByte(static_cast<unsigned char>(*input)) + " is not a " + code_page_ +
               " character";
      } else {
        *why = "the text ends inside a " + code_page_ + " character";
      }
      return false;
    }
  }
  out->resize(used);
  // iconv passes some byte sequences that are no UTF-8 through from "UTF-8" unchanged (code points
  // beyond U+10FFFF, five- and six-byte forms); what this returns is UTF-8 throughout.
  if (std::size_t bad = 0; !IsUtf8(std::string_view(*out).substr(start), &bad)) {
    const auto byte = static_cast<unsigned char>((*out)[start + bad]);
    out->resize(start);
    *why = "byte " + HexByte(byte) + " is not a " + code_page_ + " character";
    return false;
  }
  return true;
}

}  // namespace pellucor
