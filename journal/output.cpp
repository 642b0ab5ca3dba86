/*
 * Converts record fields for the journal writers and adds the comment lines that both put into the
 * output. Field turns a failed conversion into a failed sink, so a caller only has to stop on
 * false. The comment writers just append to out_ and leave handing it on to the caller.
 */
#include "journal/output.h"

namespace pellucor::journal {

using namespace std::string_view_literals;

bool Output::Field(std::string_view bytes, std::string* out, std::string_view what,
                   const Entry& entry) {
  if (Status status = Text(texts_, plan_, bytes, out, what, entry.account, &entry); !status) {
    sink_.FailWithMessage(status.message);
    return false;
  }
  // A text of blanks alone ends up empty.
  while (!out->empty() && out->back() == ' ') {
    out->pop_back();
  }
  return true;
}

bool Output::AllCleared(const Transaction& transaction) const {
  // Postings without an entry are passed over, so a transaction that has no entry at all gives
  // false.
  bool any = false;
  for (const Posting& posting : plan_.PostingsOf(transaction)) {
    if (posting.entry != JournalPlan::kNone) {
      any = true;
      if (!Cleared(plan_.entries[posting.entry])) {
        return false;
      }
    }
  }
  return any;
}

void Output::WriteHeader(std::string_view comment) {
  out_.append(comment).append(" MYM's accounts, converted by Pellucor: "sv);
  for (std::size_t i = 0; i < plan_.bookings.size(); ++i) {
    out_.append(i == 0 ? "" : ", ").append(plan_.bookings[i].name);
  }
  out_.append("\n"sv).append(comment).append(
      " Every register entry asserts MYM's running balance after it, and the balances of MYM's "
      "list close the accounts.\n");
  for (const std::string& note : plan_.header_notes) {
    out_.append(comment).append(" "sv).append(note).append("\n"sv);
  }
  out_.append("\n"sv);
}

void Output::WriteComments(const Transaction& transaction) {
  for (const std::string& comment : plan_.WordsOf(transaction).comments) {
    out_.append("; "sv).append(comment).append("\n"sv);
  }
}

}  // namespace pellucor::journal
