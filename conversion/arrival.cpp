/*
 * Renders one prepared set of import predictions in two forms: the closing section of the text
 * report, and the whole JSON report. The text side works through one block per account, comparing
 * MYM's figures with each program's and folding equal lines and equal causes together before a
 * block goes out. The JSON side writes its syntax by hand from a ReportModel, taking accounts from
 * the model first and then accounts that only the predictions know. Both sides find a table
 * account in a prediction by its table index and an account made by the import by its name. Output
 * goes to a callback piece by piece, so neither side has to hold the whole report.
 */
#include "conversion/arrival.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/place.h"
#include "base/quoted.h"
#include "conversion/pieces.h"
#include "conversion/report.h"
#include "journal/journal.h"
#include "money/decimal.h"

namespace pellucor {
namespace {

// JSON carries amounts in this form, as strings; the text report uses FormatMoney instead.
std::string Plain(const Sum& sum) {
  return sum.PlainText();
}

// Only a count of exactly 1 takes the singular: 0 gives "0 entries", 1 gives "1 entry".
std::string Entries(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// The accounts a prediction holds beyond the table: those the import creates, by name.
std::vector<std::string> CreatedNames(std::span<const ImportPrediction> predictions) {
  // The order is that of first appearance across the predictions, and a name that two programs
  // create is listed once. An account with a table index is passed over, even if it has the same
  // name as a created one.
  std::vector<std::string> names;
  for (const ImportPrediction& prediction : predictions) {
    for (const ArrivingAccount& account : prediction.accounts) {
      if (!account.account && std::find(names.begin(), names.end(), account.name) == names.end()) {
        names.push_back(account.name);
      }
    }
  }
  return names;
}

// Looks among created accounts only, so a table account of the same name is never taken for one.
// Nothing is returned when this program does not create the account, though another may.
std::optional<std::size_t> IndexNamed(const ImportPrediction& prediction, const std::string& name) {
  for (std::size_t a = 0; a < prediction.accounts.size(); ++a) {
    if (!prediction.accounts[a].account && prediction.accounts[a].name == name) {
      return a;
    }
  }
  return std::nullopt;
}

// What keeps MYM's own figures of an account from the QIF file, whatever program reads it.
std::vector<std::string> MymCauses(std::string_view accounts_file, const AccountCheck& account) {
  std::vector<std::string> causes;
  const std::string list = Escaped(accounts_file) + ": ";
  // Without a register there is nothing to compare, so this case returns before the checks below.
  // An account with a zero balance and no entries loses nothing and gets no cause.
  if (account.verdict == Verdict::kNoRegister) {
    const MymFigures mym = FiguresOf(account);
    if (!mym.balance.IsZero() || mym.entries != 0) {
      causes.push_back(list + "no register was converted: MYM's balance of " +
                       FormatMoney(mym.balance) + " and its " + Entries(mym.entries) +
                       " are not in the QIF file");
    }
    return causes;
  }
  if (!account.opening.IsZero()) {
    causes.push_back(Escaped(account.register_file) + ": the register starts from " +
                     FormatMoney(account.opening) + ", which the QIF file does not carry");
  }
  // The listed balance is optional: a missing one is no disagreement. The same holds for the
  // listed entry count below, and both causes can be given for one account.
  if (account.balance && *account.balance != account.computed) {
    causes.push_back(list + "MYM's list says " + FormatMoney(*account.balance) +
                     ", its register's entries add up to " + FormatMoney(account.computed) +
                     ": the QIF file carries the register");
  }
  if (account.listed_entries && *account.listed_entries != account.entries) {
    causes.push_back(list + "MYM's list says " + Entries(*account.listed_entries) +
                     ", its register holds " + std::to_string(account.entries) +
                     ": the figures above follow the register, which the QIF file carries");
  }
  return causes;
}

// The JSON report's key of a cause.
std::string_view CauseKey(Cause cause) {
  // The switch has no default, so that a compiler can warn when a new Cause is left out. The
  // return after it serves only a value outside the enumeration.
  switch (cause) {
    case Cause::kNoRegister:
      return "no_register";
    case Cause::kOpening:
      return "opening";
    case Cause::kMissingSide:
      return "missing_side";
    case Cause::kMymDisagrees:
      return "mym_disagrees";
    case Cause::kProgramRule:
      return "program";
    case Cause::kCreated:
      return "created";
    case Cause::kEntries:
      return "entries";
  }
  return "program";
}

}  // namespace

// The list holds the pointer it was given, not a copy of the rules, so for_program has to outlive
// whatever uses the list. For the generic program the list is empty, which makes WriteArrivalText
// stop after the rewrites.
std::vector<const ImporterRules*> ReportedPrograms(const ImporterRules* for_program) {
  if (for_program == nullptr) {
    return {&RulesFor(Program::kGnuCash), &RulesFor(Program::kSkrooge)};
  }
  if (for_program->program == Program::kGeneric) {
    return {};
  }
  return {for_program};
}

void WriteArrivalText(std::string_view accounts_file, const TableCheck& check,
                      std::span<const ImportPrediction> predictions,
                      std::span<const BalanceRewrite> rewrites, const TextConverter* converter,
                      const std::function<void(std::string_view)>& out) {
  std::string text;  // the lines not yet handed on
  // The heading waits in text and goes out together with the first rewrite's line. Later rewrites
  // go out one line at a time.
  if (!rewrites.empty()) {
    text += "\nWritten for MYM's balances (--balances mym)\n";
    for (const BalanceRewrite& rewrite : rewrites) {
      text += "  " + Escaped(Place(rewrite.file, rewrite.line)) + ": " +
              ShownText(rewrite.action, converter) + ": " + ShownText(rewrite.text, converter) +
              "\n";
      out(text);
      text.clear();
    }
  }
  // Text is empty here with or without rewrites, so the callback has to accept an empty piece.
  if (predictions.empty()) {
    out(text);
    return;
  }
  std::string programs;
  for (std::size_t p = 0; p < predictions.size(); ++p) {
    // Two titles join as "A and B", three as "A, B and C".
    programs += (p == 0                        ? ""
                 : p + 1 == predictions.size() ? " and "
                                               : ", ") +
                ProgramTitle(*predictions[p].rules);
  }
  text += "\nHow the accounts arrive in " + programs + "\n";
  // An account's block: MYM's line (joined by the programs that show the same), one line per
  // other figure (joined by the programs that share it), then the causes, each once.
  const auto block = [&](std::string_view name, const std::optional<MymFigures>& mym,
                         const std::vector<std::string>& mym_causes,
                         const std::vector<std::optional<std::size_t>>& index) {
    // For the first account, text still holds the section's heading, which therefore goes out in
    // the same piece as that block.
    text += "\n" + ShownText(name, converter) + "\n";
    std::vector<std::pair<std::string, std::vector<std::string>>> lines;
    // MYM's line is pushed first in either case, and the code below relies on it being
    // lines.front().
    if (mym) {
      lines.push_back({FormatMoney(mym->balance) + " in " + Entries(mym->entries) +
                           (mym->has_register ? "" : " (no register)"),
                       {"MYM"}});
    } else {
      lines.push_back({"no such account", {"MYM"}});
    }
    for (std::size_t p = 0; p < predictions.size(); ++p) {
      const ArrivingAccount* arriving = index[p] ? &predictions[p].accounts[*index[p]] : nullptr;
      std::string words = arriving != nullptr ? ArrivalWords(*arriving) : "does not appear";
      const std::string program(predictions[p].rules->name);
      // A program joins MYM's line by its figures, not by its words: it must have a prediction,
      // show the account, and match both balance and entry count. If MYM has 12.00 in 3 entries
      // and program A predicts the same, the label becomes "MYM, A"; with 4 splits, A gets a line
      // of its own.
      if (mym && arriving != nullptr && arriving->predicted && arriving->appears &&
          arriving->balance == mym->balance && arriving->splits == mym->entries) {
        lines.front().second.push_back(program);
        continue;
      }
      // The search starts after MYM's line, since only the comparison of figures above may add a
      // program to that one.
      auto same = std::find_if(lines.begin() + 1, lines.end(),
                               [&](const auto& line) { return line.first == words; });
      if (same == lines.end()) {
        lines.push_back({words, {program}});
      } else {
        same->second.push_back(program);
      }
    }
    for (const auto& [words, shared] : lines) {
      std::string label;
      for (std::size_t s = 0; s < shared.size(); ++s) {
        label += (s == 0 ? "" : ", ") + shared[s];
      }
      AppendRow(label, words, &text);
    }
    for (const std::string& cause : mym_causes) {
      text += "    " + ShownText(cause, converter) + "\n";
    }
    // A cause that several programs share is told once, naming them all.
    std::vector<std::pair<std::string, std::vector<std::string>>> causes;
    // The key is the place and the wording together, so equal words at two places remain two
    // causes. The value is an index, which stays good while causes grows.
    std::unordered_map<std::string, std::size_t> told;  // a cause's place in causes
    for (std::size_t p = 0; p < predictions.size(); ++p) {
      if (!index[p]) {
        continue;
      }
      const std::string program(predictions[p].rules->name);
      for (const ArrivalCause& cause : CausesOf(predictions[p], *index[p])) {
        std::string rest = cause.text;
        // The leading program name is cut off so that "A drops it" and "B drops it" both become
        // "drops it" and can be told as one cause.
        if (rest.starts_with(program + " ")) {
          rest.erase(0, program.size() + 1);
        }
        // The place is put in front with a line feed between, and the printing loop cuts at the
        // first line feed to part them again.
        rest.insert(0, Place(cause.file, cause.line) + "\n");
        // The index passed is the one the cause will have once pushed below. The key is copied
        // from rest, which leaves rest whole for the move.
        const auto [same, fresh] = told.try_emplace(rest, causes.size());
        if (fresh) {
          // Programs are taken one after another, so if this program is already named for the
          // cause, it is the last name, and looking at back() is enough.
          causes.push_back({std::move(rest), {program}});
        } else if (std::vector<std::string>& who = causes[same->second].second;
                   who.back() != program) {
          who.push_back(program);  // a program's causes alike at one place name it once
        }
      }
    }
    for (const auto& [cause, programs_of] : causes) {
      const std::size_t cut = cause.find('\n');
      std::string who;
      for (std::size_t s = 0; s < programs_of.size(); ++s) {
        who += (s == 0 ? "" : s + 1 == programs_of.size() ? " and " : ", ") + programs_of[s];
      }
      // With one program the name leads straight into the words, "A drops it"; with several it
      // reads "A and B: drops it". The place is escaped as a file name, while the words go through
      // the records' converter.
      text += "    " + Escaped(cause.substr(0, cut)) + ": " + who +
              (programs_of.size() == 1 ? " " : ": ") + ShownText(cause.substr(cut + 1), converter) +
              "\n";
    }
  };
  for (std::size_t a = 0; a < check.accounts.size(); ++a) {
    const AccountCheck& account = check.accounts[a];
    const MymFigures mym = FiguresOf(account);
    // Every program gets the same index, which relies on each prediction listing the table's
    // accounts first and in table order.
    std::vector<std::optional<std::size_t>> index(predictions.size(), a);
    block(account.name, mym, MymCauses(accounts_file, account), index);
    out(text);
    text.clear();
  }
  // Created accounts follow the table's. MYM has no figures for them, and a program that does not
  // create the account gets an empty index, shown as "does not appear".
  for (const std::string& name : CreatedNames(predictions)) {
    std::vector<std::optional<std::size_t>> index;
    for (const ImportPrediction& prediction : predictions) {
      index.push_back(IndexNamed(prediction, name));
    }
    // The suffix is for display only; the lookup above used the bare name.
    block(name + " (created by the import)", std::nullopt, {}, index);
    out(text);
    text.clear();
  }
}

std::string ReportJson(const ReportModel& model, const TextConverter* converter) {
  std::string json;
  WriteReportJson(model, converter, [&json](std::string_view piece) { json += piece; });
  return json;
}

// The model's predictions and findings are dereferenced without a test, so both pointers must be
// set, to empty lists if need be. Its check is read only for accounts that have a table index.
void WriteReportJson(const ReportModel& model, const TextConverter* converter,
                     const std::function<void(std::string_view)>& out) {
  const std::span<const ImportPrediction> predictions = *model.predictions;
  // Tells JsonString how to read bytes above ASCII in the records' texts: as UTF-8 when a
  // converter is given, otherwise as Latin-1.
  const HighBytes shown = converter != nullptr ? HighBytes::kUtf8 : HighBytes::kLatin1;
  const auto text = [&](std::string_view value) {
    return JsonString(ShownText(value, converter), shown);
  };
  // A file name is written as UTF-8 when it is UTF-8, whatever the code page of the records.
  const auto name = [&](std::string_view value) {
    return JsonString(value, HighBytes::kUtf8WhenValid);
  };
  // Serves both causes and fixes: with kinds set, each note also carries its "cause" key. An empty
  // list gives "[]".
  const auto notes = [&](const std::vector<ReportNote>& list, bool kinds) {
    std::string json = "[";
    for (std::size_t n = 0; n < list.size(); ++n) {
      const ReportNote& note = list[n];
      json += std::string(n == 0 ? "" : ", ") + "{\"file\": " + name(note.file) +
              ", \"line\": " + std::to_string(note.line) +
              (kinds ? ", \"cause\": \"" + std::string(CauseKey(note.cause)) + "\"" : "") +
              ", \"text\": " + text(note.text) + "}";
    }
    return json + "]";
  };
  PieceOut json(out);
  // The program's key is written only when the target is a single program; for other targets it is
  // null, and "name" still says what the target is.
  json += "{\n  \"version\": " + std::to_string(ReportModel::kVersion) +
          ",\n  \"accounts_file\": " + name(model.accounts_file) +
          ",\n  \"target\": {\"format\": \"" + std::string(FormatOf(model.format).key) +
          "\", \"program\": " +
          (model.target == ReportTarget::kProgram ? "\"" + std::string(model.program->key) + "\""
                                                  : std::string("null")) +
          ", \"name\": " + text(TargetName(model)) +
          ", \"balances_mym\": " + (model.balances_mym ? "true" : "false") +
          "},\n  \"arriving\": " + std::to_string(model.Arriving()) +
          ", \"listed\": " + std::to_string(model.listed) + ",\n  \"programs\": [";
  for (std::size_t p = 0; p < predictions.size(); ++p) {
    const ImporterRules& rules = *predictions[p].rules;
    // Key, name and version go between the quotes unescaped, so the rules must not hold a quote, a
    // backslash or a control character in them. An empty version is written as null and makes
    // "measured" false.
    json += std::string(p == 0 ? "" : ",") + "\n    {\"key\": \"" + std::string(rules.key) +
            "\", \"name\": \"" + std::string(rules.name) + "\", \"version\": " +
            (rules.version.empty() ? "null" : "\"" + std::string(rules.version) + "\"") +
            ", \"measured\": " + (rules.version.empty() ? "false" : "true") + "}";
  }
  json += predictions.empty() ? "],\n" : "\n  ],\n";
  // Gives one of three shapes. Balance and splits are written only for an account that is both
  // predicted and appearing, so a reader has to look at those two flags first.
  const auto program_figures = [&](const ArrivingAccount& account) {
    if (!account.predicted) {
      return std::string("{\"predicted\": false}");
    }
    if (!account.appears) {
      return std::string("{\"predicted\": true, \"appears\": false}");
    }
    return "{\"predicted\": true, \"appears\": true, \"balance\": \"" + Plain(account.balance) +
           "\", \"splits\": " + std::to_string(account.splits) + "}";
  };
  // Only kFigure leaves the switch and reaches the figures below; the other states are written
  // without any. A figure may lack its split count, which then becomes null.
  const auto shows = [&](const AccountReport& account) {
    switch (account.shown) {
      case Shown::kAbsent:
        return std::string("{\"state\": \"absent\"}");
      case Shown::kUnpredicted:
        return std::string("{\"state\": \"unpredicted\"}");
      case Shown::kFileRefused:
        return std::string("{\"state\": \"refused\"}");
      case Shown::kVaries:
        return std::string("{\"state\": \"varies\"}");
      case Shown::kFigure:
        break;
    }
    return "{\"state\": \"figure\", \"balance\": \"" + Plain(account.balance) +
           "\", \"splits\": " + (account.splits ? std::to_string(*account.splits) : "null") + "}";
  };
  json += "  \"accounts\": [";
  // Tracks whether a comma is needed, and is shared by this loop and the one for created accounts,
  // since both fill the same array. It also decides how the closing bracket is laid out.
  bool first = true;
  for (const AccountReport& account : model.accounts) {
    json += std::string(first ? "" : ",") + "\n    {\"name\": " + text(account.name) +
            ", \"created\": " + (account.account ? "false" : "true") + ", \"register\": " +
            (account.register_file.empty() ? "null" : name(account.register_file)) +
            ",\n     \"mym\": ";
    first = false;
    // Only a table account has figures from MYM. Its index also selects the entry of the check
    // that supplies "agrees".
    if (account.account) {
      json +=
          "{\"balance\": \"" + Plain(account.mym_balance) +
          "\", \"entries\": " + std::to_string(account.mym_entries) + ", \"agrees\": " +
          (model.check->accounts[*account.account].verdict == Verdict::kAgrees ? "true" : "false") +
          "}";
    } else {
      json += "null";
    }
    json += ",\n     \"shows\": " + shows(account) +
            ", \"arrives\": " + (account.arrives ? "true" : "false") +
            ",\n     \"causes\": " + notes(account.causes, true) +
            ",\n     \"fixes\": " + notes(account.fixes, false);
    // Each program's figures sit beside the fixed keys of the account under the program's own key,
    // so a program's key must differ from "name", "mym", "shows" and the rest. A created account
    // that this program does not make is written as predicted but not appearing.
    for (const ImportPrediction& prediction : predictions) {
      std::optional<std::size_t> index = account.account;
      if (!index) {
        index = IndexNamed(prediction, account.name);
      }
      json += ",\n     \"" + std::string(prediction.rules->key) + "\": " +
              (index ? program_figures(prediction.accounts[*index])
                     : std::string("{\"predicted\": true, \"appears\": false}"));
    }
    json += "}";
  }
  // Accounts that the programs of the last section create, beyond those of the model's.
  for (const std::string& created : CreatedNames(predictions)) {
    // The model may already hold this created account, and it was then written above. Skipping it
    // keeps the name from being listed twice as created.
    if (std::any_of(model.accounts.begin(), model.accounts.end(),
                    [&](const AccountReport& a) { return !a.account && a.name == created; })) {
      continue;
    }
    // The fixed keys are the same as for the model's accounts, filled with null, false or empty
    // lists, so a reader can treat both kinds alike.
    json += std::string(first ? "" : ",") + "\n    {\"name\": " + text(created) +
            ", \"created\": true, \"register\": null, \"mym\": null, \"shows\": null, "
            "\"arrives\": false, \"causes\": [], \"fixes\": []";
    first = false;
    for (const ImportPrediction& prediction : predictions) {
      const std::optional<std::size_t> index = IndexNamed(prediction, created);
      json += ",\n     \"" + std::string(prediction.rules->key) + "\": " +
              (index ? program_figures(prediction.accounts[*index])
                     : std::string("{\"predicted\": true, \"appears\": false}"));
    }
    json += "}";
  }
  json += first ? "],\n" : "\n  ],\n";
  json += "  \"findings\": [";
  first = true;
  // Shared by the check's findings and the programs' causes. The "account" key is left out when
  // the name is empty, as it is for all of the check's findings.
  const auto finding = [&](std::string_view kind, const std::string& file, std::size_t line,
                           std::string_view what, std::string_view account) {
    json += std::string(first ? "" : ",") + "\n    {\"kind\": \"" + std::string(kind) +
            "\", \"file\": " + name(file) + ", \"line\": " + std::to_string(line) +
            (account.empty() ? "" : ", \"account\": " + text(account)) +
            ", \"text\": " + text(what) + "}";
    first = false;
  };
  for (const Finding& found : *model.findings) {
    finding(FindingKindKey(found.kind), found.file, found.line, found.what, "");
  }
  // The causes join the findings with the program's key as their kind. cause.account is an index
  // into the accounts of the same prediction, not into the model's.
  for (const ImportPrediction& prediction : predictions) {
    for (const ArrivalCause& cause : prediction.causes) {
      finding(prediction.rules->key, cause.file, cause.line, cause.text,
              prediction.accounts[cause.account].name);
    }
  }
  json += first ? "],\n" : "\n  ],\n";
  json += "  \"balances\": [";
  first = true;
  for (const BalanceRewrite& rewrite : model.rewrites) {
    json += std::string(first ? "" : ",") + "\n    {\"file\": " + name(rewrite.file) +
            ", \"line\": " + std::to_string(rewrite.line) +
            ", \"action\": " + text(rewrite.action) + ", \"text\": " + text(rewrite.text) + "}";
    first = false;
  }
  // No comma follows this bracket, because the journal part is optional and brings its own in
  // front.
  json += first ? "]" : "\n  ]";
  // Any format other than Beancount is passed on as Ledger, so a new journal format needs its own
  // case here.
  if (model.journal) {
    json += ",\n  \"journal\": ";
    json += JournalNotesJson(*model.journal, model.format == OutputFormat::kBeancount
                                                 ? JournalFormat::kBeancount
                                                 : JournalFormat::kLedger);
  }
  json += "\n}\n";
}

}  // namespace pellucor
