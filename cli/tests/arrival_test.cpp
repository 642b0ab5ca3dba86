// pellucor-convert's options for the programs that import the file (--for,
// --report-format), and the report's section on how the accounts arrive, pinned as golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/convert.h"
#include "testing/files.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

// The three paths are built in this order on purpose: each later one reads kSource, and within one
// source file such constants are initialised from top to bottom. Moving kSource below them would
// join their parts to a path not yet built.
const fs::path kSource(PELLUCOR_SOURCE_DIR);
const fs::path kTestData = kSource / "cli" / "testdata";
const fs::path kFixtures = kSource / "testing" / "importers";

// The messages are compared whole, so a new program name or a reworded message has to be changed
// here as well. The two journal cases expect the same text: naming a program with --for does not
// alter the complaint about --balances.
TEST(ArrivalOptionsTest, UsageErrors) {
  struct Case {
    std::vector<std::string_view> args;
    const char* error;
  };
  const Case cases[] = {
      {{"a.csv", "--check", "--for", "quicken"},
       "unknown program 'quicken' for --for (gnucash, skrooge, kmymoney, homebank or generic)"},
      {{"a.csv", "--check", "--report-format", "json"}, "--report-format needs --report FILE"},
      {{"a.csv", "-o", "x.qif", "--balances", "list"}, "--balances takes only \"mym\", not 'list'"},
      {{"a.csv", "--check", "--balances", "mym"},
       "--balances mym changes the QIF file: give --output FILE"},
      {{"a.csv", "-o", "x.journal", "--format", "hledger", "--balances", "mym"},
       "--balances mym changes the QIF file: a journal asserts MYM's balances as they are"},
      {{"a.csv", "-o", "x.beancount", "--format=beancount", "--for", "gnucash", "--balances",
        "mym"},
       "--balances mym changes the QIF file: a journal asserts MYM's balances as they are"},
      {{"a.csv", "--check", "--report", "-", "--report-format", "xml"},
       "--report-format takes \"text\" or \"json\", not 'xml'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.args).usage_error, c.error);
  }
  // Accepted forms: a value joined with "=" (--for=gnucash) next to separate ones. The parser's
  // result is a temporary here, so its options are taken out into a variable before the checks
  // look at them.
  const ConvertOptions options =
      ParseCommandLine(std::vector<std::string_view>{"a.csv", "-o", "x.qif", "--for=gnucash",
                                                     "--report", "-", "--report-format", "json"})
          .options;
  EXPECT_EQ(options.for_program, "gnucash");
  EXPECT_TRUE(options.report_json);
}

// Runs pellucor-convert in folder, with the register N.csv of account #N; its standard output.
std::string ReportIn(const fs::path& folder, std::vector<std::string> options) {
  std::vector<std::string> args = {"accounts.csv", "-q", "--report", "-"};
  // The parser refuses a command line with nothing to do, and refuses --check together with
  // --output, so --check is added just when the caller gives no output. The search is for the
  // exact spelling "-o"; a caller must use that one.
  if (std::find(options.begin(), options.end(), "-o") == options.end()) {
    args.push_back("--check");
  }
  // Gaps in the numbers are fine: a folder with 1.csv and 3.csv gives "-r #1 1.csv -r #3 3.csv". A
  // register numbered 10 or more is not picked up.
  for (int n = 1; n <= 9; ++n) {
    if (fs::exists(folder / (std::to_string(n) + ".csv"))) {
      args.insert(args.end(), {"-r", "#" + std::to_string(n), std::to_string(n) + ".csv"});
    }
  }
  args.insert(args.end(), options.begin(), options.end());
  // The views point into the strings of args, so args must stay unchanged from here until
  // RunConvert returns.
  const std::vector<std::string_view> views(args.begin(), args.end());
  const testing::TempDir dir;
  const fs::path out = dir.path() / "out";
  // RunConvert writes to the descriptor, so the stream serves only to open and close the file and
  // never buffers any of the report. The messages go to a temporary file that is dropped unread.
  FILE* out_file = std::fopen(out.c_str(), "w");
  FILE* err_file = std::tmpfile();
  // The program runs inside the folder so that file names stay relative: the report then says
  // "1.csv:5" wherever the sources lie, and golden files can hold it. The current folder belongs
  // to the whole process, so it is put back before anything else is done.
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  const int status = RunConvert(views, fileno(out_file), err_file);
  fs::current_path(before);
  std::fclose(out_file);
  std::fclose(err_file);
  EXPECT_EQ(status, kExitSuccess);
  return testing::ReadFile(out);
}

// The same in a fixture set's folder.
std::string ReportOf(const std::string& set, std::vector<std::string> options) {
  return ReportIn(kFixtures / set, std::move(options));
}

TEST(ArrivalReportTest, CreatedAccountsHaveLinesOfTheirOwn) {
  const std::string report = ReportOf("created", {});
  // The section is compared from its heading to the end of the report, so nothing may follow it.
  // Without the heading, find gives npos and substr throws, which fails the test too.
  const std::string section = report.substr(report.find("\nHow the accounts arrive"));
  EXPECT_EQ(section, testing::ReadFile(kTestData / "created-arrival.txt"));
}

// Two lines of one record alike (the same self-transfer): GnuCash's two causes, the same at
// the same place, are told once, naming GnuCash once.
TEST(ArrivalReportTest, AProgramsCausesAlikeAtOnePlaceNameItOnce) {
  const testing::TempDir dir;
  testing::WriteFile(
      dir.path() / "accounts.csv",
      "\"Account List\",\"01/31/24\"\n"
      "\"Name\",\"Number\",\"Type\",\"Last Check\",\"Bank\",\"Transactions\","
      "\"Opened\",\"Reconciled\",\"Balance\",\"Rate\",\"Credit Limit\",\"Due\","
      "\"Current Balance\"\n"
      "\"Checking\",\"\",\"*Checking\",\"\",\"\",\"2\",\"\",\"\",\"1,540.00\",\"\",\"\","
      "\"\",\"1,540.00\",\n");
  testing::WriteFile(dir.path() / "1.csv",
                     "\"Checking\",\"Register\"\n"
                     "\"Num\",\"Date\",\"Payee\",\"Status\",\"Payment\",\"Deposit\",\"Balance\"\n"
                     "\"\",\"01/01/24\",\"Opening Balance\",\"\",\"\",\"1,500.00\",\"1,500.00\",\n"
                     ",\"1,500.00\",\"[Checking]\",\"T\"\n"
                     "\"\",\"01/03/24\",\"Correction\",\"\",\"\",\"40.00\",\"1,540.00\",\n"
                     ",\"20.00\",\"[Checking]\",\"T\"\n"
                     ",\"20.00\",\"[Checking]\",\"T\"\n");
  const std::string report = ReportIn(dir.path(), {});
  EXPECT_EQ(report.substr(report.find("\nHow the accounts arrive")),
            "\nHow the accounts arrive in GnuCash 4.13 and skrooge 2.29\n"
            "\n"
            "Checking\n"
            "  MYM, skrooge        1,540.00 in 2 entries\n"
            "  GnuCash             1,500.00 in 4 splits\n"
            "    1.csv:5: GnuCash books this later transfer of 20.00 from the account to itself "
            "against the account: it adds nothing (only a register's first record naming its own "
            "account opens it)\n");
}

TEST(ArrivalReportTest, ForOneProgramTheReportSpeaksOfItAlone) {
  const std::string report = ReportOf("names", {"--for", "gnucash"});
  // The line end after the version is part of the search: it rules out a heading that goes on with
  // "and skrooge".
  EXPECT_NE(report.find("How the accounts arrive in GnuCash 4.13\n"), std::string::npos);
  EXPECT_EQ(report.find("skrooge"), std::string::npos);
  // generic: the check's table alone, as without a program in mind.
  const std::string generic = ReportOf("names", {"--for", "generic"});
  EXPECT_EQ(generic.find("How the accounts arrive"), std::string::npos);
}

// With --balances mym, every record added or rewritten is listed, and GnuCash's figures are
// MYM's.
TEST(ArrivalReportTest, BalancesListEveryRewrite) {
  const testing::TempDir dir;
  // The QIF file goes to a folder of the test's own, which outlives the run so that the file can
  // be read below. Giving -o also keeps ReportIn from adding --check.
  const std::string qif = (dir.path() / "created.qif").string();
  std::string report = ReportOf("created", {"--for", "gnucash", "--balances", "mym", "-o", qif});
  EXPECT_EQ(report.substr(report.find("\nWritten for MYM's balances")),
            testing::ReadFile(kTestData / "created-balances.txt"));
  // In QIF, P starts the payee and L the category or, in brackets, the account transferred to.
  // Searching for both lines together, with their CR LF ends, ties each payee to a transfer naming
  // Savings.
  EXPECT_NE(testing::ReadFile(qif).find("PTo savings\r\nL[Savings]\r\n"), std::string::npos);
  EXPECT_NE(testing::ReadFile(qif).find("POpening Balance\r\nL[Savings]\r\n"), std::string::npos);
}

// With --for, the line per account on standard error speaks of that program.
TEST(ArrivalReportTest, ForOneProgramTheLinePerAccountSpeaksOfIt) {
  // RunConvert is called directly because ReportIn throws the messages away, and they are what
  // this test reads. They are expected even though -q is given.
  const std::vector<std::string_view> args = {"accounts.csv", "-q",    "--check", "-r",
                                              "#1",           "1.csv", "-r",      "#2",
                                              "2.csv",        "--for", "gnucash"};
  FILE* err = std::tmpfile();
  const fs::path before = fs::current_path();
  fs::current_path(kFixtures / "self");
  EXPECT_EQ(RunConvert(args, fileno(stdout), err), kExitSuccess);
  fs::current_path(before);
  // Rewinding goes back to the start and also allows the stream to change from writing to reading.
  std::rewind(err);
  std::string told;
  // The character is kept in an int so that EOF stays distinct from every byte value.
  for (int c; (c = std::fgetc(err)) != EOF;) {
    told += static_cast<char>(c);
  }
  std::fclose(err);
  // For Checking the difference is the one transfer: 1,440.00 - 40.00 = 1,400.00. The whole text
  // is compared, so any further message would fail the test.
  EXPECT_EQ(told,
            "Checking: GnuCash will show 1,400.00 in 4 splits; MYM says 1,440.00 in 3 entries: "
            "GnuCash books this later transfer of 40.00 from the account to itself against the "
            "account: it adds nothing (only a register's first record naming its own account "
            "opens it) (1.csv:7)\n"
            "Savings: GnuCash will show 10.00 in 5 splits; MYM says 330.00 in 3 entries: GnuCash "
            "books this later transfer of 300.00 from the account to itself against the account: "
            "it adds nothing (only a register's first record naming its own account opens it) "
            "(2.csv:5)\n");
}

// All of standard output is compared, not a section of it, so a stray line around the JSON would
// fail here.
TEST(ArrivalReportTest, JsonReport) {
  EXPECT_EQ(ReportOf("sums", {"--report-format", "json"}),
            testing::ReadFile(kTestData / "sums-report.json"));
}

}  // namespace
}  // namespace pellucor
