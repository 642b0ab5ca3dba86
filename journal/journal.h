// Journal: writes the account table, with every account's register, as a plain-text accounting
// journal that proves itself: one file that hledger and ledger both read, or a beancount file.
//
// Every register entry is one transaction (a transfer that both registers hold, as the check
// pairs them, is one transaction with both entries), with its date, number, payee, memo, cleared
// state and splits. MYM's running balance of every entry is a balance assertion on the entry's
// posting (beancount allows them only at the start of a day: there the day's last balance is
// asserted at the start of the next day), and the list's balances close each account. So the
// tools themselves fail the file when one of MYM's figures does not follow from the amounts.
//
// Where MYM's records do not say how to book something, the journal books it so that MYM's own
// figures hold, and says so in a comment and in the notes: a register that does not start at
// zero (an opening balance against equity), an account without a register (its list balance as
// an opening balance), a transfer whose other side the named account's register does not hold
// (against a suspense account), and the like. What it books is laid out first as a plan
// (journal/plan.h), which each syntax's writer then writes, handing the text on in pieces.
//
// Account names are mapped to the tools' forms with a type prefix ("assets:bank:Household
// Checking", beancount's "Assets:Bank:Household-Checking"), made unique where two MYM names map
// to one. The output is UTF-8: texts go through the converter given, or are kept when they are
// UTF-8 already and otherwise read as code page 850. Reads the records of mym/ and the check's
// result; knows nothing of a window or a command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "check/check.h"
#include "io/line_sink.h"
#include "io/safe_file.h"
#include "journal/plan.h"
#include "mym/mym.h"

namespace pellucor {

// What the journal adds to MYM's records, for the report: the name of every account in the
// journal, and every choice made where the records do not say how to book something.
struct JournalNotes {
  struct Name {
    std::string mym;      // what it books: an MYM account's name (in UTF-8), "category NAME",
                          // or what the program books there ("opening balances")
    std::string journal;  // as the journal names it
  };
  std::vector<Name> names;
  std::vector<std::string> choices;  // one sentence each, as the journal's comments say them
  // By account of MYM's list: the opening balance the journal books for it, the list's balance
  // it asserts at the end, how many of MYM's running balances it asserts and leaves unasserted,
  // and which choices concern it (plan.h).
  std::vector<JournalPlan::Booking> accounts;
};

// Writes the journal of the table into sink. check is the table's check (CheckTable), whose
// transfer pairing the journal uses; origin names the files and lines the notes speak of.
// Fails, writing nothing more, on a record the journal cannot hold: an amount of 10^15 or more, a
// date that is no day, a text that cannot be converted. notes (when given) receives the names and
// choices.
Status WriteJournal(LineSink& sink, const MYM* table, std::uint16_t count, const TableCheck& check,
                    const TableOrigin& origin, const JournalOptions& options,
                    JournalNotes* notes = nullptr);

// Writes a plan (MakeJournalPlan) in its format into sink.
Status WriteJournal(LineSink& sink, const JournalPlan& plan);

// The names and choices of a plan.
JournalNotes NotesOf(const JournalPlan& plan);

// The names and choices alone, as WriteJournal gives them, without writing.
Status PlanJournal(const MYM* table, std::uint16_t count, const TableCheck& check,
                   const TableOrigin& origin, const JournalOptions& options, JournalNotes* notes);

// Writes the journal into the file at path through io/safe_file.h (the target as it was when
// anything fails). The converter of write_options is not used: options.converter is.
Status ExportJournal(const std::string& path, const MYM* table, std::uint16_t count,
                     const TableCheck& check, const TableOrigin& origin,
                     const JournalOptions& options, const WriteOptions& write_options,
                     JournalNotes* notes = nullptr);

// Writes a plan (MakeJournalPlan) into the file at path, as ExportJournal does.
Status ExportJournal(const std::string& path, const JournalPlan& plan,
                     const WriteOptions& write_options);

// The notes as the report lists them: a heading, a line per account name, a line per choice.
std::string JournalNotesText(const JournalNotes& notes, JournalFormat format);

// The notes as the JSON report's "journal" member holds them, one JSON object:
//   {"format": "hledger" or "beancount",
//    "names": [{"journal": NAME, "mym": WHAT IT BOOKS}, ...], "choices": [SENTENCE, ...]}
// indented to stand at the second level of the report.
std::string JournalNotesJson(const JournalNotes& notes, JournalFormat format);

}  // namespace pellucor
