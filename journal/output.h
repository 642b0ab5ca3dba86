// What the two writers share: the output gathered in one buffer and handed to the sink in pieces,
// the entries' texts converted as they are written, the days, the amounts' column, the header and
// the transactions' comments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/line_sink.h"
#include "journal/plan.h"
#include "journal/texts.h"
#include "money/decimal.h"
#include "mym/entry.h"

namespace pellucor::journal {

// Writes the plan as an hledger/ledger journal, or as a beancount file, into sink (which is
// failed, with the failure's message, where a payee, memo or number cannot be converted).
void WriteLedger(const JournalPlan& plan, LineSink& sink);
void WriteBeancount(const JournalPlan& plan, LineSink& sink);

class Output {
 protected:
  Output(const JournalPlan& plan, LineSink& sink)
      : plan_(plan), sink_(sink), texts_(plan.converter) {}

  using Entry = JournalPlan::Entry;
  using Posting = JournalPlan::Posting;
  using Transaction = JournalPlan::Transaction;

  // The UTF-8 text of a record field, without trailing blanks; false, with the sink failed, when
  // it cannot be converted.
  bool Field(std::string_view bytes, std::string* out, std::string_view what, const Entry& entry);

  static bool Cleared(const Entry& entry) {
    return entry.record->sStatus[0] != '\0' && entry.record->sStatus[0] != ' ';
  }
  // Whether every entry of a transaction is cleared (and it has one).
  bool AllCleared(const Transaction& transaction) const;

  // The day as the journal writes it; the last one is kept, for entries come in days.
  const std::string& Day(std::int64_t day) {
    if (day != shown_day_ || shown_day_text_.empty()) {
      shown_day_ = day;
      shown_day_text_ = IsoDate(day);
    }
    return shown_day_text_;
  }

  // Blanks after the text from start on, up to column (two at least: they end an account name).
  void PadTo(std::size_t start, std::size_t column) {
    const std::size_t width = out_.size() - start;
    out_.append(width + 2 > column ? 2 : column - width, ' ');
  }

  // The amount, right-aligned in 12 columns.
  void AppendAmount(std::int64_t amount) { Decimal::AppendHundredths(amount, 12, &out_); }
  void AppendHundredths(std::int64_t amount) { Decimal::AppendHundredths(amount, 1, &out_); }

  // Hands the gathered output to the sink once it holds a piece (64 KiB); false when the sink
  // has failed.
  bool HandPiece() {
    if (out_.size() >= kPiece) {
      HandAll();
    }
    return !sink_.failed();
  }
  // Hands whatever output is gathered to the sink.
  void HandAll() {
    if (!out_.empty()) {
      sink_.WriteLine(out_);
      out_.clear();
    }
  }

  // The comments at the head of the file, each line beginning with comment.
  void WriteHeader(std::string_view comment);
  // The choices made in a transaction, a comment line each.
  void WriteComments(const Transaction& transaction);

  const JournalPlan& plan_;
  LineSink& sink_;
  Texts texts_;
  std::string out_;  // the output not yet handed on

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 16;

  std::int64_t shown_day_ = -1;
  std::string shown_day_text_;
};

}  // namespace pellucor::journal
