/*
 * Turns the program's argument words into a CommandLine: the options, the file names and, on bad
 * input, one usage error. A single pass over the words sends options to a chain of branches and
 * the other words to the file lists. Options that take values draw them from the same cursor the
 * main loop uses, so the order of reads decides which word belongs to what. The first error ends
 * the pass, and rules about combinations of options are checked only after a pass without one. The
 * option table and the help text are also handed out from here.
 */
#include "cli/command_line.h"

#include "base/quoted.h"
#include "check/importers.h"
#include "conversion/formats.h"

namespace pellucor {
namespace {

// One option as typed: its name ("-o", "--output") and a value joined to it by "=", if any.
struct TypedOption {
  std::string_view name;
  // Absent and empty differ: "--output=" gives an empty value, which is then refused, while
  // "--output" gives none and makes the parser read the next argument.
  std::optional<std::string_view> joined_value;
};

// Only long options are split, at the first "=": "--output=a=b" gives "--output" and "a=b". A
// short option stays whole, so "-o=x" is looked up under that full text and is unknown.
TypedOption SplitOption(std::string_view arg) {
  if (arg.starts_with("--")) {
    const std::size_t equals = arg.find('=');
    if (equals != std::string_view::npos) {
      return {arg.substr(0, equals), arg.substr(equals + 1)};
    }
  }
  return {arg, std::nullopt};
}

// A new option needs a row here and a branch in Parser::Option: without the row it is refused
// before the branches are tried, and without the branch it falls through to the last "unknown
// option". An empty first field means there is no short form.
constexpr OptionName kOptions[] = {
    {"-r", "--register", "ACCOUNT FILE"},
    {"-o", "--output", "FILE"},
    {"", "--format", "FORMAT"},
    {"-l", "--list", ""},
    {"", "--check", ""},
    {"", "--report", "FILE"},
    {"", "--strict", ""},
    {"-q", "--quiet", ""},
    {"-e", "--encoding", "NAME"},
    {"", "--for", "PROGRAM"},
    {"", "--balances", "mym"},
    {"", "--report-format", "FORMAT"},
    {"-h", "--help", ""},
    {"", "--version", ""},
};

bool Known(std::string_view name) {
  for (const OptionName& option : kOptions) {
    // The empty short names in the table are skipped, so that they can never count as a match.
    if (name == option.long_name || (!option.short_name.empty() && name == option.short_name)) {
      return true;
    }
  }
  return false;
}

bool Is(std::string_view name, std::string_view short_name, std::string_view long_name) {
  return name == short_name || name == long_name;
}

// Serves one parse: the cursor and the result build up in its fields and are not reset.
class Parser {
 public:
  explicit Parser(std::span<const std::string_view> args) : args_(args) {}

  CommandLine Parse() {
    bool options_ended = false;
    // An error recorded by any helper stops the loop here, which is why the helpers can report one
    // and simply return.
    while (next_ < args_.size() && result_.usage_error.empty()) {
      const std::string_view arg = args_[next_++];
      // Only the first "--" is dropped; after it, words that begin with "-" are file names, and so
      // is a second "--". A lone "-" is too short to be an option and counts as a file name
      // anywhere.
      if (!options_ended && arg == "--") {
        options_ended = true;
      } else if (!options_ended && arg.size() > 1 && arg.front() == '-') {
        if (!Option(SplitOption(arg))) {
          // Returning here skips CheckWhole, so "--help" alone does not fail for want of an
          // account list. Words after it are not read.
          return result_;  // --help or --version
        }
      } else if (!result_.options.accounts_file.empty()) {
        result_.options.register_files.emplace_back(arg);
      } else {
        // The first plain word is the account list, and those after it are registers, wherever
        // options stand between them.
        result_.options.accounts_file = arg;
      }
    }
    if (result_.usage_error.empty()) {
      CheckWhole();
    }
    return result_;
  }

 private:
  // Handles one option; false when parsing ends here.
  bool Option(const TypedOption& option) {
    ConvertOptions& options = result_.options;
    const std::string name(option.name);
    if (!Known(name)) {
      Error("unknown option " + Quoted(name));
      // True does not mean success: the recorded error is what ends the loop. False is kept for
      // help and version.
      return true;
    }
    if (Is(name, "-h", "--help") || name == "--version") {
      options.help = name != "--version";
      options.version = name == "--version";
      return false;
    }
    if (Is(name, "-l", "--list")) {
      Flag(option, &options.list);
    } else if (name == "--check") {
      Flag(option, &options.check);
    } else if (name == "--strict") {
      Flag(option, &options.strict);
    } else if (Is(name, "-q", "--quiet")) {
      Flag(option, &options.quiet);
    } else if (name == "--report") {
      SingleValue(option, &options.report);
    } else if (Is(name, "-o", "--output")) {
      SingleValue(option, &options.output);
    } else if (Is(name, "-e", "--encoding")) {
      SingleValue(option, &options.encoding);
    } else if (name == "--for") {
      SingleValue(option, &options.for_program);
      // The name is checked only if one was stored. After a bare "--for" at the end there is none
      // to look up, and the missing value is already reported.
      if (options.for_program && RulesNamed(*options.for_program) == nullptr) {
        Error("unknown program " + Quoted(*options.for_program) +
              " for --for (gnucash, skrooge, kmymoney, homebank or generic)");
      }
    } else if (name == "--balances") {
      // The value is only compared, not kept, so a local holds it. Because the local starts empty
      // each time, repeating "--balances mym" is accepted.
      std::optional<std::string> value;
      SingleValue(option, &value);
      if (value && *value != "mym") {
        Error("--balances takes only \"mym\", not " + Quoted(*value));
      }
      // This is set even after a wrong value, but the error then keeps CheckWhole from running on
      // it.
      options.balances_mym = true;
    } else if (name == "--report-format") {
      std::optional<std::string> value;
      SingleValue(option, &value);
      if (value && *value != "text" && *value != "json") {
        Error("--report-format takes \"text\" or \"json\", not " + Quoted(*value));
      }
      // An absent value compares unequal to "json", so it leaves the text format. When the option
      // is repeated, the last one counts.
      options.report_json = value == "json";
    } else if (name == "--format") {
      Format(option);
    } else if (Is(name, "-r", "--register")) {
      const std::optional<std::string_view> account = Value(option);
      // The second read passes no joined value; otherwise "--register=Gold gold.csv" would yield
      // "Gold" twice. This way the account is "Gold" and the file is the next argument,
      // "gold.csv". The account must be read first, since both reads may move the cursor.
      const std::optional<std::string_view> file = Value({option.name, std::nullopt});
      if (!account || !file || file->empty()) {
        Error("option " + Quoted(name) + " needs an account and a file");
      } else {
        options.registers.push_back({std::string(*account), std::string(*file)});
      }
    } else {
      Error("unknown option " + Quoted(name));
    }
    return true;
  }

  void Format(const TypedOption& option) {
    std::optional<std::string> value;
    SingleValue(option, &value);
    if (!value) {
      return;
    }
    // The stored format has a value from the start and cannot show whether the option was typed,
    // so a separate flag detects the repeat.
    if (format_given_) {
      Error("option " + Quoted(option.name) + " is given twice");
    } else if (const FormatRow* row = FormatNamed(*value)) {
      result_.options.format = row->format;
    } else {
      std::string keys;
      for (std::size_t i = 0; i < OutputFormats().size(); ++i) {
        // Joins the keys as a sentence would: three keys a, b, c become "a, b or c", and two
        // become "a or b".
        keys += (i == 0                            ? ""
                 : i + 1 == OutputFormats().size() ? " or "
                                                   : ", ") +
                std::string(OutputFormats()[i].key);
      }
      Error("unknown format " + Quoted(*value) + ": choose " + keys);
    }
    format_given_ = true;
  }

  // Repeating a flag does no harm, as it just sets the same target again.
  void Flag(const TypedOption& option, bool* target) {
    if (option.joined_value) {
      Error("option " + Quoted(option.name) + " takes no value");
    }
    *target = true;
  }

  // The value of an option: joined to it, or the next argument.
  std::optional<std::string_view> Value(const TypedOption& option) {
    if (option.joined_value) {
      return option.joined_value;
    }
    if (next_ < args_.size()) {
      // The next word is taken whatever it looks like: "-o -l" names an output file "-l" and does
      // not ask for a list. This also lets "-o -" mean standard output.
      return args_[next_++];
    }
    return std::nullopt;
  }

  // Stores a value that may be given once. The target doubles as the "already given" mark, so it
  // must start empty, and on a repeat it keeps the first value. An empty value is refused whether
  // joined or separate.
  void SingleValue(const TypedOption& option, std::optional<std::string>* target) {
    const std::string name(option.name);
    const std::optional<std::string_view> value = Value(option);
    if (!value || value->empty()) {
      Error("option " + Quoted(name) + " needs a value");
    } else if (*target) {
      Error("option " + Quoted(name) + " is given twice");
    } else {
      *target = std::string(*value);
    }
  }

  // The order of the tests matters, as the first that matches gives the message and later ones
  // rely on the earlier.
  void CheckWhole() {
    const ConvertOptions& options = result_.options;
    if (options.accounts_file.empty()) {
      Error("no account list given");
    } else if (!options.output && !options.list && !options.check) {
      Error("nothing to do: give --output FILE, --check or --list");
    } else if (options.output && options.list) {
      Error("--list and --output cannot be used together");
    } else if (options.check && (options.output || options.list)) {
      // Output and list together were refused above, so exactly one of them is set here and the
      // message can name it.
      Error(std::string("--check and ") + (options.list ? "--list" : "--output") +
            " cannot be used together");
    } else if (options.report && options.list) {
      Error("--report and --list cannot be used together");
    } else if (options.balances_mym && !options.output) {
      Error("--balances mym changes the QIF file: give --output FILE");
    } else if (options.balances_mym && options.format != OutputFormat::kQif) {
      // A journal books MYM's own figures and asserts them; the rewrite's opening records would
      // count each balance twice.
      Error("--balances mym changes the QIF file: a journal asserts MYM's balances as they are");
    } else if (options.report_json && !options.report) {
      Error("--report-format needs --report FILE");
    } else if (options.report == "-" && options.output == "-") {
      // Both would mix in one stream. An option that was not given never equals "-", so one "-"
      // alone passes.
      Error("--report and --output cannot both go to standard output");
    }
  }

  void Error(std::string message) {
    // The first error wins, so a follow-up error cannot replace the one that caused it.
    if (result_.usage_error.empty()) {
      result_.usage_error = std::move(message);
    }
  }

  std::span<const std::string_view> args_;
  // Index of the next unread argument, advanced by both Parse and Value; equal to the number of
  // arguments once all are read.
  std::size_t next_ = 0;
  bool format_given_ = false;
  CommandLine result_;
};

}  // namespace

// On a usage error the options hold only what was read up to then, so callers must look at the
// error before using them.
CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  return Parser(args).Parse();
}

std::span<const OptionName> ParserOptions() {
  // The table is static, so the returned view stays valid for the whole run.
  return kOptions;
}

std::string UsageText() {
  // Written by hand, not built from kOptions, so a changed option must be changed here too. In
  // this raw string a closing parenthesis directly followed by a double quote would end the text
  // early.
  return R"(Usage: pellucor-convert [OPTIONS] ACCOUNTS.csv [REGISTER.csv ...]
   or: pellucor-convert [OPTIONS] FOLDER
Converts MYM's CSV exports, an account list and one register per account, into one QIF file
(or a journal that hledger and ledger read, or a beancount file: see --format).

Each register names its account in its first line ("Gold Card","Register"): the registers given
after the account list are read into the accounts they name. A FOLDER stands for its .csv files:
the one whose first line begins with "Account List" is the account list, those whose first line
names an account and "Register" are its registers. A register whose account is not in the list,
or whose name several accounts share, two registers for one account, or another file is an error
that names the file; give such a register its account with -r.

  -r, --register ACCOUNT FILE  read FILE as the register of ACCOUNT: its name as stored (after
                               trimming and the 29-character cut), or #N for the N-th account,
                               counted from 1. May be repeated; naming one account twice is an
                               error. It wins over a register placed by its first line; one
                               whose first line names another account is a finding.
  -o, --output FILE            write the QIF file there ("-" for standard output)
      --format FORMAT          what --output writes: qif (the default), hledger (a journal
                               that hledger and ledger both read) or beancount. A journal
                               asserts MYM's running balance after every entry and the list's
                               balances, so that the tools check MYM's figures themselves; the
                               report lists its account names and how it books what MYM's
                               records leave open. It is UTF-8 (see --encoding; without it,
                               texts that are not UTF-8 are read as CP850).
  -l, --list                   print the account lines instead, as the main window lists them
                               ("NAME - NUMBER"), one per line
      --check                  read the files and check them against MYM's own figures, but
                               write no QIF file
      --report FILE            write the whole report there ("-" for standard output): every
                               finding, and a table per account
      --strict                 any finding fails the run: exit status 1, and no QIF file is
                               written (the report still is)
  -q, --quiet                  do not print the findings (the line per account still is)
  -e, --encoding NAME          the exports' code page (CP850, CP437, CP1252, ...): texts are then
                               converted to UTF-8 as they are written, and as findings and the
                               report quote them. Without it, bytes pass through unchanged, as
                               in the window.
      --for PROGRAM            the program that will import the file: gnucash, skrooge,
                               kmymoney, homebank or generic (the default: the QIF every
                               program reads). The report then speaks of that program only
                               (without --for it shows GnuCash and skrooge).
      --balances mym           write the file so that each account arrives in that program with
                               MYM's balance wherever MYM's figures agree with each other: opening
                               records added, one-sided transfers and splits that do not add up
                               rewritten; the report lists every record added or rewritten
                               (a QIF file only: a journal asserts MYM's balances as they are)
      --report-format FORMAT   text (the default) or json, for scripts
  -h, --help                   show this help
      --version                show the version

Findings (a value cut to its field, text passed over, a number read only in part, a figure that
disagrees with MYM's own, a first line that is not what MYM writes there) go to standard error as
FILE:LINE: what, in file order, at most 20 of each kind; then one line per account says whether
its balance agrees with MYM. Findings alone do not fail a run, unless --strict.

Exit status: 0 on success, 1 when a file cannot be read or written (or, with --strict, when there
are findings), 2 for a usage error.
)";
}

}  // namespace pellucor
