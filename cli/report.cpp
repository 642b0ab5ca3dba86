/*
 * Builds the texts that tell how a conversion went, from the findings and from the check of each
 * account's figures. FindingsText gives a shortened list, SummaryText one line per account and
 * ReportText the full report; all three return strings and leave the writing to the caller. They
 * keep the findings in the order they are given, so SortInFileOrder has to run first where file
 * order is wanted. Names, reasons and finding lines pass through Escaped before the line end is
 * added.
 */
#include "cli/report.h"

#include <algorithm>
#include <array>

#include "base/quoted.h"

namespace pellucor {
namespace {

// Sizes the arrays that FindingsText indexes by enumerator value, so it must stay above the
// largest value. A new kind needs this raised as well as a case in KindWords.
constexpr std::size_t kKinds = 5;

std::size_t KindIndex(FindingKind kind) {
  return static_cast<std::size_t>(kind);
}

// "values cut to their field", and so on, for the "and N more" line.
std::string KindWords(FindingKind kind, std::size_t count) {
  const bool one = count == 1;
  std::string words;
  // There is no default: a kind without a case would leave the words empty.
  switch (kind) {
    case FindingKind::kCut:
      words = one ? "value cut to its field" : "values cut to their field";
      break;
    case FindingKind::kDropped:
      words = one ? "place where text was dropped" : "places where text was dropped";
      break;
    case FindingKind::kNumber:
      words = one ? "number read only in part" : "numbers read only in part";
      break;
    case FindingKind::kSkippedLine:
      words = one ? "line passed over" : "lines passed over";
      break;
    case FindingKind::kCheck:
      words = one ? "disagreement with MYM's figures" : "disagreements with MYM's figures";
      break;
  }
  return words;
}

// A row of an account's table: the label in a column of its own.
void Row(std::string_view label, std::string_view value, std::string* text) {
  // Values start 22 characters in: two spaces, then the label padded to 20. "verdict" has 7
  // characters and gets 13 spaces. A label of 20 or more gets a single space, and the comparison
  // keeps the unsigned subtraction from wrapping.
  constexpr std::size_t kLabelWidth = 20;
  text->append("  ").append(label);
  text->append(kLabelWidth > label.size() ? kLabelWidth - label.size() : 1, ' ');
  text->append(value).append("\n");
}

// Either figure may be absent. With the current balance alone the text reads "not given (current
// balance ...)", so the known figure is still shown.
std::string Balances(const AccountCheck& account) {
  if (!account.balance && !account.current_balance) {
    return "not given";
  }
  std::string text = account.balance ? FormatMoney(*account.balance) : "not given";
  if (account.current_balance) {
    text += " (current balance " + FormatMoney(*account.current_balance) + ")";
  }
  return text;
}

}  // namespace

// Orders findings by the position of their file in files, then by line. With files {a, b},
// findings in a rank 0, those in b rank 1 and those in a file not listed rank 2, after the rest.
// The sort is stable, so findings on the same line of a file keep the order they were made in.
void SortInFileOrder(const std::vector<std::string>& files, Findings* findings) {
  const auto rank = [&](const std::string& file) {
    return static_cast<std::size_t>(std::find(files.begin(), files.end(), file) - files.begin());
  };
  std::stable_sort(findings->begin(), findings->end(), [&](const Finding& a, const Finding& b) {
    const std::size_t a_rank = rank(a.file);
    const std::size_t b_rank = rank(b.file);
    if (a_rank != b_rank) {
      return a_rank < b_rank;
    }
    // Unlisted files share one rank, so their names decide; otherwise the lines of two such files
    // would be mixed.
    if (a_rank == files.size() && a.file != b.file) {
      return a.file < b.file;
    }
    return a.line < b.line;
  });
}

// Prints the first kFindingsPerKind findings of each kind and only counts the others. Three cut
// values over the limit end as "and 3 more values cut to their field". The limit is per kind, so
// many findings of one kind do not crowd out another.
std::string FindingsText(const Findings& findings) {
  std::array<std::size_t, kKinds> shown{};
  std::array<std::size_t, kKinds> left{};
  std::string text;
  for (const Finding& finding : findings) {
    const std::size_t kind = KindIndex(finding.kind);
    if (shown[kind] < kFindingsPerKind) {
      ++shown[kind];
      text += Escaped(FindingLine(finding)) + "\n";
    } else {
      ++left[kind];
    }
  }
  // The closing lines follow the order of the enumerators, not the order in which the kinds turned
  // up.
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    if (left[kind] > 0) {
      text += "and " + std::to_string(left[kind]) + " more " +
              KindWords(static_cast<FindingKind>(kind), left[kind]) +
              " (--report FILE lists them all)\n";
    }
  }
  return text;
}

std::string SummaryText(const TableCheck& check) {
  std::string text;
  for (const AccountCheck& account : check.accounts) {
    text += Escaped(SummaryLine(account)) + "\n";
  }
  return text;
}

std::string ReportText(std::string_view accounts_file, const Findings& findings,
                       const TableCheck& check) {
  std::string text = "Pellucor report on " + Escaped(accounts_file) + "\n";
  text += std::to_string(check.accounts.size()) +
          (check.accounts.size() == 1 ? " account, " : " accounts, ") +
          std::to_string(check.Agreeing()) + " of them agreeing with MYM's figures; " +
          std::to_string(findings.size()) + (findings.size() == 1 ? " finding" : " findings") +
          "\n";

  text += "\nFindings\n";
  if (findings.empty()) {
    text += "  none\n";
  }
  // No limit here: FindingsText points to the report for the complete list.
  for (const Finding& finding : findings) {
    text += "  " + Escaped(FindingLine(finding)) + "\n";
  }

  for (const AccountCheck& account : check.accounts) {
    text += "\n" + Escaped(account.name) + "\n";
    if (account.verdict == Verdict::kNoRegister) {
      Row("register", "none", &text);
    } else {
      Row("register", Escaped(account.register_file), &text);
    }
    std::string entries = std::to_string(account.entries);
    if (account.listed_entries) {
      entries += " (MYM's list: " + std::to_string(*account.listed_entries) + ")";
    }
    Row("entries", entries, &text);
    // Without a register there is nothing to add up, so the computed figures are left out, while
    // MYM's own balance is still given below.
    if (account.verdict != Verdict::kNoRegister) {
      Row("payments", FormatMoney(account.payments), &text);
      Row("deposits", FormatMoney(account.deposits), &text);
      if (!account.opening.IsZero()) {
        Row("opening balance", FormatMoney(account.opening), &text);
      }
      Row("computed balance", FormatMoney(account.computed), &text);
    }
    Row("MYM's balance", Balances(account), &text);
    // Shown only where the importing side ends with a different figure from the computed one;
    // equal figures would just repeat the row above.
    if (account.verdict != Verdict::kNoRegister && account.arriving != account.computed) {
      Row("arrives as", FormatMoney(account.arriving), &text);
    }
    switch (account.verdict) {
      case Verdict::kAgrees:
        Row("verdict", "agrees with MYM", &text);
        break;
      case Verdict::kDiffers:
        Row("verdict", "differs: " + Escaped(account.reason), &text);
        break;
      case Verdict::kNoRegister:
        Row("verdict", "no register: " + Escaped(account.reason), &text);
        break;
    }
  }
  return text;
}

}  // namespace pellucor
