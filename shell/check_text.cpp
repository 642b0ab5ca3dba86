// The lines that the main window's boxes add about the check of the table and about what the
// readers noticed, in words for a person (no command-line terms, no system error texts). Texts
// from the files are shown with their control characters escaped.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "base/quoted.h"
#include "check/check.h"
#include "conversion/report_model.h"
#include "conversion/review.h"
#include "shell/shell.h"

namespace pellucor {
namespace {

// A finding's line, or an account's name, longer than this is cut, so that the box stays narrower
// than the screen.
constexpr std::size_t kMaxLineLength = 200;
constexpr std::size_t kMaxNameLength = 60;

constexpr std::string_view kReportHint = "Files > Save Report lists them all";

std::string Fitted(const std::string& line, std::size_t length = kMaxLineLength) {
  std::string fitted = Escaped(line);
  if (fitted.size() > length) {
    fitted.resize(length - 3);
    fitted += "...";
  }
  return fitted;
}

// Replaces the first occurrence of from in text by to; true when there was one.
bool ReplaceFirst(std::string* text, std::string_view from, std::string_view to) {
  const std::size_t at = text->find(from);
  if (at == std::string::npos) {
    return false;
  }
  text->replace(at, from.size(), to);
  return true;
}

// What a reader's finding says, without the reader's shorthand.
std::string FindingWords(const Finding& finding) {
  std::string what = finding.what;
  if (finding.kind == FindingKind::kDropped) {
    ReplaceFirst(&what, "Text behind the last comma dropped: ",
                 "Text after the last comma of the line is in no column and was left out: ");
    ReplaceFirst(&what, "Text behind the closing quote of ", "Text after the closing quote of ");
    ReplaceFirst(&what, " dropped: ", " left out: ");
  }
  return what;
}

struct Meaning {
  std::string_view system;  // the system's text
  std::string_view person;  // what it means for the file
};

constexpr Meaning kMeanings[] = {
    {"No such file or directory", "it is not there (was it moved, renamed or deleted?)"},
    {"Permission denied", "you do not have the permission"},
    {"Operation not permitted", "you do not have the permission"},
    {"Is a directory", "it is a folder, not a file"},
    {"Not a directory", "a part of its path is not a folder"},
    {"No space left on device", "the disk is full"},
    {"Disk quota exceeded", "your share of the disk is full"},
    {"Read-only file system", "that disk can only be read"},
    {"File name too long", "the name is too long"},
    {"Input/output error", "the disk could not be read or written"},
};

}  // namespace

std::string PersonWords(const std::string& message) {
  std::string text = message;
  // A file that cannot be created is missing nothing of its own: its folder takes no new file.
  if (text.starts_with("cannot create ") &&
      ReplaceFirst(&text, "No such file or directory",
                   "its folder is not there, or takes no new file")) {
    return text;
  }
  for (const Meaning& meaning : kMeanings) {
    if (ReplaceFirst(&text, meaning.system, meaning.person)) {
      break;
    }
  }
  return text;
}

namespace {

// The target's words at the start of a sentence: "Finance programs", but "hledger and ledger" and
// "beancount" as their authors write them.
std::string Leading(std::string target) {
  if (target.starts_with("finance")) {
    target[0] = 'F';
  }
  return target;
}

// The account's line in the completion box: what the person will see there, and what to do.
std::string AccountWords(const ReportModel& model, AccountReport account) {
  const std::string target = TargetName(model);
  account.name = Fitted(account.name, kMaxNameLength);
  if (!account.account) {
    return Leading(target) + " will make an account " + account.name +
           ", which MYM does not have: " + WhyItDiffers(model, account) + ". " +
           WhatToDo(model, account);
  }
  if (!account.mym_given && account.shown == Shown::kFigure) {
    return account.name + " will show " + FormatMoney(account.balance) + " in " + target +
           "; MYM's figure for it is too large to compare. Look at the account in MYM.";
  }
  switch (account.shown) {
    case Shown::kFileRefused:
      return Leading(target) + " will refuse the file at " + account.name + ": " +
             WhyItDiffers(model, account) + ". " + WhatToDo(model, account);
    case Shown::kUnpredicted:
      return "What " + target + " will show for " + account.name +
             " cannot be told beforehand: compare it with MYM's " +
             FormatMoney(account.mym_balance) + " after the import.";
    case Shown::kVaries:
      return account.name + " will not show the same balance in all " + target +
             " (MYM: " + FormatMoney(account.mym_balance) + "): " + WhyItDiffers(model, account) +
             ". " + WhatToDo(model, account);
    case Shown::kAbsent:
      return account.name + " will not appear in " + target +
             " (MYM: " + FormatMoney(account.mym_balance) + "): " + WhyItDiffers(model, account) +
             ". " + WhatToDo(model, account);
    case Shown::kFigure:
      break;
  }
  return account.name + " will show " + FormatMoney(account.balance) + " in " + target +
         " instead of MYM's " + FormatMoney(account.mym_balance) + ": " +
         WhyItDiffers(model, account) + ". " + WhatToDo(model, account);
}

// What making MYM's balances arrive added and changed, counted.
std::string RewriteWords(const std::vector<BalanceRewrite>& rewrites) {
  std::size_t added = 0;
  std::size_t changed = 0;
  std::size_t not_added = 0;
  std::size_t same_names = 0;  // accounts of one name, which the program makes one of
  for (const BalanceRewrite& rewrite : rewrites) {
    if (rewrite.action == "added") {
      ++added;
    } else if (rewrite.action.starts_with("written")) {
      ++changed;
    } else if (rewrite.action == "not added") {
      ++not_added;
    } else {
      ++same_names;
    }
  }
  if (rewrites.empty()) {
    return "To make MYM's balances arrive, nothing had to be added or changed.";
  }
  std::string text = "To make MYM's balances arrive, " + std::to_string(added) +
                     (added == 1 ? " record was" : " records were") + " added and " +
                     std::to_string(changed) + " changed";
  if (not_added != 0) {
    text += "; " + std::to_string(not_added) +
            (not_added == 1 ? " record could not be added, so the account it was for does"
                            : " records could not be added, so the accounts they were for do") +
            " not show MYM's balance";
  }
  if (same_names != 0) {
    text +=
        "; accounts that share a name arrive as one account with the sum of their balances "
        "(give each its own name in MYM)";
  }
  return text + " (Files > Save Report lists each).";
}

}  // namespace

std::string ExportLines(const ReportModel& model, bool* all_arrive) {
  const std::string target = TargetName(model);
  const std::size_t count = model.listed;
  const std::size_t arriving = model.Arriving();
  std::size_t differing = 0;
  for (const AccountReport& account : model.accounts) {
    differing += account.arrives ? 0 : 1;
  }
  if (all_arrive != nullptr) {
    *all_arrive = differing == 0;
  }
  std::string text;
  if (differing == 0) {
    text = count == 1 ? "The account arrives with MYM's balance in " + target + "."
                      : "All " + std::to_string(count) +
                            " accounts arrive with MYM's balances in " + target + ".";
  } else {
    std::size_t shown = 0;
    for (const AccountReport& account : model.accounts) {
      if (account.arrives) {
        continue;
      }
      if (shown == kBoxAccounts) {
        const std::size_t left = differing - shown;
        text += "And " + std::to_string(left) + (left == 1 ? " more account" : " more accounts") +
                " (" + std::string(kReportHint) + ").\n";
        break;
      }
      ++shown;
      text += AccountWords(model, account) + "\n";
    }
    text += std::to_string(arriving) + " of " + std::to_string(count) +
            (count == 1 ? " account arrives" : " accounts arrive") + " with MYM's balance in " +
            target + ".";
  }
  if (model.balances_mym) {
    text += "\n" + RewriteWords(model.rewrites);
  }
  return text;
}

std::string ReadFindingsText(const std::string& path, const Findings& findings) {
  std::string text = std::to_string(findings.size()) +
                     (findings.size() == 1 ? " thing" : " things") + " noticed while reading " +
                     Escaped(path) + ":";
  for (std::size_t i = 0; i < findings.size() && i < kBoxFindings; ++i) {
    const Finding& finding = findings[i];
    text += "\n" + Fitted((finding.line != 0 ? "line " + std::to_string(finding.line) + ": " : "") +
                          FindingWords(finding));
  }
  if (findings.size() > kBoxFindings) {
    text += "\nand " + std::to_string(findings.size() - kBoxFindings) + " more (" +
            std::string(kReportHint) + ")";
  }
  return text;
}

}  // namespace pellucor
