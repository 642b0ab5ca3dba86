// Fuzz target: what the main window does with exports, through the same calls of the core and
// without a window: it loads the account list and registers, exports the QIF file and checks the
// table against MYM's own figures.
//
// Input: text cut at NUL bytes: the first piece is the account list, each further piece the
// register of the next account, counted from 0 (an empty piece loads none; with more pieces than
// accounts the count starts again at 0, and a register loaded there replaces the one before, as
// loading another register in the window does). Files are named as the window names them.
//
// Every load succeeds unless its text is wide Unicode. The export succeeds, or fails saying why.
// The check never fails and never throws, gives the same with and without a list of findings and
// the same twice; it has a result for every account, each verdict agrees with its reason, every
// finding names a file that was loaded, and every figure can be shown. Every memory block is
// given back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "check/check.h"
#include "conversion/conversion.h"
#include "fuzz/fuzz_support.h"
#include "mym/mym.h"

namespace {

namespace fs = std::filesystem;
using pellucor::fuzzing::Require;

// Each account's summary and every finding, as the fronts show them.
std::vector<std::string> Shown(const pellucor::TableCheck& check,
                               const pellucor::Findings& findings) {
  std::vector<std::string> lines;
  for (const pellucor::AccountCheck& account : check.accounts) {
    lines.push_back(pellucor::SummaryLine(account));
    for (const pellucor::Decimal* figure : {&account.payments, &account.deposits, &account.opening,
                                            &account.computed, &account.arriving}) {
      lines.push_back(pellucor::FormatMoney(*figure));
    }
    for (const auto* figure : {&account.balance, &account.current_balance}) {
      lines.push_back(*figure ? pellucor::FormatMoney(**figure) : "-");
    }
  }
  for (const pellucor::Finding& finding : findings) {
    lines.push_back(pellucor::FindingLine(finding));
  }
  return lines;
}

void CheckTheCheck(const MYM* table, std::uint16_t count, const pellucor::TableOrigin& origin,
                   const std::set<std::string>& loaded) {
  pellucor::Findings findings;
  pellucor::TableCheck check;
  const pellucor::Status status = pellucor::CheckTable(table, count, origin, &findings, &check);
  Require(status.ok, "the check completes: " + status.message);
  Require(check.accounts.size() == count, "the check has a result for every account");
  Require(check.Agreeing() <= count, "no more accounts agree than there are");
  for (const pellucor::AccountCheck& account : check.accounts) {
    Require((account.verdict == pellucor::Verdict::kAgrees) == account.reason.empty(),
            "an account has a reason exactly when it does not agree");
  }
  for (const pellucor::Finding& finding : findings) {
    Require(finding.kind == pellucor::FindingKind::kCheck, "the check's findings are of its kind");
    Require(loaded.contains(finding.file), "a finding names a loaded file: " + finding.file);
    Require(!finding.what.empty(), "a finding says what it is about");
  }
  const std::vector<std::string> shown = Shown(check, findings);

  pellucor::TableCheck without_findings;
  Require(pellucor::CheckTable(table, count, origin, nullptr, &without_findings).ok,
          "the check completes without a list of findings");
  Require(Shown(without_findings, {}) == Shown(check, {}),
          "the check gives the same without a list of findings");
  pellucor::Findings again;
  Require(Shown(pellucor::CheckTable(table, count, origin, &again), again) == shown,
          "the check gives the same twice");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> pieces =
      pellucor::fuzzing::CutAtNul({reinterpret_cast<const char*>(data), size});
  const fs::path folder = pellucor::fuzzing::PrivateFolder();
  const fs::path list_path = folder / "accounts.csv";
  Require(pellucor::fuzzing::WriteFile(list_path, pieces[0]), "cannot write the account list");

  const pellucor::fuzzing::BlockBalance balance;
  {
    // The window's conversion: the files named by their names alone.
    pellucor::Conversion conversion;
    if (!conversion.LoadAccountList(list_path, "accounts.csv").ok) {
      Require(pellucor::fuzzing::IsWideUnicode(pieces[0]),
              "the account list is read unless it is wide Unicode text");
      conversion.Release();
      balance.Check("a refused account list gives back every block");
      return 0;
    }
    std::set<std::string> loaded = {"accounts.csv"};
    const std::size_t count = conversion.count();
    for (std::size_t index = 1; index < pieces.size() && count > 0; ++index) {
      if (pieces[index].empty()) {
        continue;
      }
      const std::size_t account = (index - 1) % count;
      const std::string name = "register-" + std::to_string(index) + ".csv";
      const fs::path path = folder / name;
      Require(pellucor::fuzzing::WriteFile(path, pieces[index]), "cannot write the register");
      if (!conversion.LoadRegister(account, path, name).ok) {
        Require(pellucor::fuzzing::IsWideUnicode(pieces[index]),
                "the register is read unless it is wide Unicode text");
        continue;
      }
      loaded.insert(name);
    }

    const fs::path qif = folder / "out.qif";
    if (const pellucor::Status exported = conversion.WriteFile(qif, {}); !exported) {
      Require(!exported.message.empty(), "a failed export says why");
    }
    CheckTheCheck(conversion.accounts(), conversion.count(), conversion.origin(), loaded);
  }
  balance.Check("loading, exporting and checking give back every block");
  return 0;
}
