// Findings: what a conversion noticed and the user must be told, although nothing failed.
//
// A value cut to its field, text passed over, a number read only in part, a line the reader
// skipped, or a figure of the loaded table that disagrees with MYM's own. The readers and the
// check of the loaded table add findings to a list the caller hands them (none are kept when it
// hands none); the desktop program and the command line show them. A finding never fails a run
// by itself: only the caller decides that (for instance a strict command line).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pellucor {

enum class FindingKind {
  kCut,          // a value longer than its field, cut to it
  kDropped,      // text passed over: behind a closing quote, beyond a line's columns, an open quote
  kNumber,       // an amount, credit limit or year whose number stops before a non-blank rest
  kSkippedLine,  // a line the reader passes over (blank lines are not findings)
  kCheck,        // the loaded table disagrees with MYM's own figures, or will not arrive whole
};

// The kind's name where output is read by programs ("cut", "dropped", "number", "skipped_line",
// "check"). A kind added above without a name here fails the build (-Wswitch is an error).
constexpr std::string_view FindingKindKey(FindingKind kind) {
  switch (kind) {
    case FindingKind::kCut:
      return "cut";
    case FindingKind::kDropped:
      return "dropped";
    case FindingKind::kNumber:
      return "number";
    case FindingKind::kSkippedLine:
      return "skipped_line";
    case FindingKind::kCheck:
      return "check";
  }
  return {};
}

// How many kinds there are, for tables indexed by kind: counted from the names above, so it
// follows the enumeration by itself.
constexpr std::size_t CountFindingKinds() {
  std::size_t count = 0;
  while (!FindingKindKey(static_cast<FindingKind>(count)).empty()) {
    ++count;
  }
  return count;
}
inline constexpr std::size_t kFindingKindCount = CountFindingKinds();

struct Finding {
  FindingKind kind = FindingKind::kCheck;
  std::string file;      // the file as messages name it: its path, or "the register"
  std::size_t line = 0;  // line number in file, from 1; 0 when it is not about one line
  std::string what;      // one sentence, with the text involved as the file holds it (bytes)
  // The check's word on what a plain QIF file of the table as loaded carries (an opening balance
  // it lacks, a transfer side a program creates): a file written for MYM's balances, or a journal,
  // books it otherwise, and its report speaks of that instead.
  bool of_plain_qif = false;
};

using Findings = std::vector<Finding>;

}  // namespace pellucor
