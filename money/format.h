// Amounts as the report, the findings and the journal's notes show them to a person: two
// decimals and digit groups ("2,110.57", "-312.40"), a zero without a sign, and a magnitude of
// 10^15 or more, which no file can write exactly, as "10^15 or more". (The files themselves write
// amounts without digit groups: Decimal::FormatHundredths.)
#pragma once

#include <cstdint>
#include <string>

#include "money/decimal.h"
#include "money/sum.h"

namespace pellucor {

std::string FormatMoney(const Decimal& value);
std::string FormatMoney(const Sum& value);
std::string FormatMoney(std::int64_t hundredths);  // a count of hundredths: -31240 is "-312.40"

}  // namespace pellucor
