// Inputs shared by the benchmarks: the headers MYM writes, amounts as MYM writes them, and the
// register of 65,535 entries (each with a memo line and two category lines) that the readers and
// the window are measured on.
#pragma once

#include <cstddef>
#include <string>

namespace pellucor::bench {

constexpr int kLargestRegister = 65535;

constexpr const char* kAccountListHeader =
    "\"Account List\",\"12/31/97\"\r\n"
    "\"Name\",\"Number\",\"Type\",\"Last Check\",\"Bank\",\"Transactions\",\"Opened\","
    "\"Reconciled\",\"Balance\",\"Rate\",\"Credit Limit\",\"Due\",\"Current Balance\"\r\n";

// The two header lines of the register of account_name.
inline std::string RegisterHeader(const std::string& account_name) {
  return "\"" + account_name +
         "\",\"Register\"\r\n"
         "\"Num\",\"Date\",\"Payee\",\"Status\",\"Payment\",\"Deposit\",\"Balance\"\r\n";
}

// cents as MYM writes an amount: thousands separated by commas, two decimals.
inline std::string Amount(long long cents) {
  std::string text = cents < 0 ? "-" : "";
  cents = cents < 0 ? -cents : cents;
  std::string whole = std::to_string(cents / 100);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) {
    whole.insert(static_cast<std::size_t>(at), 1, ',');
  }
  text +=
      whole + "." + static_cast<char>('0' + cents % 100 / 10) + static_cast<char>('0' + cents % 10);
  return text;
}

// Household Checking's register with kLargestRegister alike entries, each with a memo line and
// two category lines.
inline std::string LargestRegisterText() {
  std::string text = RegisterHeader("Household Checking");
  for (int i = 0; i < kLargestRegister; ++i) {
    const std::string n = std::to_string(i);
    text +=
        "\"" + n + "\",\"12/03/97\",\"Grocer, Main Street\",\"R\",\"45.20\",\"\",\"1,954.80\",\r\n";
    text += "\"Weekly shopping " + n + "\"\r\n";
    text += ",\"40.20\",\"Food\",\"E\"\r\n";
    text += ",\"5.00\",\"Household\",\"E\"\r\n";
  }
  return text;
}

}  // namespace pellucor::bench
