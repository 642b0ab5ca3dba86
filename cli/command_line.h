// Command line of pellucor-convert: what the options ask for, parsed apart from running it so
// that every usage error can be tested on its own.
//
//   pellucor-convert [OPTIONS] ACCOUNTS.csv [REGISTER.csv ...]
//   pellucor-convert [OPTIONS] FOLDER
//     -r, --register ACCOUNT FILE   (repeatable)   -o, --output FILE ("-": standard output)
//     -l, --list   --check   --report FILE ("-": standard output)   --strict   -q, --quiet
//     -e, --encoding NAME   --for PROGRAM   --balances mym   --report-format text|json
//     --format qif|hledger|beancount   -h, --help   --version
//
// Long options also take their value as --output=FILE. "--" ends the options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion.h"

namespace pellucor {

// One -r: the account as the user named it (a name as stored, or #N) and its register file.
struct RegisterOption {
  std::string account;
  std::string file;
};

struct ConvertOptions {
  std::string accounts_file;                // or a folder that holds the whole export
  std::vector<std::string> register_files;  // given without an account: placed by their headers
  std::vector<RegisterOption> registers;    // in command-line order
  std::optional<std::string> output;        // "-": standard output
  bool list = false;
  bool check = false;                      // read and check only; no QIF is written
  std::optional<std::string> report;       // where the whole report goes; "-": standard output
  bool strict = false;                     // any finding fails the run
  bool quiet = false;                      // findings are not printed
  std::optional<std::string> encoding;     // null: bytes pass through unchanged
  std::optional<std::string> for_program;  // --for: a key of check/importers.h; null: generic
  bool balances_mym = false;               // --balances mym
  bool report_json = false;                // --report-format json
  OutputFormat format = OutputFormat::kQif;
  bool help = false;
  bool version = false;
};

struct CommandLine {
  ConvertOptions options;
  std::string usage_error;  // empty when the command line is good
};

// Parses the arguments after the program name. --help and --version end the parsing: what
// follows them is not looked at.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// The text that --help prints.
std::string UsageText();

// An option the parser takes, as --help and the manual page name it: "-o", "--output", "FILE".
// The parser refuses every other name.
struct OptionName {
  std::string_view short_name;  // empty: none
  std::string_view long_name;
  std::string_view value;  // what follows it ("ACCOUNT FILE"); empty: a flag
};
std::span<const OptionName> ParserOptions();

}  // namespace pellucor
