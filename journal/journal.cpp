// The journal's entry points: the plan, written in its format, into a sink or a file; and the
// notes the report lists.

#include "journal/journal.h"

#include "base/quoted.h"
#include "journal/output.h"

namespace pellucor {

// The accounts keep the plan's order, each paired with the name that the journal writes for it.
JournalNotes NotesOf(const JournalPlan& plan) {
  JournalNotes notes;
  notes.names.reserve(plan.accounts.size());
  for (const JournalPlan::Account& account : plan.accounts) {
    notes.names.push_back({account.label, account.name});
  }
  notes.choices = plan.choices;
  notes.accounts = plan.bookings;
  return notes;
}

// Makes the plan only for its status and notes, then drops it, so nothing is written. On failure
// the caller's notes stay as they were; a null notes pointer asks for the status alone.
Status PlanJournal(const MYM* table, std::uint16_t count, const TableCheck& check,
                   const TableOrigin& origin, const JournalOptions& options, JournalNotes* notes) {
  JournalPlan plan;
  Status status = MakeJournalPlan(table, count, check, origin, options, &plan);
  if (status && notes != nullptr) {
    *notes = NotesOf(plan);
  }
  return status;
}

// The format writers return nothing and may stop early, so the sink's status is the only word on
// whether the journal was written whole.
Status WriteJournal(LineSink& sink, const JournalPlan& plan) {
  if (plan.format == JournalFormat::kBeancount) {
    journal::WriteBeancount(plan, sink);
  } else {
    journal::WriteLedger(plan, sink);
  }
  return sink.status();
}

Status WriteJournal(LineSink& sink, const MYM* table, std::uint16_t count, const TableCheck& check,
                    const TableOrigin& origin, const JournalOptions& options, JournalNotes* notes) {
  JournalPlan plan;
  if (Status status = MakeJournalPlan(table, count, check, origin, options, &plan); !status) {
    // The sink has to carry the failure too: ExportJournal's callback drops the status returned
    // here, so without this a failed plan would reach WriteFileSafely as an empty but successful
    // write.
    sink.FailWithMessage(status.message);
    return status;
  }
  // The notes are filled before the first line is written, so they may be set even when the
  // writing then fails.
  if (notes != nullptr) {
    *notes = NotesOf(plan);
  }
  return WriteJournal(sink, plan);
}

Status ExportJournal(const std::string& path, const MYM* table, std::uint16_t count,
                     const TableCheck& check, const TableOrigin& origin,
                     const JournalOptions& options, const WriteOptions& write_options,
                     JournalNotes* notes) {
  // The caller's options are const, so the converter is cleared in a copy; the other options pass
  // through unchanged.
  WriteOptions plain = write_options;
  plain.converter = nullptr;  // the journal converts its texts itself
  return WriteFileSafely(path, plain, [&](LineSink& sink) {
    WriteJournal(sink, table, count, check, origin, options, notes);
  });
}

// For a caller that already holds a plan: nothing is planned again, and NotesOf gives the notes
// for the same plan.
Status ExportJournal(const std::string& path, const JournalPlan& plan,
                     const WriteOptions& write_options) {
  WriteOptions plain = write_options;
  plain.converter = nullptr;  // the journal converts its texts itself
  return WriteFileSafely(path, plain, [&](LineSink& sink) { WriteJournal(sink, plan); });
}

std::string JournalNotesText(const JournalNotes& notes, JournalFormat format) {
  std::string text = format == JournalFormat::kBeancount ? "The beancount file\n"
                                                         : "The journal (hledger, ledger)\n";
  text += "  account names\n";
  for (const JournalNotes::Name& name : notes.names) {
    text += "    " + name.journal + "  " + name.mym + "\n";
  }
  text += "  how it books what MYM's records leave open\n";
  if (notes.choices.empty()) {
    text += "    nothing: every entry books as MYM's records say\n";
  }
  for (const std::string& choice : notes.choices) {
    text += "    " + choice + "\n";
  }
  return text;
}

std::string JournalNotesJson(const JournalNotes& notes, JournalFormat format) {
  // The std::string around the first literal makes + join text; a literal and the conditional's
  // result are both plain pointers, which cannot be added.
  std::string json = std::string("{\"format\": ") +
                     (format == JournalFormat::kBeancount ? "\"beancount\"" : "\"hledger\"") +
                     ",\n   \"names\": [";
  for (std::size_t n = 0; n < notes.names.size(); ++n) {
    // The comma goes before each item but the first, so none trails the last.
    json += std::string(n == 0 ? "" : ",") +
            "\n    {\"journal\": " + JsonString(notes.names[n].journal, HighBytes::kUtf8) +
            ", \"mym\": " + JsonString(notes.names[n].mym, HighBytes::kUtf8) + "}";
  }
  // An empty list closes on its own line, as "names": [], while a filled one closes on a new line
  // after its last item.
  json += notes.names.empty() ? "],\n   \"choices\": [" : "\n   ],\n   \"choices\": [";
  for (std::size_t n = 0; n < notes.choices.size(); ++n) {
    json +=
        std::string(n == 0 ? "" : ",") + "\n    " + JsonString(notes.choices[n], HighBytes::kUtf8);
  }
  json += notes.choices.empty() ? "]}" : "\n   ]}";
  return json;
}

}  // namespace pellucor
