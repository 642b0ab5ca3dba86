/*
 * Checks how an argument list becomes either a set of options or the text of one usage error, and
 * that the parser, the help text and the manual page agree on the option names. The first test
 * works from the parser's table of options to both texts and then from the texts back to the
 * table. The others pass literal arguments through one small helper and compare the fields or the
 * message that come back. They share no state and can run in any order. Apart from the manual page
 * no file is read, so the file names in the arguments are mere text.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/testing.h"

namespace pellucor {
namespace {

// Takes a vector so that tests can pass a plain braced list. The vector is gone once this returns,
// but its views point to literals or to text that the caller still holds.
CommandLine Parse(std::vector<std::string_view> args) {
  return ParseCommandLine(args);
}

// Every option the parser takes is in --help and in the manual page, and the parser takes every
// option named there: an option missing from one of the three fails here.
TEST(CommandLineTest, HelpAndManualPageNameEveryOptionTheParserTakes) {
  const std::string help = UsageText();
  const std::string manual =
      testing::ReadFile(std::filesystem::path(PELLUCOR_SOURCE_DIR) / "docs" / "pellucor-convert.1");
  // The manual page writes a hyphen as \-.
  const auto in_manual = [&](std::string_view name) {
    std::string escaped;
    for (const char c : name) {
      // Both branches are strings because the two sides of ?: need a common type.
      escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    }
    return manual.find(escaped) != std::string::npos;
  };
  for (const OptionName& option : ParserOptions()) {
    SCOPED_TRACE(std::string(option.long_name));
    for (const std::string_view name : {option.short_name, option.long_name}) {
      // An option may lack a short or a long form; its name is then empty, and there is nothing to
      // look for.
      if (name.empty()) {
        continue;
      }
      // A two-character name is the short form, which the help text follows with a comma, as in
      // "-o, "; a long one is followed by a space. The space keeps "--report" from matching
      // "--report-format".
      EXPECT_NE(help.find(std::string(name) + (name.size() == 2 ? ", " : " ")), std::string::npos);
      EXPECT_TRUE(in_manual(name));
      std::vector<std::string_view> args = {name};
      if (option.value == "ACCOUNT FILE") {
        args.insert(args.end(), {"Wallet", "wallet.csv"});
      } else if (!option.value.empty()) {
        // FORMAT stands for different choices: --format gets "qif", the other option "text". The
        // option is told by its long name, so this also holds while its short name is tried.
        // Placeholders not listed here, such as a file's, serve as their own value.
        args.push_back(option.value == "FORMAT" && option.long_name == "--format" ? "qif"
                       : option.value == "FORMAT"                                 ? "text"
                       : option.value == "PROGRAM"                                ? "gnucash"
                                                                                  : option.value);
      }
      args.push_back("accounts.csv");
      // Only an unknown option counts as a failure. Other errors are expected: "-q accounts.csv",
      // for one, gives the parser nothing to do.
      EXPECT_EQ(Parse(args).usage_error.find("unknown option"), std::string::npos);
    }
  }
  // Compares whole names, unlike the searches above, so a shortened or misspelt name in either
  // text is not accepted.
  const auto known = [](const std::string& name) {
    for (const OptionName& option : ParserOptions()) {
      if (option.long_name == name || option.short_name == name) {
        return true;
      }
    }
    return false;
  };
  // Every option that --help names, the parser takes.
  for (std::size_t at = help.find("\n      --"); at != std::string::npos;
       at = help.find("\n      --", at + 1)) {
    // Skips the line end and the six spaces, which leaves start on the first hyphen of the name.
    // The name then runs to the next space or line end.
    const std::size_t start = at + 7;
    const std::string name = help.substr(start, help.find_first_of(" \n", start) - start);
    SCOPED_TRACE(name);
    EXPECT_TRUE(known(name));
  }
  // So does every option that the manual page's list of options names (".TP", then the option).
  std::size_t listed = 0;
  for (std::size_t at = manual.find(".TP\n."); at != std::string::npos;
       at = manual.find(".TP\n.", at + 1)) {
    // The match starts at ".TP", so at + 4 is the dot of the macro on the next line. The first
    // space after it ends the macro's name, and the item begins just behind.
    const std::size_t line = manual.find(' ', at + 4) + 1;
    std::string item = manual.substr(line, manual.find('\n', line) - line);
    std::erase(item, '"');
    std::string names;  // the item without the manual page's escapes
    for (std::size_t i = 0; i < item.size(); ++i) {
      // The two characters of an escaped hyphen become one, and the extra step of i passes the
      // second. At the last character compare looks at what is left, so it does not read past the
      // end.
      if (item.compare(i, 2, "\\-") == 0) {
        names += '-';
        ++i;
      } else {
        names += item[i];
      }
    }
    if (!names.starts_with("-")) {
      continue;  // the exit statuses
    }
    // Splits the item at commas and spaces: "-o, --output FILE" gives "-o", "--output" and "FILE",
    // and the last is passed over because it has no hyphen. When no separator is left, from
    // becomes npos, which is beyond any size and ends the loop.
    for (std::size_t from = 0; from < names.size();) {
      const std::size_t end = names.find_first_of(", ", from);
      const std::string name = names.substr(from, end - from);
      if (name.starts_with("-")) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(known(name));
        ++listed;
      }
      from = end == std::string::npos ? end : names.find_first_not_of(", ", end);
    }
  }
  std::size_t names = 0;
  for (const OptionName& option : ParserOptions()) {
    // Short and long names count separately, as they do in listed, so an option with both adds 2.
    names += (option.short_name.empty() ? 0U : 1U) + (option.long_name.empty() ? 0U : 1U);
  }
  // The loop above proves that each listed name is known; the equal count shows that the page
  // neither drops an item nor repeats one.
  EXPECT_EQ(listed, names) << "each of the parser's options has its item in the manual page";
}

TEST(CommandLineTest, TakesShortLongAndJoinedForms) {
  // "-r" takes the two arguments after it, and the account's name may hold spaces because it is a
  // single argument. Repeated registers keep their order.
  const CommandLine short_forms = Parse({"-r", "Gold Card", "gold.csv", "-r", "#1", "house.csv",
                                         "-o", "out.qif", "-e", "CP850", "accounts.csv"});
  ASSERT_EQ(short_forms.usage_error, "");
  const ConvertOptions& options = short_forms.options;
  EXPECT_EQ(options.accounts_file, "accounts.csv");
  // Stops the test when the count is wrong, since the lines below index into the list.
  ASSERT_EQ(options.registers.size(), 2u);
  EXPECT_EQ(options.registers[0].account, "Gold Card");
  EXPECT_EQ(options.registers[0].file, "gold.csv");
  EXPECT_EQ(options.registers[1].account, "#1");
  EXPECT_EQ(options.registers[1].file, "house.csv");
  EXPECT_EQ(options.output, "out.qif");
  EXPECT_EQ(options.encoding, "CP850");
  EXPECT_FALSE(options.list);

  // In the joined form only the account follows the "="; the file is still the next argument. The
  // options may also come after the account list.
  const CommandLine long_forms = Parse(
      {"accounts.csv", "--register=Wallet", "wallet.csv", "--output=-", "--encoding", "CP437"});
  ASSERT_EQ(long_forms.usage_error, "");
  EXPECT_EQ(long_forms.options.accounts_file, "accounts.csv");
  ASSERT_EQ(long_forms.options.registers.size(), 1u);
  EXPECT_EQ(long_forms.options.registers[0].account, "Wallet");
  EXPECT_EQ(long_forms.options.registers[0].file, "wallet.csv");
  EXPECT_EQ(long_forms.options.output, "-");
  EXPECT_EQ(long_forms.options.encoding, "CP437");

  const CommandLine checking =
      Parse({"--check", "--strict", "-q", "--report", "report.txt", "accounts.csv"});
  ASSERT_EQ(checking.usage_error, "");
  EXPECT_TRUE(checking.options.check);
  EXPECT_TRUE(checking.options.strict);
  EXPECT_TRUE(checking.options.quiet);
  EXPECT_EQ(checking.options.report, "report.txt");
  // The output is an optional value: "not given" differs from any name, which is how --check and
  // --list runs are told from conversions.
  EXPECT_FALSE(checking.options.output.has_value());
  const CommandLine quiet_long = Parse({"--quiet", "--report=-", "-o", "x.qif", "accounts.csv"});
  ASSERT_EQ(quiet_long.usage_error, "");
  EXPECT_TRUE(quiet_long.options.quiet);
  EXPECT_EQ(quiet_long.options.report, "-");
  EXPECT_FALSE(quiet_long.options.strict);

  // Files after the account list are registers, placed by their first lines.
  const CommandLine whole = Parse({"accounts.csv", "gold.csv", "-o", "x.qif", "wallet.csv"});
  ASSERT_EQ(whole.usage_error, "");
  EXPECT_EQ(whole.options.accounts_file, "accounts.csv");
  EXPECT_EQ(whole.options.register_files, (std::vector<std::string>{"gold.csv", "wallet.csv"}));

  const CommandLine list = Parse({"--list", "accounts.csv"});
  ASSERT_EQ(list.usage_error, "");
  EXPECT_TRUE(list.options.list);
  EXPECT_FALSE(list.options.output.has_value());
}

// The last case puts --format ahead of the output, so the order of the two does not matter.
TEST(CommandLineTest, FormatIsQifUnlessAnotherIsNamed) {
  EXPECT_EQ(Parse({"-o", "x.qif", "accounts.csv"}).options.format, OutputFormat::kQif);
  EXPECT_EQ(Parse({"-o", "x", "--format", "qif", "accounts.csv"}).options.format,
            OutputFormat::kQif);
  EXPECT_EQ(Parse({"-o", "x", "--format=hledger", "accounts.csv"}).options.format,
            OutputFormat::kHledger);
  EXPECT_EQ(Parse({"--format", "beancount", "-o", "x", "accounts.csv"}).options.format,
            OutputFormat::kBeancount);
}

TEST(CommandLineTest, ValuesAndNamesThatLookLikeOptions) {
  // A value is taken as it stands, and "--" ends the options.
  const CommandLine parsed = Parse({"-r", "-odd name-", "-", "-o", "-", "--", "-accounts.csv"});
  ASSERT_EQ(parsed.usage_error, "");
  EXPECT_EQ(parsed.options.registers[0].account, "-odd name-");
  EXPECT_EQ(parsed.options.registers[0].file, "-");
  EXPECT_EQ(parsed.options.output, "-");
  EXPECT_EQ(parsed.options.accounts_file, "-accounts.csv");
  // A lone "-" is a file name.
  EXPECT_EQ(Parse({"-l", "-"}).options.accounts_file, "-");
}

// Arguments are taken from left to right and the first that settles the matter wins: "--help
// --bogus" shows the help, while "--bogus --help" is an error.
TEST(CommandLineTest, HelpAndVersionEndTheParsing) {
  EXPECT_TRUE(Parse({"-h"}).options.help);
  EXPECT_TRUE(Parse({"accounts.csv", "--help", "--bogus"}).options.help);
  EXPECT_EQ(Parse({"accounts.csv", "--help", "--bogus"}).usage_error, "");
  EXPECT_TRUE(Parse({"--version"}).options.version);
  EXPECT_EQ(Parse({"--bogus", "--help"}).usage_error, "unknown option '--bogus'");
}

TEST(CommandLineTest, NamesWhatIsWrong) {
  struct Case {
    std::vector<std::string_view> args;
    const char* error;
  };
  // Some rules the cases fix: long names cannot be shortened (--out), short ones cannot be bundled
  // (-lo), and format names are case-sensitive. "-e" and "--encoding" are one option, so giving
  // both is a repetition, reported under the later spelling. In "--check --report accounts.csv"
  // the report takes the file name as its value, which leaves no account list.
  const Case cases[] = {
      {{}, "no account list given"},
      {{"-l"}, "no account list given"},
      {{"accounts.csv"}, "nothing to do: give --output FILE, --check or --list"},
      {{"-x", "accounts.csv"}, "unknown option '-x'"},
      {{"--out", "f", "accounts.csv"}, "unknown option '--out'"},
      {{"-lo", "f", "accounts.csv"}, "unknown option '-lo'"},
      {{"accounts.csv", "-o"}, "option '-o' needs a value"},
      {{"accounts.csv", "--output="}, "option '--output' needs a value"},
      {{"accounts.csv", "-l", "--encoding"}, "option '--encoding' needs a value"},
      {{"accounts.csv", "-l", "-r", "Wallet"}, "option '-r' needs an account and a file"},
      {{"accounts.csv", "-l", "--register"}, "option '--register' needs an account and a file"},
      {{"accounts.csv", "--list=yes"}, "option '--list' takes no value"},
      {{"-o", "a", "-o", "b", "accounts.csv"}, "option '-o' is given twice"},
      {{"-l", "-e", "CP850", "--encoding=CP437", "accounts.csv"},
       "option '--encoding' is given twice"},
      {{"-l", "-o", "out.qif", "accounts.csv"}, "--list and --output cannot be used together"},
      {{"--check", "-o", "out.qif", "accounts.csv"},
       "--check and --output cannot be used together"},
      {{"--check", "-l", "accounts.csv"}, "--check and --list cannot be used together"},
      {{"--report", "r.txt", "-l", "accounts.csv"}, "--report and --list cannot be used together"},
      {{"--report", "-", "-o", "-", "accounts.csv"},
       "--report and --output cannot both go to standard output"},
      {{"--check", "--report", "accounts.csv"}, "no account list given"},
      {{"--check", "--report=", "accounts.csv"}, "option '--report' needs a value"},
      {{"--check", "--strict=yes", "accounts.csv"}, "option '--strict' takes no value"},
      {{"--check", "--quiet=1", "accounts.csv"}, "option '--quiet' takes no value"},
      {{"--check=no", "accounts.csv"}, "option '--check' takes no value"},
      {{"-o", "x", "--format", "csv", "accounts.csv"},
       "unknown format 'csv': choose qif, hledger or beancount"},
      {{"-o", "x", "--format", "HLEDGER", "accounts.csv"},
       "unknown format 'HLEDGER': choose qif, hledger or beancount"},
      {{"-o", "x", "--format=", "accounts.csv"}, "option '--format' needs a value"},
      {{"-o", "x", "--format", "qif", "--format=beancount", "accounts.csv"},
       "option '--format' is given twice"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.args).usage_error, c.error);
  }
}

}  // namespace
}  // namespace pellucor
