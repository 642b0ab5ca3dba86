// How the accounts will arrive in finance programs, as the report's last section shows it: a block
// per account with MYM's figures and each program's predicted balance and splits (one line where
// programs agree) followed by the causes of every difference.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/findings.h"
#include "check/balances.h"
#include "check/check.h"
#include "check/importers.h"
#include "io/line_sink.h"

namespace pellucor {

// The predictions a report shows: GnuCash's and skrooge's, or only the program of --for (none for
// "generic", whose figures the check's table already gives).
std::vector<const ImporterRules*> ReportedPrograms(const ImporterRules* for_program);

// The section the text report ends with: "How the accounts arrive in ...", handed to out in
// pieces of whole lines as it is made (an account's block each).
void WriteArrivalText(std::string_view accounts_file, const TableCheck& check,
                      std::span<const ImportPrediction> predictions,
                      std::span<const BalanceRewrite> rewrites, const TextConverter* converter,
                      const std::function<void(std::string_view)>& out);

}  // namespace pellucor
