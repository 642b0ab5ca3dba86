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
#include <vector>

namespace pellucor {

enum class FindingKind {
  kCut,          // a value longer than its field, cut to it
  kDropped,      // text passed over: behind a closing quote, beyond a line's columns, an open quote
  kNumber,       // an amount, credit limit or year whose number stops before a non-blank rest
  kSkippedLine,  // a line the reader passes over (blank lines are not findings)
  kCheck,        // the loaded table disagrees with MYM's own figures, or will not arrive whole
};

struct Finding {
  FindingKind kind = FindingKind::kCheck;
  std::string file;      // the file as messages name it: its path, or "the register"
  std::size_t line = 0;  // line number in file, from 1; 0 when it is not about one line
  std::string what;      // one sentence, with the text involved as the file holds it (bytes)
};

using Findings = std::vector<Finding>;

}  // namespace pellucor
