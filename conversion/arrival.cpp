#include "conversion/arrival.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/quoted.h"
#include "conversion/report.h"
#include "money/decimal.h"

namespace pellucor {
namespace {

std::string Money(const Sum& sum) {
  return FormatMoney(sum);
}

std::string Plain(const Sum& sum) {
  return sum.PlainText();
}

std::string Entries(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// A row with the label in a column of its own, as the report's account tables have them.
void Row(std::string_view label, std::string_view value, std::string* text) {
  constexpr std::size_t kLabelWidth = 20;
  text->append("  ").append(label);
  text->append(kLabelWidth > label.size() ? kLabelWidth - label.size() : 1, ' ');
  text->append(value).append("\n");
}

std::string Location(const std::string& file, std::size_t line) {
  return line == 0 ? file : file + ":" + std::to_string(line);
}

// The accounts a prediction holds beyond the table: those the import creates, by name.
std::vector<std::string> CreatedNames(std::span<const ImportPrediction> predictions) {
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
  if (account.verdict == Verdict::kNoRegister) {
    const MymFigures mym = FiguresOf(account);
    if (!mym.balance.IsZero() || mym.entries != 0) {
      causes.push_back(list + "no register was converted: MYM's balance of " + Money(mym.balance) +
                       " and its " + Entries(mym.entries) + " are not in the QIF file");
    }
    return causes;
  }
  if (!account.opening.IsZero()) {
    causes.push_back(Escaped(account.register_file) + ": the register starts from " +
                     FormatMoney(account.opening) + ", which the QIF file does not carry");
  }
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

}  // namespace

std::vector<const ImporterRules*> ReportedPrograms(const ImporterRules* for_program) {
  if (for_program == nullptr) {
    return {&RulesFor(Program::kGnuCash), &RulesFor(Program::kSkrooge)};
  }
  if (for_program->program == Program::kGeneric) {
    return {};
  }
  return {for_program};
}

std::string ArrivalText(std::string_view accounts_file, const TableCheck& check,
                        std::span<const ImportPrediction> predictions,
                        std::span<const BalanceRewrite> rewrites, const TextConverter* converter) {
  std::string text;
  if (!rewrites.empty()) {
    text += "\nWritten for MYM's balances (--balances mym)\n";
    for (const BalanceRewrite& rewrite : rewrites) {
      text += "  " + Escaped(Location(rewrite.file, rewrite.line)) + ": " + rewrite.action + ": " +
              ShownText(rewrite.text, converter) + "\n";
    }
  }
  if (predictions.empty()) {
    return text;
  }
  std::string programs;
  for (std::size_t p = 0; p < predictions.size(); ++p) {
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
    text += "\n" + ShownText(name, converter) + "\n";
    std::vector<std::pair<std::string, std::vector<std::string>>> lines;
    if (mym) {
      lines.push_back({Money(mym->balance) + " in " + Entries(mym->entries) +
                           (mym->has_register ? "" : " (no register)"),
                       {"MYM"}});
    } else {
      lines.push_back({"no such account", {"MYM"}});
    }
    for (std::size_t p = 0; p < predictions.size(); ++p) {
      const ArrivingAccount* arriving = index[p] ? &predictions[p].accounts[*index[p]] : nullptr;
      std::string words = arriving != nullptr ? ArrivalWords(*arriving) : "does not appear";
      const std::string program(predictions[p].rules->name);
      if (mym && arriving != nullptr && arriving->predicted && arriving->appears &&
          arriving->balance == mym->balance && arriving->splits == mym->entries) {
        lines.front().second.push_back(program);
        continue;
      }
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
      Row(label, words, &text);
    }
    for (const std::string& cause : mym_causes) {
      text += "    " + ShownText(cause, converter) + "\n";
    }
    // A cause that several programs share is told once, naming them all.
    std::vector<std::pair<std::string, std::vector<std::string>>> causes;
    for (std::size_t p = 0; p < predictions.size(); ++p) {
      if (!index[p]) {
        continue;
      }
      const std::string program(predictions[p].rules->name);
      for (const ArrivalCause& cause : predictions[p].causes) {
        if (cause.account != *index[p]) {
          continue;
        }
        std::string rest = cause.text;
        if (rest.starts_with(program + " ")) {
          rest.erase(0, program.size() + 1);
        }
        rest.insert(0, Location(cause.file, cause.line) + "\n");
        auto same = std::find_if(causes.begin(), causes.end(),
                                 [&](const auto& known) { return known.first == rest; });
        if (same == causes.end()) {
          causes.push_back({rest, {program}});
        } else {
          same->second.push_back(program);
        }
      }
    }
    for (const auto& [cause, programs_of] : causes) {
      const std::size_t cut = cause.find('\n');
      std::string who;
      for (std::size_t s = 0; s < programs_of.size(); ++s) {
        who += (s == 0 ? "" : s + 1 == programs_of.size() ? " and " : ", ") + programs_of[s];
      }
      text += "    " + Escaped(cause.substr(0, cut)) + ": " + who +
              (programs_of.size() == 1 ? " " : ": ") + ShownText(cause.substr(cut + 1), converter) +
              "\n";
    }
  };
  for (std::size_t a = 0; a < check.accounts.size(); ++a) {
    const AccountCheck& account = check.accounts[a];
    const MymFigures mym = FiguresOf(account);
    std::vector<std::optional<std::size_t>> index(predictions.size(), a);
    block(account.name, mym, MymCauses(accounts_file, account), index);
  }
  for (const std::string& name : CreatedNames(predictions)) {
    std::vector<std::optional<std::size_t>> index;
    for (const ImportPrediction& prediction : predictions) {
      index.push_back(IndexNamed(prediction, name));
    }
    block(name + " (created by the import)", std::nullopt, {}, index);
  }
  return text;
}

std::vector<ArrivalLine> ArrivalSummaryLines(const TableCheck& check,
                                             const ImportPrediction& prediction) {
  const std::string program(prediction.rules->name);
  const auto first_cause = [&](std::size_t index) -> std::string {
    for (const ArrivalCause& cause : prediction.causes) {
      if (cause.account == index) {
        return ": " + cause.text + " (" + Location(cause.file, cause.line) + ")";
      }
    }
    return "";
  };
  const auto shows = [&](const ArrivingAccount& account) {
    if (!account.predicted) {
      return "what " + program + " will show is not predicted";
    }
    if (!account.appears) {
      return program + " will not show it";
    }
    return program + " will show " + ArrivalWords(account);
  };
  std::vector<ArrivalLine> lines;
  for (std::size_t a = 0; a < prediction.accounts.size(); ++a) {
    const ArrivingAccount& account = prediction.accounts[a];
    ArrivalLine line{account.name, false, a < check.accounts.size()};
    if (line.listed) {
      const MymFigures mym = FiguresOf(check.accounts[a]);
      line.as_mym = account.predicted && account.appears && account.balance == mym.balance &&
                    account.splits == mym.entries;
      line.text += ": " + shows(account) +
                   (line.as_mym ? ", as MYM"
                                : "; MYM says " + Money(mym.balance) + " in " +
                                      Entries(mym.entries) + first_cause(a));
    } else {
      line.text += " (created by the import): " + shows(account) + first_cause(a);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string ArrivalSummaryText(const TableCheck& check, const ImportPrediction& prediction,
                               const TextConverter* converter) {
  std::string text;
  for (const ArrivalLine& line : ArrivalSummaryLines(check, prediction)) {
    text += ShownText(line.text, converter) + "\n";
  }
  return text;
}

std::string ReportJson(std::string_view accounts_file, const Findings& findings,
                       const TableCheck& check, std::span<const ImportPrediction> predictions,
                       std::span<const BalanceRewrite> rewrites, const TextConverter* converter,
                       std::string_view journal) {
  const HighBytes shown = converter != nullptr ? HighBytes::kUtf8 : HighBytes::kLatin1;
  const auto text = [&](std::string_view value) {
    return JsonString(ShownText(value, converter), shown);
  };
  // A file name is written as UTF-8 when it is UTF-8, whatever the code page of the records.
  const auto name = [&](std::string_view value) {
    return JsonString(value, HighBytes::kUtf8WhenValid);
  };
  std::string json = "{\n  \"accounts_file\": " + name(accounts_file) + ",\n  \"programs\": [";
  for (std::size_t p = 0; p < predictions.size(); ++p) {
    const ImporterRules& rules = *predictions[p].rules;
    json += std::string(p == 0 ? "" : ",") + "\n    {\"key\": \"" + std::string(rules.key) +
            "\", \"name\": \"" + std::string(rules.name) + "\", \"version\": " +
            (rules.version.empty() ? "null" : "\"" + std::string(rules.version) + "\"") +
            ", \"measured\": " + (rules.version.empty() ? "false" : "true") + "}";
  }
  json += predictions.empty() ? "],\n" : "\n  ],\n";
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
  json += "  \"accounts\": [";
  bool first = true;
  for (std::size_t a = 0; a < check.accounts.size(); ++a) {
    const AccountCheck& account = check.accounts[a];
    const MymFigures mym = FiguresOf(account);
    json += std::string(first ? "" : ",") + "\n    {\"name\": " + text(account.name) +
            ", \"created\": false, \"register\": " +
            (account.register_file.empty() ? "null" : name(account.register_file)) +
            ",\n     \"mym\": {\"balance\": \"" + Plain(mym.balance) +
            "\", \"entries\": " + std::to_string(mym.entries) +
            ", \"agrees\": " + (account.verdict == Verdict::kAgrees ? "true" : "false") + "}";
    first = false;
    for (const ImportPrediction& prediction : predictions) {
      json += ",\n     \"" + std::string(prediction.rules->key) +
              "\": " + program_figures(prediction.accounts[a]);
    }
    json += "}";
  }
  for (const std::string& created : CreatedNames(predictions)) {
    json += std::string(first ? "" : ",") + "\n    {\"name\": " + text(created) +
            ", \"created\": true, \"register\": null, \"mym\": null";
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
  const auto finding = [&](std::string_view kind, const std::string& file, std::size_t line,
                           std::string_view what, std::string_view account) {
    json += std::string(first ? "" : ",") + "\n    {\"kind\": \"" + std::string(kind) +
            "\", \"file\": " + name(file) + ", \"line\": " + std::to_string(line) +
            (account.empty() ? "" : ", \"account\": " + text(account)) +
            ", \"text\": " + text(what) + "}";
    first = false;
  };
  for (const Finding& found : findings) {
    finding(FindingKindKey(found.kind), found.file, found.line, found.what, "");
  }
  for (const ImportPrediction& prediction : predictions) {
    for (const ArrivalCause& cause : prediction.causes) {
      finding(prediction.rules->key, cause.file, cause.line, cause.text,
              prediction.accounts[cause.account].name);
    }
  }
  json += first ? "],\n" : "\n  ],\n";
  json += "  \"balances\": [";
  first = true;
  for (const BalanceRewrite& rewrite : rewrites) {
    json += std::string(first ? "" : ",") + "\n    {\"file\": " + name(rewrite.file) +
            ", \"line\": " + std::to_string(rewrite.line) +
            ", \"action\": " + text(rewrite.action) + ", \"text\": " + text(rewrite.text) + "}";
    first = false;
  }
  json += first ? "]" : "\n  ]";
  if (!journal.empty()) {
    json += ",\n  \"journal\": ";
    json += journal;
  }
  return json + "\n}\n";
}

}  // namespace pellucor
