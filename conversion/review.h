// The review of a conversion before its file is written: one row per account with MYM's figures,
// what the file will make the program of the predictions show (or finance programs in general,
// as the check computes it), and where they differ the one-line reason and what to do; and an
// account's entries with MYM's running balance beside the one its amounts give, the first entry
// where they part marked. The rows are rendered from the report model (Conversion::Model after
// Prepare), so that they say what the report and the boxes say. Nothing here shows anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion.h"
#include "conversion/report_model.h"

namespace pellucor {

struct AccountReview {
  std::string name;           // as the list holds it (created accounts: as the import names it)
  bool created = false;       // no account of the list: the import creates it
  std::string mym_balance;    // MYM's balance ("2,110.57"); empty for a created account
  std::string mym_entries;    // the register's entries, or the list's count without a register
  std::string shown_balance;  // what the program will show, or "does not appear",
                              // "not predicted"
  std::string shown_entries;  // its splits (entries in general); empty where no balance shows
  bool agrees = true;         // the program shows MYM's balance and number of entries
  std::string reason;         // why not, one line (the model's first cause); empty when it agrees
  std::string action;         // what to do about it (WhatToDo); empty when it agrees
  std::size_t fixes = 0;      // the records added, rewritten or booked for it (the model's)
};

// Whom the rows speak of without a program's prediction.
inline constexpr std::string_view kFinancePrograms = "Finance programs";

struct Review {
  std::string program;  // whom the rows speak of: "GnuCash", ..., or kFinancePrograms
  ReportTarget target = ReportTarget::kFinancePrograms;  // and what kind of file
  std::vector<AccountReview> accounts;
  std::size_t agreeing = 0;  // accounts of the list that agree
  std::size_t listed = 0;    // accounts of the list
};

// The review of a run as its report model has it (Conversion::Model after Prepare): the rows,
// the count that agree and the reasons are the model's, as the report and the boxes give them.
Review ReviewOf(const ReportModel& model);

// In a person's words, from the model's first cause of an account that will not show MYM's
// balance: why not (without a full stop), and what to do about it (a sentence). The window's
// boxes and the review say the same.
std::string WhyItDiffers(const ReportModel& model, const AccountReport& account);
std::string WhatToDo(const ReportModel& model, const AccountReport& account);

struct EntryReview {
  std::string date;
  std::string number;
  std::string payee;
  std::string payment;
  std::string deposit;
  std::string mym_balance;        // the balance the register states after it; empty when none
  std::string computed;           // the running balance its amounts give
  bool first_difference = false;  // the first entry whose two balances disagree
};

// The entries of account `index` of the table (none without a register), with the running balance
// computed as the check computes it: from the first entry's stated balance less its amount. Texts
// as the register holds them.
std::vector<EntryReview> EntriesOf(const Conversion& conversion, std::size_t index);

}  // namespace pellucor
