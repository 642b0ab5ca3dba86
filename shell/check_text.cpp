// The lines that the main window's boxes add about the check of the table and about what the
// readers noticed, in words for a person (no command-line terms, no system error texts). Texts
// from the files are shown with their control characters escaped.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "base/place.h"
#include "base/quoted.h"
#include "conversion/arrival.h"
#include "shell/shell.h"

namespace pellucor {
namespace {

// A line longer than this is cut, so that the box stays narrower than the screen.
constexpr std::size_t kMaxLineLength = 200;

constexpr std::string_view kReportHint = "Files > Save Report lists them all";

std::string Fitted(const std::string& line) {
  std::string fitted = Escaped(line);
  if (fitted.size() > kMaxLineLength) {
    fitted.resize(kMaxLineLength - 3);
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

// The account's line in the completion box: what the person will see, and what to do.
std::string ActionLine(const AccountCheck& account) {
  if (account.verdict == Verdict::kNoRegister) {
    return account.name + " has no register: " + account.reason + "; enter that balance by hand";
  }
  if (account.balance && account.balance->InRange() && account.arriving != *account.balance) {
    // The reason tells what finance programs will show, then why after a colon.
    std::string because = account.reason;
    const std::string shown = "finance programs will show " + FormatMoney(account.arriving) + ": ";
    if (because.starts_with(shown)) {
      because.erase(0, shown.size());
    }
    return account.name + " will show " + FormatMoney(account.arriving) +
           " in GnuCash instead of " + FormatMoney(*account.balance) + ", because " + because;
  }
  return account.name + ": " + account.reason;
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

std::string CheckLines(const TableCheck& check) {
  const std::size_t count = check.accounts.size();
  const std::size_t agreeing = check.Agreeing();
  if (agreeing == count) {
    return count == 1 ? "The account agrees with MYM's balances."
                      : "All " + std::to_string(count) + " accounts agree with MYM's balances.";
  }
  std::string text;
  std::size_t shown = 0;
  for (const AccountCheck& account : check.accounts) {
    if (account.verdict == Verdict::kAgrees) {
      continue;
    }
    if (shown == kBoxAccounts) {
      const std::size_t left = count - agreeing - shown;
      text += "And " + std::to_string(left) + (left == 1 ? " more account" : " more accounts") +
              " (" + std::string(kReportHint) + ").\n";
      break;
    }
    ++shown;
    text += Fitted(ActionLine(account)) + ".\n";
  }
  return text + std::to_string(agreeing) + " of " + std::to_string(count) +
         (count == 1 ? " account agrees" : " accounts agree") + " with MYM's balances.";
}

std::string ArrivalLines(const TableCheck& check, const ImportPrediction& prediction,
                         bool* all_agree) {
  const std::string program(prediction.rules->name);
  const std::vector<ArrivalLine> lines = ArrivalSummaryLines(check, prediction);
  const std::size_t count = check.accounts.size();
  const std::size_t agreeing = static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [](const ArrivalLine& line) { return line.as_mym; }));
  const std::size_t differing = lines.size() - agreeing;  // with the accounts created
  if (all_agree != nullptr) {
    *all_agree = differing == 0;
  }
  if (differing == 0) {
    return count == 1 ? "The account agrees with MYM's balances in " + program + "."
                      : "All " + std::to_string(count) + " accounts agree with MYM's balances in " +
                            program + ".";
  }
  std::string text;
  std::size_t shown = 0;
  for (const ArrivalLine& line : lines) {
    if (line.as_mym) {
      continue;
    }
    if (shown == kBoxAccounts) {
      const std::size_t left = differing - shown;
      text += "And " + std::to_string(left) + (left == 1 ? " more account" : " more accounts") +
              " (" + std::string(kReportHint) + ").\n";
      break;
    }
    ++shown;
    text += Fitted(line.text) + ".\n";
  }
  return text + std::to_string(agreeing) + " of " + std::to_string(count) +
         (count == 1 ? " account agrees" : " accounts agree") + " with MYM's balances in " +
         program + ".";
}

std::string RewriteLines(const std::vector<BalanceRewrite>& rewrites) {
  std::size_t added = 0;
  std::size_t written = 0;
  for (const BalanceRewrite& rewrite : rewrites) {
    if (rewrite.action == "added") {
      ++added;
    } else if (rewrite.action.starts_with("written")) {
      ++written;
    }
  }
  const std::size_t left = rewrites.size() - added - written;
  if (rewrites.empty()) {
    return "To make MYM's balances arrive, nothing had to be added or written otherwise.";
  }
  std::string text = "To make MYM's balances arrive, " + std::to_string(added) +
                     (added == 1 ? " record was" : " records were") + " added and " +
                     std::to_string(written) + " written otherwise";
  if (left != 0) {
    text += "; " + std::to_string(left) + " could not be added";
  }
  return text + " (Files > Save Report lists them).";
}

std::string ReadFindingsText(const std::string& path, const Findings& findings) {
  std::string text = std::to_string(findings.size()) +
                     (findings.size() == 1 ? " finding" : " findings") + " while reading " +
                     Escaped(path) + ":";
  for (std::size_t i = 0; i < findings.size() && i < kBoxFindings; ++i) {
    const Finding& finding = findings[i];
    text += "\n" + Fitted((finding.line != 0 ? Place(finding.file, finding.line) + ": " : "") +
                          FindingWords(finding));
  }
  if (findings.size() > kBoxFindings) {
    text += "\nand " + std::to_string(findings.size() - kBoxFindings) + " more (" +
            std::string(kReportHint) + ")";
  }
  return text;
}

}  // namespace pellucor
