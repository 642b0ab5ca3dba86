#include "journal/texts.h"

#include "base/place.h"
#include "base/quoted.h"

namespace pellucor::journal {
namespace {

// Every control character a blank: C0, DEL and the C1 controls (U+0080-U+009F).
void BlankControls(std::string* text) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text->size(); ++i) {
    const auto c = static_cast<unsigned char>((*text)[i]);
    if (c == 0xC2 && i + 1 < text->size() && static_cast<unsigned char>((*text)[i + 1]) >= 0x80 &&
        static_cast<unsigned char>((*text)[i + 1]) <= 0x9F) {
      (*text)[kept++] = ' ';
      ++i;
    } else {
      (*text)[kept++] = c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
    }
  }
  text->resize(kept);
}

}  // namespace

bool Texts::Convert(std::string_view bytes, std::string* out, std::string* why) {
  out->clear();
  const TextConverter* converter = converter_;
  if (converter == nullptr && !IsUtf8(bytes)) {
    if (!cp850_) {
      Status status;
      cp850_ = CodePageToUtf8::Open("CP850", &status);
      if (!cp850_) {
        *why = status.message;
        return false;
      }
    }
    converter = cp850_.get();
  }
  if (converter == nullptr) {
    out->assign(bytes);
  } else if (!converter->Append(bytes, out, why)) {
    return false;
  }
  BlankControls(out);
  return true;
}

Status Failure(const JournalPlan& plan, const JournalPlan::Entry* entry, std::size_t account,
               const std::string& reason) {
  std::string where = "account \"" + Escaped(plan.table[account].Account_Name) + "\"";
  std::string file;
  std::size_t line = 0;
  if (entry != nullptr) {
    where += ", entry of " + Escaped(entry->record->sDate) + " to \"" +
             Escaped(entry->record->Payee) + "\"";
    if (entry->account < plan.origin->registers.size()) {
      const TableOrigin::File& register_file = plan.origin->registers[entry->account];
      file = register_file.name;
      line = entry->index < register_file.lines.size() ? register_file.lines[entry->index] : 0;
    }
  }
  const std::string what = "cannot write the journal: " + where + ": " + reason;
  return Status::Failure(file.empty() ? what : AtPlace(file, line, what));
}

Status Text(Texts& texts, const JournalPlan& plan, std::string_view bytes, std::string* out,
            std::string_view what, std::size_t account, const JournalPlan::Entry* entry) {
  std::string why;
  if (!texts.ToUtf8(bytes, out, &why)) {
    return Failure(plan, entry, account, "cannot convert the " + std::string(what) + ": " + why);
  }
  return Status::Success();
}

}  // namespace pellucor::journal
