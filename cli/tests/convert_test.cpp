// pellucor-convert run as a program on the samples and on small fixtures: its output byte for
// byte, its messages and its exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/tests/test_files.h"
#include "mym/mym.h"
#include "qif/qif.h"
#include "testing/files.h"
#include "testing/other_user.h"
#include "testing/spawn.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

const fs::path kSamples = PELLUCOR_SAMPLES_DIR;
const fs::path kTestData = fs::path(PELLUCOR_SOURCE_DIR) / "cli" / "testdata";

class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(directory_.empty()); }

  // How standard output is opened on out_path: as ">" does, or to append as ">>" does.
  enum class Redirect { kReplace, kAppend };

  // Runs pellucor-convert in the folder cwd. Standard output goes to out_path when given.
  Outcome Run(const std::vector<std::string>& args, const fs::path& cwd = kSamples,
              const std::string& out_path = "", Redirect redirect = Redirect::kReplace) {
    const std::string out_file = out_path.empty() ? (directory_ / "stdout").string() : out_path;
    const std::string err_file = (directory_ / "stderr").string();
    std::vector<std::string> words = {PELLUCOR_CONVERT};
    words.insert(words.end(), args.begin(), args.end());
    Outcome outcome;
    testing::SpawnOptions options;
    options.stdin_path = "/dev/null";
    options.stdout_path = out_file;
    options.append = redirect == Redirect::kAppend;
    options.stderr_path = err_file;
    options.cwd = cwd.string();
    outcome.exit_code = testing::Spawn(words, options).exit_code;
    outcome.out = out_path.empty() ? ReadFile(out_file) : "";
    outcome.err = ReadFile(err_file);
    SplitTold(&outcome.err, &outcome.told);
    return outcome;
  }

  // What the folder holds besides the captured standard output and error.
  std::vector<std::string> Names() {
    std::vector<std::string> names = testing::FileNames(directory_);
    std::erase_if(names,
                  [](const std::string& name) { return name == "stdout" || name == "stderr"; });
    return names;
  }

  static inline const std::vector<std::string> kAllRegisters = {"-r",
                                                                "Household Checking",
                                                                "household-checking.csv",
                                                                "-r",
                                                                "Gold Card",
                                                                "gold-card.csv",
                                                                "-r",
                                                                "Wallet",
                                                                "wallet.csv"};

  std::vector<std::string> WithRegisters(std::vector<std::string> args) {
    std::vector<std::string> all = kAllRegisters;
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }

  testing::TempDir temp_;
  const fs::path directory_ = temp_.path();
};

TEST_F(ConvertTest, ListsTheAccountsAsTheWindowDoes) {
  const Outcome outcome = Run({"--list", "accounts.csv"});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out,
            "Household Checking - 1234-5678\n"
            "Rainy Day Savings - 8765-4321\n"
            "Gold Card - 4000 1234 5678 9010\n"
            "Wallet - \n"
            "Retirement 401K - RT-0042\n"
            "House - \n");
}

TEST_F(ConvertTest, ConvertsTheSamplesIntoTheGoldenFile) {
  const fs::path output = directory_ / "samples.qif";
  const Outcome outcome = Run(WithRegisters({"-o", output.string(), "accounts.csv"}));
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(ReadFile(output), ReadFile(kTestData / "samples.qif"));
  EXPECT_EQ(Names(), std::vector<std::string>{"samples.qif"});
}

// The registers named after the account list, or the folder that holds them all, go to the
// accounts their first lines name: the same bytes as with -r, and the same findings.
TEST_F(ConvertTest, ConvertsTheWholeExportWithOneCommandAndNoR) {
  const fs::path output = directory_ / "samples.qif";
  const Outcome with_r = Run(WithRegisters({"-o", output.string(), "accounts.csv"}));
  ASSERT_EQ(with_r.exit_code, 0);

  const Outcome files = Run({"accounts.csv", "household-checking.csv", "gold-card.csv",
                             "wallet.csv", "-o", output.string()});
  EXPECT_EQ(files.exit_code, 0);
  EXPECT_EQ(files.err, "");
  EXPECT_EQ(files.told, with_r.told);
  EXPECT_EQ(ReadFile(output), ReadFile(kTestData / "samples.qif"));
  fs::remove(output);

  const Outcome folder = Run({kSamples.string(), "-o", output.string()}, directory_);
  EXPECT_EQ(folder.exit_code, 0);
  EXPECT_EQ(folder.err, "");
  EXPECT_EQ(ReadFile(output), ReadFile(kTestData / "samples.qif"));
  const Outcome here = Run({".", "-o", "-"});
  EXPECT_EQ(here.exit_code, 0);
  EXPECT_EQ(here.out, ReadFile(kTestData / "samples.qif"));
}

// -r wins over the first line: the folder's own register of that account is left aside, and a
// register read for an account that its first line does not name is a finding.
TEST_F(ConvertTest, RWinsAndARegisterReadForAnotherAccountIsAFinding) {
  const fs::path output = directory_ / "samples.qif";
  Outcome outcome = Run({"-r", "Gold Card", "gold-card.csv", ".", "-o", output.string()});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFile(output), ReadFile(kTestData / "samples.qif"));

  outcome = Run({"-r", "Wallet", "gold-card.csv", "-q", "accounts.csv", "--check", "--strict"});
  EXPECT_EQ(outcome.exit_code, 1);
  outcome = Run({"-r", "Wallet", "gold-card.csv", "accounts.csv", "--check"});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_NE(outcome.told.find("gold-card.csv:1: its first line names the account 'Gold Card', "
                              "not 'Wallet', whose register it is read as\n"),
            std::string::npos)
      << outcome.told;
}

// A file that does not begin as an MYM account list is read all the same, with a finding that
// --strict fails on.
TEST_F(ConvertTest, AnAccountListThatDoesNotLookLikeOneIsAFinding) {
  const fs::path notes = directory_ / "notes.txt";
  WriteFile(notes, "Shopping\r\nMilk\r\nBread,\r\n");
  const std::string finding = notes.string() +
                              ":1: this does not look like an MYM account list: its first line "
                              "does not begin with \"Account List\"\n";
  Outcome outcome = Run({"--check", notes.string()});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.told.rfind(finding, 0), 0u) << outcome.told;
  outcome = Run({"--check", "--strict", notes.string()});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.told.rfind(finding, 0), 0u) << outcome.told;

  // The samples' list begins as MYM writes it: no such finding.
  outcome = Run({"--check", "accounts.csv"});
  EXPECT_EQ(outcome.told.find("does not look like"), std::string::npos);
}

// The journals of the samples, pinned: the entries, MYM's balances as assertions and how the
// one-sided Wallet transfer and the accounts without a register are booked (hledger, ledger and
// bean-check pass them: journal/tests/tools_test.cpp). The report lists names and bookings.
TEST_F(ConvertTest, WritesTheSamplesJournalsAndTellsTheirBookingsInTheReport) {
  for (const auto& [format, golden] :
       {std::pair{"hledger", "samples.journal"}, std::pair{"beancount", "samples.beancount"}}) {
    const fs::path output = directory_ / golden;
    const fs::path report = directory_ / "report.txt";
    const Outcome outcome = Run(WithRegisters(
        {"--format", format, "-o", output.string(), "--report", report.string(), "accounts.csv"}));
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(ReadFile(output), ReadFile(kTestData / golden)) << format;
    // The report speaks of what the tools show of the journal: MYM's balances, every one.
    const std::string report_text = ReadFile(report);
    EXPECT_EQ(report_text,
              ReadFile(kTestData / ("samples-report." + std::string(format) + ".txt")));
    EXPECT_NE(report_text.find("Wallet's transfer of 60.00 from [Household Checking] on 1997-12-02 "
                               "(wallet.csv:3) is not in the register of Household Checking"),
              std::string::npos)
        << report_text;
    EXPECT_NE(
        report_text.find(format == std::string("hledger") ? "    assets:cash:Wallet  Wallet\n"
                                                          : "    Assets:Cash:Wallet  Wallet\n"),
        std::string::npos)
        << report_text;
    const Outcome to_stdout = Run(WithRegisters({"--format", format, "-o", "-", "accounts.csv"}));
    EXPECT_EQ(to_stdout.out, ReadFile(kTestData / golden)) << format;
  }
  const fs::path qif = directory_ / "samples.qif";
  ASSERT_EQ(Run(WithRegisters({"--format", "qif", "-o", qif.string(), "accounts.csv"})).exit_code,
            0);
  EXPECT_EQ(ReadFile(qif), ReadFile(kTestData / "samples.qif"));
}

// The JSON report of a journal speaks of the journal (its target, every account arriving) and
// ends with its member "journal": the account names and how the journal books what the records
// leave open; none for a QIF.
TEST_F(ConvertTest, TheJsonReportOfAJournalHoldsItsNamesAndBookings) {
  const auto report_of = [&](const std::string& format) {
    const fs::path output = directory_ / ("out." + format);
    const Outcome outcome =
        Run(WithRegisters({"--format", format, "-o", output.string(), "--report", "-",
                           "--report-format", "json", "accounts.csv"}));
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    return outcome.out;
  };
  const std::string qif = report_of("qif");
  ASSERT_GT(qif.size(), 3u);
  EXPECT_EQ(qif.find("\"journal\""), std::string::npos) << qif;
  const std::string wallet_choice =
      "\"Wallet's transfer of 60.00 from [Household Checking] on 1997-12-02 (wallet.csv:3) is not "
      "in the register of Household Checking";
  for (const auto& [format, wallet, suspense] :
       {std::tuple{"hledger", "assets:cash:Wallet", "equity:suspense"},
        std::tuple{"beancount", "Assets:Cash:Wallet", "Equity:Suspense"}}) {
    const std::string json = report_of(format);
    EXPECT_EQ(json.rfind("{\n  \"version\": 2,\n  \"accounts_file\": \"accounts.csv\",\n  "
                         "\"target\": {\"format\": \"" +
                             std::string(format) + "\", \"program\": null",
                         0),
              0u)
        << json;
    EXPECT_NE(json.find("\"arriving\": 6, \"listed\": 6,\n"), std::string::npos) << json;
    EXPECT_NE(json.find("\"shows\": {\"state\": \"figure\", \"balance\": \"120000.00\", "
                        "\"splits\": null}, \"arrives\": true"),
              std::string::npos)
        << json;
    const std::string head =
        std::string(",\n  \"journal\": {\"format\": \"") + format + "\",\n   \"names\": [\n";
    EXPECT_NE(json.find(head), std::string::npos) << json;
    EXPECT_NE(json.find(std::string("    {\"journal\": \"") + wallet + "\", \"mym\": \"Wallet\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(std::string("    {\"journal\": \"") + suspense +
                        "\", \"mym\": \"what MYM's registers do not say how to book\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("   ],\n   \"choices\": [\n    " + wallet_choice), std::string::npos)
        << json;
    const std::string tail = "\"\n   ]}\n}\n";
    EXPECT_EQ(json.substr(json.size() - tail.size()), tail) << json;
  }
}

TEST_F(ConvertTest, WritesTheSameBytesToStandardOutput) {
  const Outcome outcome = Run(WithRegisters({"accounts.csv", "--output", "-"}));
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, ReadFile(kTestData / "samples.qif"));
}

// Standard output holds the QIF back until it is complete, in blocks of about 2 MiB: a file of
// several blocks comes out whole and in order.
TEST_F(ConvertTest, WritesTheSameBytesToStandardOutputWhenTheyFillSeveralBlocks) {
  const fs::path accounts = directory_ / "accounts.csv";
  WriteFile(accounts, "\"Accounts\"\r\n\"Name\"\r\n\"Big\",\"1\",\"*Checking\",\r\n");
  std::string text = "H1\r\nH2\r\n";
  for (int i = 0; i < 40000; ++i) {
    text += std::to_string(i) + ",1/" + std::to_string(1 + i % 28) + "/98,Payee " +
            std::to_string(i) + ",R,1" + std::to_string(i % 100) + ".25,,2.00,\r\n";
    text += "\"Memo of entry " + std::to_string(i) + "\"\r\n,\"1.25\",\"Food\",\"E\"\r\n";
    text += ",\"" + std::to_string(i % 100) + "\",\"Rent\",\"E\"\r\n";
  }
  const fs::path register_file = directory_ / "register.csv";
  WriteFile(register_file, text);
  const fs::path output = directory_ / "big.qif";
  const std::vector<std::string> args = {"-r", "Big", register_file.string(), accounts.string()};
  std::vector<std::string> to_file = args;
  to_file.insert(to_file.end(), {"-o", output.string()});
  ASSERT_EQ(Run(to_file).exit_code, 0);
  ASSERT_GT(fs::file_size(output), std::uintmax_t{4} << 20);  // three blocks
  std::vector<std::string> to_standard_output = args;
  to_standard_output.insert(to_standard_output.end(), {"-o", "-"});
  const Outcome outcome = Run(to_standard_output);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_TRUE(outcome.out == ReadFile(output)) << "standard output differs from the file";
}

TEST_F(ConvertTest, WritesWhatExportQIFWritesForTheLoadedTable) {
  MYM* table = nullptr;
  std::uint16_t count = 0;
  ASSERT_TRUE(LoadAccountList((kSamples / "accounts.csv").c_str(), &table, &count).ok);
  ASSERT_EQ(count, 6);
  ASSERT_TRUE(LoadRegister((kSamples / "household-checking.csv").c_str(), &table[0]).ok);
  ASSERT_TRUE(LoadRegister((kSamples / "gold-card.csv").c_str(), &table[2]).ok);
  ASSERT_TRUE(LoadRegister((kSamples / "wallet.csv").c_str(), &table[3]).ok);
  const fs::path exported = directory_ / "exported.qif";
  EXPECT_EQ(ExportQIF(exported.c_str(), table, count), 0);
  FreeMYMData(table, count);

  // The accounts named by number this time.
  const Outcome outcome = Run({"-r", "#1", "household-checking.csv", "-r", "#3", "gold-card.csv",
                               "-r", "#4", "wallet.csv", "-o", "-", "accounts.csv"});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.out, ReadFile(exported));
}

TEST_F(ConvertTest, ConvertsCodePage850ToUtf8OnRequest) {
  const fs::path cp850 = kTestData / "cp850";
  const fs::path output = directory_ / "utf8.qif";
  // With an encoding an account is found by its name in UTF-8 too.
  Outcome outcome = Run({"-e", "CP850", "-r", "Caf\xC3\xA9 Kasse", "register.csv", "-o",
                         output.string(), "accounts.csv"},
                        cp850);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFile(output), ReadFile(cp850 / "expected-utf8.qif"));
  EXPECT_NE(ReadFile(output).find("PB\xC3\xA4"
                                  "ckerei\r\n"),
            std::string::npos);

  outcome = Run({"--encoding=CP850", "-l", "accounts.csv"}, cp850);
  EXPECT_EQ(outcome.out, "Caf\xC3\xA9 Kasse - K-1\nSparbuch M\xC3\xBCller - S-2\n");

  // Without an encoding the bytes pass through as stored, into the QIF file; the account lines
  // show 0x80-0x9F escaped, for a terminal may take them for C1 controls.
  outcome = Run({"-l", "accounts.csv"}, cp850);
  EXPECT_EQ(outcome.out, "Caf\\x82 Kasse - K-1\nSparbuch M\\x81ller - S-2\n");
  outcome = Run({"-r", "Caf\x82 Kasse", "register.csv", "-o", "-", "accounts.csv"}, cp850);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_NE(outcome.out.find("PB\x84"
                             "ckerei\r\nMFr\x81hst\x81"
                             "ck f\x81r zwei\r\n"),
            std::string::npos);
}

// With an encoding, what the findings, the account lines and the report quote of the records is
// shown in UTF-8, as the QIF file gives it; a byte that the code page does not define is shown as
// \xHH. Without one, the bytes are shown as stored, but for 0x80-0x9F (C1 controls to a
// terminal), shown as \xHH.
TEST_F(ConvertTest, FindingsAndTheReportShowRecordTextsInTheEncoding) {
  WriteFile(directory_ / "accounts.csv",
            "\"Account List\",\"\"\r\nH2\r\n\"Caf\x82 "
            "Kasse\",\"K-1\",\"*Cash\",\"\",\"\",\"1\",\"\",\"\",\"-3.50\",\"\","
            "\"\",\"\",\"-3.50\",\r\n");
  // "Bäckerei und Konditorei Müller" in code page 850: 30 characters, one more than a field.
  WriteFile(directory_ / "kasse.csv",
            "\"Caf\x82 Kasse\",\"Register\"\r\nH2\r\n\"\",\"12/02/97\",\"B\x84"
            "ckerei und Konditorei M\x81"
            "ller\",\"\",\"3.50\",\"\","
            "\"-3.50\",\r\n");
  const std::string cut = "kasse.csv:3: Payee cut to 29 characters (30 given), kept '";
  const std::string summary = " Kasse: 1 entry, balance -3.50 agrees with MYM\n";
  struct Case {
    std::vector<std::string> encoding;
    std::string payee;  // as shown
    std::string cafe;
  };
  const Case cases[] = {
      {{"-e", "CP850"},
       "B\xC3\xA4"
       "ckerei und Konditorei M\xC3\xBClle",
       "Caf\xC3\xA9"},
      {{}, "B\\x84ckerei und Konditorei M\\x81lle", "Caf\\x82"},
      // 0x82 and 0x84 are quotation marks in code page 1252; 0x81 is none of its characters.
      {{"-e", "CP1252"},
       "B\xE2\x80\x9E"
       "ckerei und Konditorei M\\x81lle",
       "Caf\xE2\x80\x9A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cafe);
    std::vector<std::string> args = c.encoding;
    for (const char* arg : {"-r", "#1", "kasse.csv", "--check", "--report", "-", "accounts.csv"}) {
      args.emplace_back(arg);
    }
    const Outcome outcome = Run(args, directory_);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");
    std::string told = cut + c.payee + "'\n" + c.cafe;
    told += summary;
    EXPECT_EQ(outcome.told, told);
    EXPECT_NE(outcome.out.find("\n  " + cut + c.payee + "'\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("\n" + c.cafe + " Kasse\n  register"), std::string::npos)
        << outcome.out;
  }
}

TEST_F(ConvertTest, ReportsAStandardOutputThatCannotBeWritten) {
  const Outcome outcome = Run({"-o", "-", "accounts.csv"}, kSamples, "/dev/full");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err,
            "pellucor-convert: cannot write standard output: No space left on device\n");
}

// What the samples tell on standard error: the findings in file order, then a line per account.
constexpr const char* kSamplesTold =
    "accounts.csv:3: Household Checking: the register holds 7 entries; the list says 6\n"
    "accounts.csv:4: Rainy Day Savings: no register: its 2 entries and its balance of 5,000.00 "
    "will not arrive (the QIF carries no opening balance for it)\n"
    "accounts.csv:7: Retirement 401K: no register: its balance of 18,250.00 will not arrive (the "
    "QIF carries no opening balance for it)\n"
    "accounts.csv:8: House: no register: its balance of 120,000.00 will not arrive (the QIF "
    "carries no opening balance for it)\n"
    "household-checking.csv:15: the transfer of -100.00 to [Rainy Day Savings]: that account has "
    "no register, so finance programs will create its side alone\n"
    "wallet.csv:3: the transfer of 60.00 from [Household Checking] on 12/02/97 is not in the "
    "register of Household Checking (no -60.00 naming [Wallet] that day); finance programs will "
    "create that side, and Household Checking will differ from MYM's balance by -60.00\n";
constexpr const char* kSamplesSummary =
    "Household Checking: 7 entries, balance 2,110.57; finance programs will show 2,050.57: they "
    "add the other side of Wallet's transfer of 60.00 on 12/02/97 (wallet.csv:3), which this "
    "register does not hold\n"
    "Rainy Day Savings: no register; its 2 entries and its balance of 5,000.00 will not arrive "
    "(the QIF carries no opening balance for it)\n"
    "Gold Card: 3 entries, balance -312.40 agrees with MYM\n"
    "Wallet: 2 entries, balance 40.00 agrees with MYM\n"
    "Retirement 401K: no register; its balance of 18,250.00 will not arrive (the QIF carries no "
    "opening balance for it)\n"
    "House: no register; its balance of 120,000.00 will not arrive (the QIF carries no opening "
    "balance for it)\n";

TEST_F(ConvertTest, TellsTheFindingsAndALinePerAccountAndStillConverts) {
  const fs::path output = directory_ / "samples.qif";
  const Outcome outcome = Run(WithRegisters({"-o", output.string(), "accounts.csv"}));
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.told, std::string(kSamplesTold) + kSamplesSummary);
  EXPECT_EQ(ReadFile(output), ReadFile(kTestData / "samples.qif"));

  const Outcome quiet = Run(WithRegisters({"-q", "-o", output.string(), "accounts.csv"}));
  EXPECT_EQ(quiet.exit_code, 0);
  EXPECT_EQ(quiet.told, kSamplesSummary);
}

TEST_F(ConvertTest, CheckWritesTheGoldenReportAndNoQif) {
  const Outcome to_standard_output =
      Run(WithRegisters({"--check", "--report", "-", "accounts.csv"}));
  EXPECT_EQ(to_standard_output.exit_code, 0);
  EXPECT_EQ(to_standard_output.err, "");
  EXPECT_EQ(to_standard_output.told, std::string(kSamplesTold) + kSamplesSummary);
  EXPECT_EQ(to_standard_output.out, ReadFile(kTestData / "samples-report.txt"));

  const fs::path report = directory_ / "report.txt";
  const Outcome to_file =
      Run(WithRegisters({"--check", "--report=" + report.string(), "accounts.csv"}));
  EXPECT_EQ(to_file.exit_code, 0);
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(ReadFile(report), ReadFile(kTestData / "samples-report.txt"));
  EXPECT_EQ(Names(), std::vector<std::string>{"report.txt"});

  // The report comes along with a conversion too.
  const fs::path output = directory_ / "samples.qif";
  const Outcome converted =
      Run(WithRegisters({"--report", "-", "-o", output.string(), "accounts.csv"}));
  EXPECT_EQ(converted.exit_code, 0);
  EXPECT_EQ(converted.out, ReadFile(kTestData / "samples-report.txt"));
  EXPECT_EQ(ReadFile(output), ReadFile(kTestData / "samples.qif"));
}

TEST_F(ConvertTest, StrictFailsOnAnyFindingAndWritesNoQif) {
  const fs::path output = directory_ / "samples.qif";
  const fs::path report = directory_ / "report.txt";
  Outcome outcome = Run(WithRegisters(
      {"--strict", "--report", report.string(), "-o", output.string(), "accounts.csv"}));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "pellucor-convert: 6 findings; no QIF file written (--strict)\n");
  EXPECT_EQ(outcome.told, std::string(kSamplesTold) + kSamplesSummary);
  EXPECT_EQ(Names(), std::vector<std::string>{"report.txt"}) << "the report tells why";

  outcome = Run(WithRegisters({"--strict", "-q", "--check", "accounts.csv"}));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "pellucor-convert: 6 findings (--strict)\n");
  EXPECT_EQ(outcome.told, kSamplesSummary);

  // Without findings, --strict changes nothing.
  const fs::path accounts = directory_ / "accounts.csv";
  WriteFile(accounts,
            "\"Account "
            "List\",\"\"\r\nH2\r\n\"Cash\",\"\",\"*Cash\",\"\",\"\",\"1\",\"\",\"\",\"5.00\",\r\n");
  const fs::path cash = directory_ / "cash.csv";
  WriteFile(
      cash,
      "\"Cash\",\"Register\"\r\nH2\r\n\"\",\"1/1/98\",\"Found\",\"\",\"\",\"5.00\",\"5.00\",\r\n");
  outcome =
      Run({"--strict", "-r", "Cash", cash.string(), "-o", output.string(), accounts.string()});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.told, "Cash: 1 entry, balance 5.00 agrees with MYM\n");
  EXPECT_TRUE(fs::exists(output));
}

// --strict judges the file written: where the rewrite or the journal's bookings make every balance
// of MYM's arrive, the samples' disagreements fail nothing; where one remains, the run fails
// and writes nothing.
TEST_F(ConvertTest, StrictJudgesTheFileWritten) {
  struct Case {
    std::vector<std::string> options;
    int exit_code;
  };
  const Case cases[] = {
      {{"--for", "gnucash", "--balances", "mym"}, 0},
      {{"--for", "skrooge", "--balances", "mym"}, 0},
      {{"--format", "hledger"}, 0},
      {{"--format", "beancount"}, 0},
      {{"--for", "gnucash"}, 1},  // as loaded: opening balances and a transfer's side missing
      // For no program: GnuCash drops the 401K's opening record of an investment register.
      {{"--balances", "mym"}, 1},
  };
  for (const Case& test : cases) {
    const fs::path output = directory_ / "out";
    fs::remove(output);
    std::vector<std::string> args = {"--strict", "-q", "-o", output.string(), "accounts.csv"};
    args.insert(args.end(), test.options.begin(), test.options.end());
    const Outcome outcome = Run(WithRegisters(args));
    SCOPED_TRACE(args.back());
    EXPECT_EQ(outcome.exit_code, test.exit_code) << outcome.err;
    EXPECT_EQ(fs::exists(output), test.exit_code == 0);
  }
}

// At most a screenful of each kind; the rest are counted, and the report holds them all. Record
// texts reach the terminal with their control characters escaped.
TEST_F(ConvertTest, AScreenfulOfFindingsPerKindWithTheirControlCharactersEscaped) {
  const fs::path accounts = directory_ / "accounts.csv";
  WriteFile(accounts, "\"Account List\",\"\"\r\nH2\r\n\"Cash\",\"\",\"*Cash\",\r\n");
  std::string text = "\"Cash\",\"Register\"\r\nH2\r\n";
  for (int i = 0; i < 23; ++i) {
    text +=
        "\"\",\"1/1/"
        "98\",\"Payee\",\"\",\"1.00\",\"\",\"\",\r\n,\"1.00\",\"[Evil\x1B]2;x\x07]\",\"T\"\r\n";
  }
  const fs::path cash = directory_ / "cash.csv";
  WriteFile(cash, text);
  const fs::path report = directory_ / "report.txt";
  const Outcome outcome =
      Run({"--check", "--report", report.string(), "-r", "Cash", cash.string(), accounts.string()});
  EXPECT_EQ(outcome.exit_code, 0);
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    expected += cash.string() + ":" + std::to_string(3 + 2 * i) +
                ": the transfer of -1.00 to [Evil\\x1B]2;x\\x07] names no account of the list; "
                "finance programs will make a new account of that name\n";
  }
  expected += "and 3 more disagreements with MYM's figures (--report FILE lists them all)\n";
  expected +=
      "Cash: 23 entries, balance -23.00; skrooge merges some of the 23 same-day transfers of -1.00 "
      "between Cash and Evil\\x1B]2;x\\x07 on 1/1/98, differently from one import to the next; "
      "what finance programs will show is not predicted\n";
  EXPECT_EQ(outcome.told, expected);
  const std::string written = ReadFile(report);
  EXPECT_NE(written.find(cash.string() + ":47: the transfer of -1.00 to [Evil\\x1B]2;x\\x07]"),
            std::string::npos);
  EXPECT_EQ(written.find('\x1B'), std::string::npos);
}

// What the readers noticed and what the check found come together, in file order.
TEST_F(ConvertTest, FindingsOfTheReadersAndOfTheCheckInFileOrder) {
  const fs::path accounts = directory_ / "accounts.csv";
  WriteFile(
      accounts,
      "\"Account "
      "List\",\"\"\r\nH2\r\n\"Cash\",\"\",\"*Cash\",\"\",\"\",\"2\",\"\",\"\",\"-12.00\",\r\n");
  const fs::path cash = directory_ / "cash.csv";
  WriteFile(cash,
            "\"Cash\",\"Register\"\r\nH2\r\n"
            "\"\",\"1/1/98\",\"A payee whose name is longer than its "
            "field\",\"\",\"$12\",\"\",\"\",\r\n");
  const Outcome outcome =
      Run({"--check", "--strict", "-r", "Cash", cash.string(), accounts.string()});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "pellucor-convert: 4 findings (--strict)\n");
  EXPECT_EQ(
      outcome.told,
      accounts.string() + ":3: Cash: the register holds 1 entry; the list says 2\n" +
          accounts.string() +
          ":3: Cash: the register's entries add up to 0.00; the list's balance is -12.00\n" +
          cash.string() +
          ":3: Payee cut to 29 characters (43 given), kept 'A payee whose name is longer '\n" +
          cash.string() + ":3: Payment '$12' read as 0.00, ignoring '$12'\n" +
          "Cash: 1 entry, balance 0.00; MYM's list says -12.00\n");
}

// Standard output by any of its names is one output: the report and the QIF file cannot both go
// there (exit 1, nothing written), however they are spelt.
TEST_F(ConvertTest, TheReportAndTheQifFileNeverShareStandardOutput) {
  const fs::path out = directory_ / "stdout.txt";
  for (const auto& [report, output] : std::vector<std::pair<std::string, std::string>>{
           {"/dev/stdout", "-"},
           {"-", "/dev/stdout"},
           {"/proc/self/fd/1", "-"},
           {"//dev/./stdout", "/dev/fd/1"},
           {"/proc/thread-self/fd/1", "/dev/stdout"}}) {
    SCOPED_TRACE(::testing::Message() << report << " / " << output);
    const Outcome outcome =
        Run(WithRegisters({"-q", "--report", report, "-o", output, "accounts.csv"}), kSamples,
            out.string());
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.err.find("of this run, which would be lost; choose another output file\n"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(ReadFile(out), "");
  }
}

// The output is never one of the inputs of the run, by whatever name: the run is refused (exit 1)
// with a message that names both, and the input stays as it was.
TEST_F(ConvertTest, TheOutputIsNeverAnInput) {
  for (const char* name : {"accounts.csv", "household-checking.csv"}) {
    WriteFile(directory_ / name, ReadFile(kSamples / name));
  }
  fs::create_hard_link(directory_ / "accounts.csv", directory_ / "list-link.csv");
  const std::string refusal = "pellucor-convert: cannot write ";
  struct Case {
    std::string output;
    std::string message;
  };
  const Case cases[] = {
      {"household-checking.csv",
       refusal + "'household-checking.csv': it is the input 'household-checking.csv', which would "
                 "be lost; choose another output file\n"},
      {"./list-link.csv", refusal + "'./list-link.csv': it is the input 'accounts.csv', which "
                                    "would be lost; choose another output file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const Outcome outcome =
        Run({"-r", "#1", "household-checking.csv", "-o", c.output, "accounts.csv"}, directory_);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, c.message);
  }
  // Standard output appended to an input.
  const Outcome appended =
      Run({"-r", "#1", "household-checking.csv", "-o", "-", "accounts.csv"}, directory_,
          (directory_ / "household-checking.csv").string(), Redirect::kAppend);
  EXPECT_EQ(appended.exit_code, 1);
  EXPECT_EQ(appended.err, refusal +
                              "standard output: it is the input 'household-checking.csv', "
                              "which would be lost; choose another output file\n");
  EXPECT_EQ(ReadFile(directory_ / "accounts.csv"), ReadFile(kSamples / "accounts.csv"));
  EXPECT_EQ(ReadFile(directory_ / "household-checking.csv"),
            ReadFile(kSamples / "household-checking.csv"));
}

// Nor is the report: it is refused as the QIF file is, before anything is written, and the run
// fails without a QIF file.
TEST_F(ConvertTest, TheReportIsNeverAnInput) {
  for (const char* name : {"accounts.csv", "household-checking.csv"}) {
    WriteFile(directory_ / name, ReadFile(kSamples / name));
  }
  fs::create_hard_link(directory_ / "household-checking.csv", directory_ / "register-link.csv");
  const std::string refusal = "pellucor-convert: cannot write ";
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  const Case cases[] = {
      {{"--check", "--report", "accounts.csv"},
       refusal + "'accounts.csv': it is the input 'accounts.csv', which would be lost; choose "
                 "another output file\n"},
      {{"-o", "out.qif", "--report=./register-link.csv"},
       refusal + "'./register-link.csv': it is the input 'household-checking.csv', which would "
                 "be lost; choose another output file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[1]);
    std::vector<std::string> args = {"-q", "-r", "#1", "household-checking.csv"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("accounts.csv");
    const Outcome outcome = Run(args, directory_);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, c.message);
  }
  // Standard output appended to an input.
  const Outcome appended =
      Run({"-q", "-r", "#1", "household-checking.csv", "--check", "--report", "-", "accounts.csv"},
          directory_, (directory_ / "household-checking.csv").string(), Redirect::kAppend);
  EXPECT_EQ(appended.exit_code, 1);
  EXPECT_EQ(appended.err, refusal +
                              "standard output: it is the input 'household-checking.csv', "
                              "which would be lost; choose another output file\n");

  EXPECT_EQ(ReadFile(directory_ / "accounts.csv"), ReadFile(kSamples / "accounts.csv"));
  EXPECT_EQ(ReadFile(directory_ / "household-checking.csv"),
            ReadFile(kSamples / "household-checking.csv"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"accounts.csv", "household-checking.csv",
                                               "register-link.csv"}))
      << "no QIF file, no report";
}

// /dev/stdout and /dev/fd/1 are standard output as "-" is: written into it once complete, so a
// file it appends to keeps what it held, and a failed conversion adds nothing. So is any other
// name that leads there, however spelt, and a link to one; the link stays.
TEST_F(ConvertTest, StandardOutputByAnyNameIsWrittenIntoAsItIs) {
  const fs::path out = directory_ / "appended.txt";
  const std::string golden = ReadFile(kTestData / "samples.qif");
  const std::string link = (directory_ / "to-stdout").string();
  fs::create_symlink("/proc/thread-self/fd/1", link);
  for (const std::string& name :
       std::vector<std::string>{"/dev/stdout", "/dev/fd/1", "-", "/dev/./stdout", "//dev/stdout",
                                "/proc/self/fd/1", "/proc/thread-self/fd/1", link}) {
    SCOPED_TRACE(name);
    WriteFile(out, "previous\n");
    struct stat before {};
    ::stat(out.c_str(), &before);
    const Outcome outcome =
        Run(WithRegisters({"-o", name, "accounts.csv"}), kSamples, out.string(), Redirect::kAppend);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(ReadFile(out), "previous\n" + golden);
    struct stat after {};
    ::stat(out.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one";

    WriteFile(out, "previous\n");
    const Outcome failed = Run({"-e", "CP1252", "-o", name, "accounts.csv"}, kTestData / "cp850",
                               out.string(), Redirect::kAppend);
    EXPECT_EQ(failed.exit_code, 1);
    EXPECT_EQ(ReadFile(out), "previous\n");
  }
  EXPECT_TRUE(fs::is_symlink(link));
}

// A FIFO is written into once the whole file is made; with no reader the run says so at once
// instead of waiting, and a failed conversion sends nothing.
TEST_F(ConvertTest, AFifoGetsTheWholeFileOrNothingAndNeverBlocks) {
  const fs::path fifo = directory_ / "out.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Outcome outcome = Run(WithRegisters({"-o", fifo.string(), "accounts.csv"}));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "pellucor-convert: cannot write '" + fifo.string() +
                             "': no program is reading from this FIFO\n");

  const auto read_all = [](int fd) {
    std::string text;
    char buffer[65536];
    for (ssize_t got = 0; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  };
  const int failed_reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(failed_reader, 0);
  outcome = Run({"-e", "CP1252", "-o", fifo.string(), "accounts.csv"}, kTestData / "cp850");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(read_all(failed_reader), "");
  ::close(failed_reader);

  // A reader that is there: the file (smaller than the FIFO's buffer) is all there for it.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  outcome = Run(WithRegisters({"-o", fifo.string(), "accounts.csv"}));
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(read_all(reader), ReadFile(kTestData / "samples.qif"));
  ::close(reader);
}

// Messages show the control characters of the names and texts they quote escaped.
TEST_F(ConvertTest, MessagesShowControlCharactersEscaped) {
  const std::string output = (directory_ / "missing\x1b]0;owned\x07" / "out.qif").string();
  const Outcome outcome = Run({"-o", output, "accounts.csv"});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "pellucor-convert: cannot create '" + directory_.string() +
                             "/missing\\x1B]0;owned\\x07/out.qif': No such file or directory\n");
}

// Exports that once ended the program with an uncaught exception (a balance of 10^5000 in the
// check's exact sums): every figure the readers take is checked or told, and the run goes on.
TEST_F(ConvertTest, HostileFiguresAreToldAndTheRunGoesOn) {
  WriteFile(directory_ / "accounts.csv",
            "H1\r\nH2\r\n\"Bank\",\"1\",\"*Checking\",\"\",\"\",\"1\",\"\",\"\",\"1e5000\",\"\","
            "\"\",\"\",\"-9e999999999999\",\r\n");
  WriteFile(directory_ / "bank.csv",
            "H1\r\nH2\r\n\"\",\"1/1/98\",\"Payee\",\"\",\"\",\"10.00\",\"1E+99999\",\r\n");
  const Outcome outcome =
      Run({"-r", "#1", "bank.csv", "--report", "report.txt", "-o", "out.qif", "accounts.csv"},
          directory_);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_NE(outcome.told.find("bank.csv:3: the balance 1E+99999 is too large to check (10^100 or "
                              "more)\n"),
            std::string::npos)
      << outcome.told;
  EXPECT_NE(ReadFile(directory_ / "report.txt").find("10^15 or more"), std::string::npos);
  EXPECT_TRUE(fs::exists(directory_ / "out.qif"));
  const Outcome strict =
      Run({"-r", "#1", "bank.csv", "--strict", "--check", "accounts.csv"}, directory_);
  EXPECT_EQ(strict.exit_code, 1);
}

// Control characters of the files, C1 ones too, never reach the terminal raw: in --list, in
// findings and the line per account, in the report, and in file names; with -e UTF-8 a byte that
// is no part of a character is escaped as well.
TEST_F(ConvertTest, ControlCharactersOfTheFilesAreShownEscapedEverywhere) {
  const std::string name =
      "Esc\x1b[2J Bel\x07 Csi\xC2\x9B"
      "2J Byte\x9B"
      "2J";
  WriteFile(directory_ / "accounts.csv",
            "H1\r\nH2\r\n\"" + name +
                "\",\"N\xC2\x85\",\"*Cash\",\"\",\"\",\"1\",\"\",\"\",\"5\","
                "\"\",\"\",\"\",\"\",\r\n");
  const std::string register_name = "reg\xC2\x9B\xFF.csv";
  WriteFile(directory_ / register_name,
            "H1\r\nH2\r\n\"\",\"1/1/98\",\"Pay\x9B\xFF\",\"\",\"\",\"1.00\",\"\",\r\n");
  const std::string shown = "Esc\\x1B[2J Bel\\x07 Csi\\u009B2J Byte\\x9B2J";
  Outcome outcome = Run({"-l", "accounts.csv"}, directory_);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.out, shown + " - N\\u0085\n");

  const std::vector<std::string> args = {"-r",       "#1", register_name, "--check",
                                         "--report", "-",  "accounts.csv"};
  outcome = Run(args, directory_);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_NE(outcome.told.find(shown + ": 1 entry, balance 1.00; "), std::string::npos)
      << outcome.told;
  EXPECT_NE(outcome.out.find("  register            reg\\u009B\xFF.csv\n"), std::string::npos)
      << outcome.out;
  std::vector<std::string> utf8 = {"-e", "UTF-8"};
  utf8.insert(utf8.end(), args.begin(), args.end());
  outcome = Run(utf8, directory_);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("  register            reg\\u009B\\xFF.csv\n"), std::string::npos)
      << outcome.out;
  for (const std::string& text : {outcome.out, outcome.err, outcome.told}) {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7F && byte != 0xFF && byte != 0x9B))
          << "raw byte " << static_cast<int>(byte) << " in " << text;
    }
  }
  // A file name in a message.
  outcome = Run({"-l", "no\x1b]0;such\x9B.csv"}, directory_);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.err.find("'no\\x1B]0;such\\x9B.csv'"), std::string::npos) << outcome.err;
}

// An account list without accounts (an empty file, /dev/null, headers alone) is told: --strict
// fails it, and nothing is written then.
TEST_F(ConvertTest, AnAccountListWithoutAccountsIsAFinding) {
  WriteFile(directory_ / "empty.csv", "");
  WriteFile(directory_ / "headers.csv", "\"Account List\",\"12/31/97\"\r\n\"Name\"\r\n");
  for (const std::string list : {"empty.csv", "headers.csv", "/dev/null"}) {
    SCOPED_TRACE(list);
    Outcome outcome = Run({"-o", "out.qif", list}, directory_);
    EXPECT_EQ(outcome.exit_code, 0);
    std::string holds_none = list + ": '";
    holds_none += list + "' holds no accounts\n";
    EXPECT_NE(outcome.told.find(holds_none), std::string::npos) << outcome.told;
    outcome = Run({"--strict", "-o", "strict.qif", list}, directory_);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.err.find("; no QIF file written (--strict)\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(directory_ / "strict.qif"));
  }
}

// A file or link that another user may have put in a folder that others may write to is read
// neither as the account list nor as a register, by name, with -r or in a folder: the run fails,
// naming it and its owner, and writes nothing.
TEST_F(ConvertTest, AnotherUsersFileInASharedFolderIsNotRead) {
  const testing::OtherUser other = testing::Nobody();
  if (!other.why_not.empty()) {
    GTEST_SKIP() << other.why_not;
  }
  const fs::path shared = directory_ / "tmp";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  for (const char* sample : {"accounts.csv", "household-checking.csv", "gold-card.csv"}) {
    WriteFile(shared / sample, ReadFile(kSamples / sample));
  }
  WriteFile(shared / "wallet.csv", ReadFile(kSamples / "wallet.csv"));
  ASSERT_EQ(::chown((shared / "wallet.csv").c_str(), other.uid, other.gid), 0);
  const std::string planted = "cannot read '" + (shared / "wallet.csv").string() +
                              "': it belongs to 'nobody' (uid " + std::to_string(other.uid) +
                              "), in the folder '" + shared.string() +
                              "', which other users may write to";
  const fs::path output = directory_ / "out.qif";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{shared.string()},
        {(shared / "accounts.csv").string(), (shared / "wallet.csv").string()},
        {"-r", "Wallet", (shared / "wallet.csv").string(), (shared / "accounts.csv").string()}}) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"-o", output.string()});
    const Outcome outcome = Run(all, directory_);
    EXPECT_EQ(outcome.exit_code, 1) << args.front();
    EXPECT_EQ(outcome.err.find("pellucor-convert: " + planted), 0U) << outcome.err;
    EXPECT_FALSE(fs::exists(output));
  }
  // A planted link to the user's own list, and the list as another user's.
  fs::create_symlink(kSamples / "accounts.csv", shared / "link.csv");
  ASSERT_EQ(::lchown((shared / "link.csv").c_str(), other.uid, other.gid), 0);
  Outcome outcome = Run({(shared / "link.csv").string(), "-o", output.string()}, directory_);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.err.find("it is a link that belongs to 'nobody'"), std::string::npos)
      << outcome.err;
  // The user's own files there are read.
  fs::remove(shared / "wallet.csv");
  fs::remove(shared / "link.csv");
  outcome = Run({shared.string(), "-o", output.string()}, directory_);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
}

// Files that cannot be placed are told a few of each kind, the rest counted, never one line each.
TEST_F(ConvertTest, ManyFilesThatCannotBePlacedGiveAFewLines) {
  WriteFile(directory_ / "accounts.csv", ReadFile(kSamples / "accounts.csv"));
  for (int i = 0; i < 12; ++i) {
    WriteFile(directory_ / ("note-" + std::to_string(10 + i) + ".csv"), "a note\r\n");
  }
  for (int i = 0; i < 7; ++i) {
    WriteFile(directory_ / ("z" + std::to_string(i) + ".csv"), "\"Nobody's\",\"Register\"\r\n");
  }
  const Outcome outcome = Run({".", "--check"}, directory_);
  EXPECT_EQ(outcome.exit_code, 1);
  const std::string not_register =
      "is not an MYM register: its first line does not name an account";
  const auto lines = std::count(outcome.err.begin(), outcome.err.end(), '\n');
  EXPECT_EQ(lines, 5 + 5 + 2 + 1) << outcome.err;
  EXPECT_NE(outcome.err.find("'./note-14.csv' " + not_register), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find("'./note-15.csv'"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("pellucor-convert: and 7 more files that are not MYM registers\n"),
            std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find(
                "pellucor-convert: and 2 more registers of accounts that the list does not have\n"),
            std::string::npos)
      << outcome.err;
}

// File names are UTF-8 in the JSON report when they are, with and without an encoding.
TEST_F(ConvertTest, TheJsonReportNamesFilesInUtf8) {
  const fs::path folder = directory_ / "Caf\xC3\xA9";
  fs::create_directory(folder);
  WriteFile(folder / "Caf\xC3\xA9 accounts.csv", ReadFile(kSamples / "accounts.csv"));
  WriteFile(folder / "\xE9t\xE9.csv", ReadFile(kSamples / "wallet.csv"));
  for (const std::vector<std::string>& encoding :
       {std::vector<std::string>{}, {"-e", "CP850"}, {"-e", "UTF-8"}}) {
    std::vector<std::string> args = {"Caf\xC3\xA9", "--check",         "--report",
                                     "-",           "--report-format", "json"};
    args.insert(args.end(), encoding.begin(), encoding.end());
    const Outcome outcome = Run(args, directory_);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("\"accounts_file\": \"Caf\xC3\xA9/Caf\xC3\xA9 accounts.csv\""),
              std::string::npos)
        << outcome.out;
    // A name that is no UTF-8 is read as Latin-1, each byte a character.
    EXPECT_NE(outcome.out.find("\"register\": \"Caf\\u00c3\\u00a9/\\u00e9t\\u00e9.csv\""),
              std::string::npos)
        << outcome.out;
  }
}

// A balance of 10^15 or more is never shown as 0.00: the JSON has all its digits, the text says
// how large it is.
TEST_F(ConvertTest, BalancesOf10To15OrMoreAreShownAsSuch) {
  WriteFile(directory_ / "accounts.csv",
            "\"Account List\",\"01/31/24\"\r\n\"Name\"\r\n"
            "\"Huge\",\"\",\"*Savings\",\"\",\"\",\"0\",\"\",\"\",\"2,000,000,000,000,000.07\","
            "\"\",\"\",\"\",\"2,000,000,000,000,000.07\",\r\n");
  const Outcome json =
      Run({"accounts.csv", "--check", "--report", "-", "--report-format", "json"}, directory_);
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_NE(json.out.find("\"mym\": {\"balance\": \"2000000000000000.07\""), std::string::npos)
      << json.out;
  const Outcome text = Run({"accounts.csv", "--check", "--report", "-"}, directory_);
  EXPECT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("  MYM                 10^15 or more in 0 entries (no register)"),
            std::string::npos)
      << text.out;
  EXPECT_EQ(text.out.find(" 0.00 in 0 entries"), std::string::npos) << text.out;
}

// What of a replaced file cannot be kept is told, and the run succeeds: here its other name.
TEST_F(ConvertTest, TellsWhatTheReplacedFileCouldNotKeep) {
  const fs::path output = directory_ / "out.qif";
  WriteFile(output, "old");
  fs::create_hard_link(output, directory_ / "other.qif");
  const Outcome outcome = Run(WithRegisters({"-q", "-o", output.string(), "accounts.csv"}));
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "pellucor-convert: '" + output.string() +
                             "' had 1 other name (a hard link), which keeps the old content: the "
                             "new file takes this name only\n");
  EXPECT_EQ(ReadFile(output), ReadFile(kTestData / "samples.qif"));
  EXPECT_EQ(ReadFile(directory_ / "other.qif"), "old");
}

TEST_F(ConvertTest, HelpAndVersion) {
  Outcome outcome = Run({"--help"});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.out.rfind("Usage: pellucor-convert [OPTIONS] ACCOUNTS.csv [REGISTER.csv ...]\n"
                              "   or: pellucor-convert [OPTIONS] FOLDER\n",
                              0),
            0u);
  EXPECT_NE(outcome.out.find("-r, --register ACCOUNT FILE"), std::string::npos);
  EXPECT_EQ(Run({"-h"}).out, outcome.out);
  outcome = Run({"--version"});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.out, "pellucor-convert " PELLUCOR_VERSION "\n");
}

}  // namespace
}  // namespace pellucor
