/*
 * Renders a filled report model as text, either short (findings limited per kind, and a line per
 * account) or whole, made in pieces by WriteReportText and joined by ReportText. Record texts are
 * converted and escaped by ShownText while a line is built; WrappedLines works on finished text
 * alone. FromCheck splits the account lines and the tables in two: a model holding the check's own
 * figures is worded against the check, another against its target. The model's findings, check and
 * predictions are followed without a test, so they must be set before WriteReportText runs.
 */
#include "conversion/report.h"

#include <algorithm>
#include <array>

#include "base/place.h"
#include "base/quoted.h"
#include "conversion/arrival.h"
#include "conversion/pieces.h"
#include "journal/journal.h"

namespace pellucor {
namespace {

// Indexes the counts in FindingsText, which casts the index back to a kind for its "and N more"
// line; the kinds must therefore be numbered from 0 without gaps, below kFindingKindCount.
std::size_t KindIndex(FindingKind kind) {
  return static_cast<std::size_t>(kind);
}

// "values cut to their field", and so on, for the "and N more" line.
std::string KindWords(FindingKind kind, std::size_t count) {
  const bool one = count == 1;
  std::string words;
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

// Converts text to UTF-8; where a piece cannot be converted, that byte is shown as \xHH and the
// rest goes on (a single-byte code page converts byte by byte, a multi-byte one up to four bytes
// at a time).
std::string Converted(std::string_view text, const TextConverter& converter) {
  std::string converted;
  std::string why;
  if (converter.Append(text, &converted, &why)) {
    return converted;
  }
  // Whatever the failed attempt left is discarded, since the loop starts again at the first byte.
  converted.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t taken = 0;
    // The shortest piece that converts is taken, so a character of two bytes is found at size 2,
    // after its first byte alone has failed.
    for (std::size_t size = 1; size <= 4 && at + size <= text.size(); ++size) {
      if (converter.Append(text.substr(at, size), &converted, &why)) {
        taken = size;
        break;
      }
    }
    if (taken == 0) {
      converted += Escaped(text.substr(at, 1), OtherBytes::kEscaped);
      taken = 1;
    }
    at += taken;
  }
  return converted;
}

// With a balance of 2,110.57 and a current balance of 2,000.00 this gives "2,110.57 (current
// balance 2,000.00)"; with the current balance alone, "not given (current balance 2,000.00)".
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

// A file name as given: with a converter the text shown is UTF-8, so any other byte is escaped.
std::string ShownName(std::string_view name, const TextConverter* converter) {
  return Escaped(name, converter != nullptr ? OtherBytes::kEscaped : OtherBytes::kKept);
}

// "FILE:LINE: what", the file as given and what it says as shown.
std::string ShownFinding(const Finding& finding, const TextConverter* converter) {
  // The finding is copied without its words so that FindingLine gives the place alone: the file
  // name in it is escaped but not converted, while the words are both.
  Finding location = finding;
  location.what.clear();
  return ShownName(FindingLine(location), converter) + ShownText(finding.what, converter);
}

}  // namespace

std::string ShownText(std::string_view text, const TextConverter* converter) {
  if (converter == nullptr) {
    return Escaped(text);
  }
  // Escaping comes after converting because it judges the bytes that will be shown; done first, it
  // would take code page bytes for UTF-8.
  return Escaped(Converted(text, *converter), OtherBytes::kEscaped);
}

void SortInFileOrder(const std::vector<std::string>& files, Findings* findings) {
  // The position of the file among those given; one not given gets files.size(), which is past the
  // others and so sorts last.
  const auto rank = [&](const std::string& file) {
    return static_cast<std::size_t>(std::find(files.begin(), files.end(), file) - files.begin());
  };
  std::stable_sort(findings->begin(), findings->end(), [&](const Finding& a, const Finding& b) {
    const std::size_t a_rank = rank(a.file);
    const std::size_t b_rank = rank(b.file);
    if (a_rank != b_rank) {
      return a_rank < b_rank;
    }
    // Files not given share one rank, so their names decide; otherwise the findings of two such
    // files would be mixed by line number.
    if (a_rank == files.size() && a.file != b.file) {
      return a.file < b.file;
    }
    return a.line < b.line;
  });
}

std::string FindingsText(const Findings& findings, const TextConverter* converter) {
  std::array<std::size_t, kFindingKindCount> shown{};
  std::array<std::size_t, kFindingKindCount> left{};
  std::string text;
  for (const Finding& finding : findings) {
    const std::size_t kind = KindIndex(finding.kind);
    // The limit counts by kind, so many findings of one kind do not crowd out another. With 23 cut
    // values, 20 are printed and the text ends "and 3 more values cut to their field ...".
    if (shown[kind] < kFindingsPerKind) {
      ++shown[kind];
      text += ShownFinding(finding, converter) + "\n";
    } else {
      ++left[kind];
    }
  }
  for (std::size_t kind = 0; kind < kFindingKindCount; ++kind) {
    if (left[kind] > 0) {
      text += "and " + std::to_string(left[kind]) + " more " +
              KindWords(static_cast<FindingKind>(kind), left[kind]) +
              " (--report FILE lists them all)\n";
    }
  }
  return text;
}

void AppendRow(std::string_view label, std::string_view value, std::string* text) {
  constexpr std::size_t kLabelWidth = 20;
  text->append("  ").append(label);
  // "register" (8 characters) gets 12 blanks, so its value starts after 22 columns.
  // ContinuationIndent finds the value by a gap of two blanks or more; a label of 19 characters or
  // longer leaves a single blank and is not recognised as one.
  text->append(kLabelWidth > label.size() ? kLabelWidth - label.size() : 1, ' ');
  text->append(value).append("\n");
}

namespace {

// Whether the model's figures are the check's: a QIF file for no program, written as loaded.
bool FromCheck(const ReportModel& model) {
  return model.target == ReportTarget::kFinancePrograms && !model.balances_mym;
}

// "2,050.57 in 8 splits", "2,110.57" (a journal counts no splits).
std::string Figure(const AccountReport& account) {
  std::string figure = FormatMoney(account.balance);
  if (account.splits) {
    figure +=
        " in " + std::to_string(*account.splits) + (*account.splits == 1 ? " split" : " splits");
  }
  return figure;
}

// A cause with its place: "<text> (FILE:LINE)".
std::string Placed(const ReportNote& note) {
  return note.file.empty() ? note.text : note.text + " (" + Place(note.file, note.line) + ")";
}

// What the target will show of an account, in the line per account.
std::string Shows(const ReportModel& model, const AccountReport& account) {
  const std::string target = TargetName(model);
  switch (account.shown) {
    case Shown::kAbsent:
      return target + " will not show it";
    case Shown::kUnpredicted:
      return "what " + target + " will show is not predicted";
    case Shown::kFileRefused:
      return target + " will refuse the file";
    case Shown::kVaries:
      return target + " will not all show the same (each program's figures are below)";
    case Shown::kFigure:
      break;
  }
  return target + " will show " + Figure(account);
}

// Three forms: the check's figures, an account the import creates (no index into the check), and a
// listed account against MYM's figures. The first form follows account.account untested, so a
// model for which FromCheck holds must give each account its index. Where causes are told, it is
// the first one, so their order in the model matters.
std::string AccountLine(const ReportModel& model, const AccountReport& account) {
  if (FromCheck(model)) {
    // The check's own figures: its entries and computed balance, and its first disagreement.
    const AccountCheck& checked = model.check->accounts[*account.account];
    // Where the programs do not show the check's figure, what they show (an account without a
    // register: its line says already that MYM's balance will not arrive).
    const std::string programs =
        account.shown == Shown::kFigure ? "" : "; " + Shows(model, account);
    if (checked.verdict == Verdict::kNoRegister) {
      return account.name + ": no register; " + checked.reason;
    }
    std::string line = account.name + ": " + std::to_string(checked.entries) +
                       (checked.entries == 1 ? " entry" : " entries") + ", balance " +
                       FormatMoney(checked.computed);
    return (account.causes.empty() ? line + " agrees with MYM"
                                   : line + "; " + account.causes.front().text) +
           programs;
  }
  if (!account.account) {
    return account.name + " (created by the import): " + Shows(model, account) +
           (account.causes.empty() ? "" : ": " + Placed(account.causes.front()));
  }
  std::string line = account.name + ": " + Shows(model, account);
  if (account.arrives) {
    // MYM's balance can arrive with another number of splits: 8 splits against 7 entries reads ",
    // MYM's balance" and not ", as MYM". Without a split count there is nothing to contradict the
    // entries.
    const bool same_count = !account.splits || *account.splits == account.mym_entries;
    return line + (same_count ? ", as MYM" : ", MYM's balance");
  }
  line += "; MYM says " + FormatMoney(account.mym_balance);
  if (account.splits) {
    line += " in " + std::to_string(account.mym_entries) +
            (account.mym_entries == 1 ? " entry" : " entries");
  }
  return account.causes.empty() ? line : line + ": " + Placed(account.causes.front());
}

}  // namespace

std::string AccountLinesText(const ReportModel& model, const TextConverter* converter) {
  std::string text;
  for (const AccountReport& account : model.accounts) {
    text += ShownText(AccountLine(model, account), converter) + "\n";
  }
  return text;
}

std::string ReportText(const ReportModel& model, const TextConverter* converter) {
  std::string text;
  WriteReportText(model, converter, [&text](std::string_view piece) { text += piece; });
  return text;
}

void WriteReportText(const ReportModel& model, const TextConverter* converter,
                     const std::function<void(std::string_view)>& out) {
  const Findings& findings = *model.findings;
  const TableCheck& check = *model.check;
  // The code below appends to the buffer through text, which hands nothing on by itself, and calls
  // HandOnIfFull where a line has ended; made += could cut a piece inside a line. The destructor
  // hands on the remainder, so out has received the whole text when this function returns, as
  // ReportText needs.
  PieceOut made(out);  // each piece of whole lines
  std::string& text = made.text();
  text += "Pellucor report on " + ShownName(model.accounts_file, converter) + "\n";
  text += std::to_string(model.listed) + (model.listed == 1 ? " account, " : " accounts, ") +
          std::to_string(model.Arriving()) + " of them arriving with MYM's balance in " +
          TargetName(model) + "; " + std::to_string(findings.size()) +
          (findings.size() == 1 ? " finding" : " findings") + "\n";

  text += "\nFindings\n";
  if (findings.empty()) {
    text += "  none\n";
  }
  for (const Finding& finding : findings) {
    text += "  " + ShownFinding(finding, converter) + "\n";
    made.HandOnIfFull();
  }
  // The first listed reports and the check's accounts are read side by side by index, so they must
  // be in the same order. Accounts the import creates come after them and get no table here.
  for (std::size_t a = 0; a < model.listed; ++a) {
    const AccountCheck& account = check.accounts[a];
    const AccountReport& report = model.accounts[a];
    const bool no_register = account.verdict == Verdict::kNoRegister;
    text += "\n" + ShownText(account.name, converter) + "\n";
    AppendRow("register", no_register ? "none" : ShownName(account.register_file, converter),
              &text);
    std::string entries = std::to_string(account.entries);
    if (account.listed_entries) {
      entries += " (MYM's list: " + std::to_string(*account.listed_entries) + ")";
    }
    AppendRow("entries", entries, &text);
    if (!no_register) {
      AppendRow("payments", FormatMoney(account.payments), &text);
      AppendRow("deposits", FormatMoney(account.deposits), &text);
      if (!account.opening.IsZero()) {
        AppendRow("opening balance", FormatMoney(account.opening), &text);
      }
      AppendRow("computed balance", FormatMoney(account.computed), &text);
    }
    AppendRow("MYM's balance", Balances(account), &text);
    if (FromCheck(model)) {
      // The row appears when what arrives is not the computed balance: with 2,110.57 computed and
      // 2,050.57 arriving it shows 2,050.57. When the two are equal it is left out.
      if (!no_register && report.shown != Shown::kFigure) {
        AppendRow("arrives as", ShownText(Shows(model, report), converter), &text);
      } else if (!no_register && !(report.balance == Sum::Of(account.computed))) {
        AppendRow("arrives as", FormatMoney(report.balance), &text);
      }
      // The verdict follows the causes, not report.arrives: FillFromCheck gives a cause to an
      // account whose verdict is not kAgrees, so an empty list means agreement.
      AppendRow("verdict",
                report.causes.empty() ? "agrees with MYM"
                : no_register         ? "no register: " + ShownText(account.reason, converter)
                              : "differs: " + ShownText(report.causes.front().text, converter),
                &text);
      made.HandOnIfFull();
      continue;
    }
    AppendRow("arrives as",
              report.shown == Shown::kFigure ? Figure(report) + " in " + TargetName(model)
                                             : ShownText(Shows(model, report), converter),
              &text);
    AppendRow("verdict",
              report.arrives
                  ? "arrives with MYM's balance"
                  : "differs: " + (report.causes.empty()
                                       ? std::string("MYM's balance does not arrive")
                                       : ShownText(Placed(report.causes.front()), converter)),
              &text);
    made.HandOnIfFull();
  }
  WriteArrivalText(model.accounts_file, check, *model.predictions, model.rewrites, converter,
                   [&](std::string_view lines) {
                     // The lines passed must be whole ones, because the buffer may be handed on
                     // directly after them.
                     text += lines;
                     made.HandOnIfFull();
                   });
  if (model.journal) {
    text += "\n" + JournalNotesText(*model.journal, model.format == OutputFormat::kBeancount
                                                        ? JournalFormat::kBeancount
                                                        : JournalFormat::kLedger);
  }
}

namespace {

// Where the continuation of a wrapped line starts: after the gap of two or more blanks that ends
// a table row's label, else two columns in from the line's own indent.
std::size_t ContinuationIndent(std::string_view line, std::size_t width) {
  const std::size_t indent = line.find_first_not_of(' ');
  const std::size_t gap = line.find("  ", indent);
  if (gap != std::string_view::npos) {
    const std::size_t value = line.find_first_not_of(' ', gap);
    // A gap further right is taken for blanks within the words: at width 80 a value starting at
    // column 22 sets the indent, one at column 50 does not. Both results stay within half the
    // width, so AppendWrapped keeps at least half of it for words.
    if (value != std::string_view::npos && value < width / 2) {
      return value;
    }
  }
  return std::min(indent + 2, width / 2);
}

void AppendWrapped(std::string_view line, std::size_t width, std::string* out) {
  if (line.size() <= width) {
    *out += line;
    return;
  }
  const std::string indent(ContinuationIndent(line, width), ' ');
  std::size_t room = width;  // columns for this piece
  bool first = true;
  while (line.size() > room) {
    // The search starts at room itself, since a blank just past a piece of exactly room characters
    // is a good place to cut.
    std::size_t cut = line.rfind(' ', room);
    // A cut within the leading blanks would give an empty piece, so it counts as no cut.
    if (cut == std::string_view::npos || line.find_first_not_of(' ') >= cut) {
      cut = line.find(' ', room);  // a word longer than the room stays whole
      if (cut == std::string_view::npos) {
        // The rest holds no further blank to cut at and is appended whole after the loop.
        break;
      }
    }
    std::string_view piece = line.substr(0, cut);
    piece.remove_suffix(piece.size() - (piece.find_last_not_of(' ') + 1));
    *out += piece;
    *out += '\n';
    *out += indent;
    line.remove_prefix(line.find_first_not_of(' ', cut) == std::string_view::npos
                           ? line.size()
                           : line.find_first_not_of(' ', cut));
    // The first piece carries its own indent within the line and may use the full width; later
    // ones have the indent put before them, which takes from their room.
    if (first) {
      room = width - indent.size();
      first = false;
    }
  }
  *out += line;
}

}  // namespace

std::string WrappedLines(std::string_view text, std::size_t width) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a line end, end is npos and substr takes the rest. Line ends are copied as found and
    // none is added, so pieces of whole lines wrapped one by one join to the same text as the
    // whole wrapped at once.
    AppendWrapped(text.substr(0, end), width, &out);
    if (end == std::string_view::npos) {
      break;
    }
    out += '\n';
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace pellucor
