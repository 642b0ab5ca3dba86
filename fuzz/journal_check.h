// A checker for whole journals as the journal writer makes them, used by the journal fuzz target.
//
// It reads an hledger/ledger journal or a beancount file line by line, as those tools would, and
// accepts only: UTF-8 text without control characters but the line feeds; the header comments,
// the declarations (hledger's `account` and `tag`, beancount's `option` and `open`); transactions
// whose header parses (a real date, a status, a code that closes, a description without `;`; in
// beancount quoted strings that close), whose postings name a declared account of the tool's form
// and an amount of the form -?digits.dd (beancount's in USD), and whose amounts add up to zero;
// and comments in which nothing is a tag but the declared ones, nor a date. Where MYM's figures
// agree with themselves it also checks what the journal asserts: hledger's `= BALANCE` after
// each posting as ledger reads them (in file order), and beancount's `balance` directives (each
// against the postings dated before it).
#pragma once

#include <string>
#include <string_view>

namespace pellucor::fuzzing {

enum class JournalForm { kHledger, kBeancount };

// Whether the balances the journal asserts must hold (kChecked), or may fail because MYM's own
// figures disagree (kUnchecked).
enum class Assertions { kChecked, kUnchecked };

// Empty when journal is well-formed in that form; otherwise what is wrong and on which line.
std::string CheckJournal(std::string_view journal, JournalForm form, Assertions assertions);

}  // namespace pellucor::fuzzing
