// The plan in the journal format that hledger and ledger both read.

#include <algorithm>
#include <string>
#include <string_view>

#include "journal/output.h"

namespace pellucor::journal {
namespace {

using namespace std::string_view_literals;

constexpr std::uint32_t kNone = JournalPlan::kNone;

// A text as hledger and ledger read it inside a comment, and nothing more: a ":" after a character
// other than a blank gets a blank before it, so that no word of the text is a tag name ("tip: 5",
// "date:2030-01-01", ":food:"), and a "[" before a digit or "=" a blank after it, so that no part
// is a date ("[12/5]", "[=2030/01/01]").
std::string CommentText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':' && i > 0 && text[i - 1] != ' ') {
      out += ' ';
    }
    out += c;
    if (c == '[' && i + 1 < text.size() &&
        ((text[i + 1] >= '0' && text[i + 1] <= '9') || text[i + 1] == '=')) {
      out += ' ';
    }
  }
  return out;
}

class LedgerOutput : private Output {
 public:
  LedgerOutput(const JournalPlan& plan, LineSink& sink) : Output(plan, sink) {}

  void Write() {
    WriteHeader(";");
    for (const JournalPlan::Account& account : plan_.accounts) {
      out_.append("account "sv).append(account.name).append("\n"sv);
    }
    out_.append("tag memo\ntag number\ntag entry\ntag note\ntag description\n"sv);
    for (const std::uint32_t t : plan_.order) {
      if (!HandPiece() || !WriteTransaction(plan_.transactions[t])) {
        return;
      }
    }
    HandAll();
  }

 private:
  bool WriteTransaction(const Transaction& transaction) {
    out_.append("\n"sv);
    WriteComments(transaction);
    const bool all_cleared = AllCleared(transaction);
    const JournalPlan::Postings postings = plan_.PostingsOf(transaction);
    const bool single =
        transaction.lead != kNone &&
        std::ranges::count_if(postings, [](const Posting& p) { return p.entry != kNone; }) == 1;
    out_.append(Day(transaction.day));
    // The tags after the first line: the number (when it cannot be the code), the payee (when
    // the description cannot hold it as it is) and the memo.
    bool number_tag = false;
    bool description_tag = false;
    if (transaction.lead == kNone) {
      // A ";" would end the description and begin a comment.
      const std::size_t start = out_.size() + 1;
      out_.append(" "sv).append(plan_.WordsOf(transaction).title);
      std::replace(out_.begin() + static_cast<std::ptrdiff_t>(start), out_.end(), ';', ',');
    } else {
      const Entry& lead = plan_.entries[transaction.lead];
      if (all_cleared) {
        out_.append(" *"sv);
      }
      bool code = false;
      if (!Field(FieldText(lead.record->Num), &number_, "number", lead)) {
        return false;
      }
      if (!number_.empty()) {
        if (number_.find(')') == std::string::npos) {
          out_.append(" ("sv).append(number_).append(")"sv);
          code = true;
        } else {
          number_tag = true;
        }
      }
      if (!Field(FieldText(lead.record->Payee), &payee_, "payee", lead)) {
        return false;
      }
      description_tag = payee_.find(';') != std::string::npos;
      // An empty code, so that the payee is not read as a code, or as a mark where none is.
      if (!code && !payee_.empty() &&
          (payee_[0] == '(' || (!all_cleared && (payee_[0] == '*' || payee_[0] == '!')))) {
        out_.append(" ()"sv);
      }
      if (!payee_.empty()) {
        out_.append(" "sv);
        const std::size_t start = out_.size();
        out_.append(payee_);
        if (description_tag) {
          std::replace(out_.begin() + static_cast<std::ptrdiff_t>(start), out_.end(), ';', ',');
        }
      }
      if (!Field(FieldText(lead.record->sMemo), &memo_, "memo", lead)) {
        return false;
      }
    }
    out_.append("\n"sv);
    if (number_tag) {
      out_.append("    ; number: "sv).append(CommentText(number_)).append("\n"sv);
    }
    if (description_tag) {
      out_.append("    ; description: "sv).append(CommentText(payee_)).append("\n"sv);
    }
    if (transaction.lead != kNone && !memo_.empty()) {
      out_.append("    ; memo: "sv).append(CommentText(memo_)).append("\n"sv);
    }
    for (const Posting& posting : postings) {
      const std::size_t start = out_.size();
      out_.append("    "sv);
      const Entry* entry = posting.entry != kNone ? &plan_.entries[posting.entry] : nullptr;
      if (entry != nullptr && !all_cleared && !single && Cleared(*entry)) {
        out_.append("* "sv);
      }
      out_.append(plan_.accounts[posting.account].name);
      PadTo(start, 52);
      AppendAmount(posting.amount);
      if (posting.asserted) {
        out_.append(" = "sv);
        AppendHundredths(plan_.AssertedBalance(posting));
      }
      if (entry != nullptr && posting.entry != transaction.lead) {
        std::string comment =
            posting.note == kNone ? "" : "note: " + CommentText(plan_.posting_notes[posting.note]);
        if (!EntryWords(*entry, &comment)) {
          return false;
        }
        out_.append("  ; "sv).append(comment);
      } else if (posting.note != kNone) {
        out_.append("  ; note: "sv).append(CommentText(plan_.posting_notes[posting.note]));
      }
      out_.append("\n"sv);
    }
    return true;
  }

  // What a paired entry holds beyond its posting: "entry: (number) payee | memo".
  bool EntryWords(const Entry& entry, std::string* comment) {
    std::string number;
    std::string payee;
    std::string memo;
    if (!Field(FieldText(entry.record->Num), &number, "number", entry) ||
        !Field(FieldText(entry.record->Payee), &payee, "payee", entry) ||
        !Field(FieldText(entry.record->sMemo), &memo, "memo", entry)) {
      return false;
    }
    std::string words = "entry:";
    if (!number.empty()) {
      words += " (" + CommentText(number) + ")";
    }
    words += " " + CommentText(payee);
    if (!memo.empty()) {
      words += " | " + CommentText(memo);
    }
    *comment = comment->empty() ? words : words + ", " + *comment;
    return true;
  }

  // Kept from transaction to transaction, so that their room is made once.
  std::string number_;
  std::string payee_;
  std::string memo_;
};

}  // namespace

void WriteLedger(const JournalPlan& plan, LineSink& sink) {
  LedgerOutput(plan, sink).Write();
}

}  // namespace pellucor::journal
