// The plan as a beancount file. Beancount asserts a balance only at the start of a day: each
// account's last running balance of a day is asserted at the start of the next one, where MYM's
// register gives it and the plan asserts it.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "journal/output.h"

namespace pellucor::journal {
namespace {

using namespace std::string_view_literals;

constexpr std::uint32_t kNone = JournalPlan::kNone;
constexpr std::string_view kCurrency = "USD";  // beancount needs one; MYM's figures have none

void AppendQuoted(std::string_view text, std::string* out) {
  out->push_back('"');
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out->push_back('\\');
    }
    out->push_back(c);
  }
  out->push_back('"');
}

class BeancountOutput : private Output {
 public:
  BeancountOutput(const JournalPlan& plan, LineSink& sink)
      : Output(plan, sink), day_balance_(plan.accounts.size()) {}

  void Write() {
    WriteHeader(";");
    out_.append("option \"operating_currency\" \""sv).append(kCurrency).append("\"\n\n"sv);
    const std::string open_day = IsoDate(plan_.first_day);
    for (const JournalPlan::Account& account : plan_.accounts) {
      out_.append(open_day).append(" open "sv).append(account.name).append("\n"sv);
    }
    day_ = plan_.first_day;
    for (const std::uint32_t t : plan_.order) {
      if (!HandPiece()) {
        return;
      }
      const Transaction& transaction = plan_.transactions[t];
      if (transaction.day != day_) {
        WriteDayBalances();
        day_ = transaction.day;
      }
      if (transaction.kind == JournalPlan::Kind::kClosing) {
        continue;  // the list's balances: directives after the last day
      }
      if (!WriteTransaction(transaction)) {
        return;
      }
    }
    WriteDayBalances();
    // The list's balances, at the start of the day after the last entry.
    for (const std::uint32_t t : plan_.order) {
      const Transaction& transaction = plan_.transactions[t];
      if (transaction.kind != JournalPlan::Kind::kClosing) {
        continue;
      }
      out_.append("\n"sv);
      WriteComments(transaction);
      out_.append("; "sv).append(plan_.WordsOf(transaction).title).append("\n"sv);
      for (const Posting& posting : plan_.PostingsOf(transaction)) {
        WriteBalance(transaction.day, posting.account, plan_.AssertedBalance(posting));
      }
    }
    HandAll();
  }

 private:
  bool WriteTransaction(const Transaction& transaction) {
    out_.append("\n"sv);
    WriteComments(transaction);
    const bool all_cleared = AllCleared(transaction);
    out_.append(Day(transaction.day));
    number_.clear();
    if (transaction.lead == kNone) {
      out_.append(" * "sv);
      AppendQuoted(plan_.WordsOf(transaction).title, &out_);
    } else {
      const Entry& lead = plan_.entries[transaction.lead];
      out_.append(all_cleared ? " *" : " !");
      if (!Field(FieldText(lead.record->Payee), &payee_, "payee", lead)) {
        return false;
      }
      out_.append(" "sv);
      AppendQuoted(payee_, &out_);
      if (!Field(FieldText(lead.record->sMemo), &memo_, "memo", lead)) {
        return false;
      }
      out_.append(" "sv);
      AppendQuoted(memo_, &out_);
      if (!Field(FieldText(lead.record->Num), &number_, "number", lead)) {
        return false;
      }
    }
    out_.append("\n"sv);
    if (!number_.empty()) {
      out_.append("  number: "sv);
      AppendQuoted(number_, &out_);
      out_.append("\n"sv);
    }
    for (const Posting& posting : plan_.PostingsOf(transaction)) {
      const std::size_t start = out_.size();
      out_.append("  "sv);
      const Entry* entry = posting.entry != kNone ? &plan_.entries[posting.entry] : nullptr;
      if (entry != nullptr && !all_cleared && Cleared(*entry)) {
        out_.append("* "sv);
      }
      out_.append(plan_.accounts[posting.account].name);
      PadTo(start, 50);
      AppendAmount(posting.amount);
      out_.append(" "sv).append(kCurrency);
      if (posting.note != kNone) {
        out_.append("  ; "sv).append(plan_.posting_notes[posting.note]);
      }
      out_.append("\n"sv);
      if (entry == nullptr) {
        continue;
      }
      if (posting.entry != transaction.lead) {
        for (const auto& [key, field, what] :
             {std::tuple{"payee", FieldText(entry->record->Payee), "payee"},
              std::tuple{"number", FieldText(entry->record->Num), "number"},
              std::tuple{"memo", FieldText(entry->record->sMemo), "memo"}}) {
          if (!Field(field, &text_, what, *entry)) {
            return false;
          }
          if (!text_.empty()) {
            out_.append("    "sv).append(key).append(": "sv);
            AppendQuoted(text_, &out_);
            out_.append("\n"sv);
          }
        }
      }
      if (std::find(touched_.begin(), touched_.end(), posting.account) == touched_.end()) {
        touched_.push_back(posting.account);
      }
      day_balance_[posting.account] =
          posting.asserted ? std::optional<std::int64_t>(plan_.AssertedBalance(posting))
                           : std::nullopt;
    }
    return true;
  }

  // A balance directive at the start of the day after day.
  void WriteBalance(std::int64_t day, std::size_t account, std::int64_t balance) {
    out_.append(IsoDate(day + 1))
        .append(" balance "sv)
        .append(plan_.accounts[account].name)
        .append("  "sv);
    AppendHundredths(balance);
    out_.append(" ~ 0.00 "sv).append(kCurrency).append("\n"sv);
  }

  // The running balances of the day's accounts that end the day asserted.
  void WriteDayBalances() {
    for (const std::uint32_t account : touched_) {
      if (day_balance_[account]) {
        WriteBalance(day_, account, *day_balance_[account]);
      }
      day_balance_[account].reset();
    }
    touched_.clear();
  }

  std::int64_t day_ = 0;  // of the transactions written last
  // The day's last running balance of each account, when asserted, and the accounts the day's
  // entries touched, in the order they did.
  std::vector<std::optional<std::int64_t>> day_balance_;
  std::vector<std::uint32_t> touched_;
  // Kept from transaction to transaction, so that their room is made once.
  std::string number_;
  std::string payee_;
  std::string memo_;
  std::string text_;
};

}  // namespace

void WriteBeancount(const JournalPlan& plan, LineSink& sink) {
  BeancountOutput(plan, sink).Write();
}

}  // namespace pellucor::journal
