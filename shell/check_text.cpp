// The lines that the main window's boxes add about the check of the table and about what the
// readers noticed. Texts from the files are shown with their control characters escaped.
#include <cstddef>
#include <string>

#include "base/quoted.h"
#include "shell/shell.h"

namespace pellucor {
namespace {

// A line longer than this is cut, so that the box stays narrower than the screen.
constexpr std::size_t kMaxLineLength = 200;

std::string Fitted(const std::string& line) {
  std::string fitted = Escaped(line);
  if (fitted.size() > kMaxLineLength) {
    fitted.resize(kMaxLineLength - 3);
    fitted += "...";
  }
  return fitted;
}

}  // namespace

std::string CheckLines(const TableCheck& check) {
  const std::size_t count = check.accounts.size();
  const std::size_t agreeing = check.Agreeing();
  std::string text;
  if (agreeing == count) {
    return count == 1 ? "The account agrees with MYM's balances."
                      : "All " + std::to_string(count) + " accounts agree with MYM's balances.";
  }
  text = std::to_string(agreeing) + " of " + std::to_string(count) +
         (count == 1 ? " account agrees" : " accounts agree") + " with MYM's balances.";
  std::size_t shown = 0;
  for (const AccountCheck& account : check.accounts) {
    if (account.verdict == Verdict::kAgrees) {
      continue;
    }
    if (shown == kBoxAccounts) {
      const std::size_t left = count - agreeing - shown;
      text += "\nand " + std::to_string(left) + (left == 1 ? " more account" : " more accounts") +
              " (pellucor-convert --check tells all)";
      break;
    }
    ++shown;
    text += "\n" + Fitted(account.name +
                          (account.verdict == Verdict::kNoRegister ? ": no register; " : ": ") +
                          account.reason);
  }
  return text;
}

std::string ReadFindingsText(const std::string& path, const Findings& findings) {
  std::string text = std::to_string(findings.size()) +
                     (findings.size() == 1 ? " finding" : " findings") + " while reading " +
                     Escaped(path) + ":";
  for (std::size_t i = 0; i < findings.size() && i < kBoxFindings; ++i) {
    const Finding& finding = findings[i];
    text += "\n" + Fitted((finding.line != 0 ? "line " + std::to_string(finding.line) + ": " : "") +
                          finding.what);
  }
  if (findings.size() > kBoxFindings) {
    text += "\nand " + std::to_string(findings.size() - kBoxFindings) +
            " more (pellucor-convert --report FILE lists them all)";
  }
  return text;
}

}  // namespace pellucor
