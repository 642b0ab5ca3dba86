// The journals of the samples and of small multi-account exports, checked by the real tools:
// hledger, ledger and bean-check pass a consistent export, and fail one in which a single amount
// or running balance was changed by a cent, at the entry that was changed.
//
// Each case mutates one entry in memory (the records as the reader left them), checks the table
// again and writes the journal again, so that the pairing and the bookings are those of the
// changed export. hledger and ledger are fast and take every case; bean-check starts Python for
// each file and takes every other case (of the running balances, only those it can see: a day's
// last, for beancount asserts only at the start of a day), two files at a time.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "gtest/gtest.h"
#include "io/encoding.h"
#include "journal/journal.h"
#include "money/decimal.h"
#include "mym/mym.h"
#include "testing/files.h"
#include "testing/temp_dir_test.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFile;

// --- Exports made in the test ---------------------------------------------------------------

std::string AccountLine(const std::string& name, const std::string& type, int entries,
                        const std::string& balance, const std::string& current = "") {
  return "\"" + name + "\",\"\",\"" + type + "\",\"\",\"\",\"" + std::to_string(entries) +
         "\",\"\",\"\",\"" + balance + "\",\"\",\"\",\"\",\"" +
         (current.empty() ? balance : current) + "\",\r\n";
}

std::string AccountList(const std::vector<std::string>& lines) {
  std::string text =
      "\"Account List\",\"12/31/97\"\r\n\"Name\",\"Number\",\"Type\",\"Last Check\",\"Bank\","
      "\"Transactions\",\"Opened\",\"Reconciled\",\"Balance\",\"Rate\",\"Credit Limit\",\"Due\","
      "\"Current Balance\"\r\n";
  for (const std::string& line : lines) {
    text += line;
  }
  return text;
}

std::string Register(const std::string& name, const std::string& lines) {
  return "\"" + name +
         "\",\"Register\"\r\n\"Num\",\"Date\",\"Payee\",\"Status\",\"Payment\",\"Deposit\","
         "\"Balance\"\r\n" +
         lines;
}

// One entry line: number, date, payee, status, payment, deposit, balance.
std::string Entry(const std::string& num, const std::string& date, const std::string& payee,
                  const std::string& status, const std::string& out, const std::string& in,
                  const std::string& balance) {
  return "\"" + num + "\",\"" + date + "\",\"" + payee + "\",\"" + status + "\",\"" + out +
         "\",\"" + in + "\",\"" + balance + "\",\r\n";
}

std::string Category(const std::string& amount, const std::string& name,
                     const std::string& type = "E") {
  return ",\"" + amount + "\",\"" + name + "\",\"" + type + "\"\r\n";
}

std::string Memo(const std::string& text) {
  return "\"" + text + "\"\r\n";
}

struct Fixture {
  std::string name;
  std::string accounts;                                        // the account list
  std::vector<std::pair<std::string, std::string>> registers;  // account (#N) and register text
};

void PrintTo(const Fixture& fixture, std::ostream* out) {
  *out << fixture.name;
}

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> fixtures;
  {
    Fixture samples{"samples", testing::ReadFile(PELLUCOR_SAMPLES_DIR "/accounts.csv"), {}};
    for (const auto& [account, file] :
         {std::pair{"#1", "household-checking.csv"}, std::pair{"#3", "gold-card.csv"},
          std::pair{"#4", "wallet.csv"}}) {
      samples.registers.push_back(
          {account, testing::ReadFile(std::string(PELLUCOR_SAMPLES_DIR "/") + file)});
    }
    fixtures.push_back(std::move(samples));
  }
  // Twins: two transfers of one day, amount and pair of accounts, paired one to one in order,
  // with other entries of that day between them.
  fixtures.push_back(
      {"twins",
       AccountList({AccountLine("Checking", "*Checking", 5, "675.00"),
                    AccountLine("Savings", "*Savings", 4, "305.00")}),
       {{"#1",
         Register("Checking", Entry("", "01/02/98", "Deposit", "R", "", "1,000.00", "1,000.00") +
                                  Category("1,000.00", "Salary", "I") +
                                  Entry("", "01/05/98", "To savings", "", "100.00", "", "900.00") +
                                  Category("100.00", "[Savings]", "T") +
                                  Entry("", "01/05/98", "Lunch", "", "25.00", "", "875.00") +
                                  Category("25.00", "Dining") +
                                  Entry("", "01/05/98", "To savings", "*", "100.00", "", "775.00") +
                                  Category("100.00", "[Savings]", "T") +
                                  Entry("", "01/06/98", "To savings", "", "100.00", "", "675.00") +
                                  Category("100.00", "[Savings]", "T"))},
        {"#2", Register("Savings",
                        Entry("", "01/05/98", "From checking", "", "", "100.00", "100.00") +
                            Category("100.00", "[Checking]", "T") +
                            Entry("", "01/05/98", "From checking", "", "", "100.00", "200.00") +
                            Category("100.00", "[Checking]", "T") +
                            Entry("", "01/05/98", "Interest", "", "", "5.00", "205.00") +
                            Category("5.00", "Interest", "I") +
                            Entry("", "01/06/98", "From checking", "X", "", "100.00", "305.00") +
                            Category("100.00", "[Checking]", "T"))}}});
  // Crossing transfers: the two accounts transfer to each other on one day, twins of one amount
  // in both directions, interleaved, each register in the other's order; other days around it.
  fixtures.push_back(
      {"crossing",
       AccountList({AccountLine("Checking", "*Checking", 6, "995.00"),
                    AccountLine("Savings", "*Savings", 5, "500.00")}),
       {{"#1", Register("Checking",
                        Entry("", "01/02/98", "Deposit", "R", "", "1,000.00", "1,000.00") +
                            Category("1,000.00", "Salary", "I") +
                            Entry("", "01/07/98", "To savings", "", "50.00", "", "950.00") +
                            Category("50.00", "[Savings]", "T") +
                            Entry("", "01/07/98", "From savings", "*", "", "50.00", "1,000.00") +
                            Category("50.00", "[Savings]", "T") +
                            Entry("", "01/07/98", "To savings", "", "50.00", "", "950.00") +
                            Category("50.00", "[Savings]", "T") +
                            Entry("", "01/07/98", "From savings", "", "", "50.00", "1,000.00") +
                            Category("50.00", "[Savings]", "T") +
                            Entry("", "01/08/98", "Fee", "", "5.00", "", "995.00") +
                            Category("5.00", "Fees"))},
        {"#2",
         Register("Savings", Entry("", "01/03/98", "Gift", "", "", "500.00", "500.00") +
                                 Category("500.00", "Gifts", "I") +
                                 Entry("", "01/07/98", "From checking", "", "", "50.00", "550.00") +
                                 Category("50.00", "[Checking]", "T") +
                                 Entry("", "01/07/98", "To checking", "X", "50.00", "", "500.00") +
                                 Category("50.00", "[Checking]", "T") +
                                 Entry("", "01/07/98", "From checking", "", "", "50.00", "550.00") +
                                 Category("50.00", "[Checking]", "T") +
                                 Entry("", "01/07/98", "To checking", "", "50.00", "", "500.00") +
                                 Category("50.00", "[Checking]", "T"))}}});
  // Transfers that one register holds alone, one to an account that is not in the list, one
  // naming its own account (an opening balance), and a split whose amounts do not add up.
  fixtures.push_back(
      {"one-sided",
       AccountList({AccountLine("Bank", "*Checking", 5, "325.00"),
                    AccountLine("Purse", "*Cash", 2, "40.00")}),
       {{"#1", Register("Bank", Entry("", "02/01/98", "Start", "", "", "500.00", "500.00") +
                                    Category("500.00", "[Bank]", "T") +
                                    Entry("", "02/02/98", "To purse", "", "50.00", "", "450.00") +
                                    Category("50.00", "[Purse]", "T") +
                                    Entry("", "02/03/98", "To nowhere", "", "25.00", "", "425.00") +
                                    Category("25.00", "[Nowhere]", "T") +
                                    Entry("101", "02/04/98", "Shop", "", "80.00", "", "345.00") +
                                    Category("50.00", "Food") + Category("20.00", "Drink") +
                                    Entry("", "02/05/98", "Fee", "", "20.00", "", "325.00"))},
        {"#2", Register("Purse", Entry("", "02/02/98", "From bank", "", "", "60.00", "60.00") +
                                     Category("60.00", "[Bank]", "T") +
                                     Entry("", "02/03/98", "Snack", "", "20.00", "", "40.00") +
                                     Category("20.00", "Food"))}}});
  // Accounts without a register (one with transfers into it), a split that pays a card
  // through a transfer line, paired with the card's own split entry, and a register that
  // does not start at zero.
  fixtures.push_back(
      {"splits",
       AccountList({AccountLine("Main", "*Checking", 3, "1,200.00"),
                    AccountLine("Card", "*Charge", 2, "-100.00"),
                    AccountLine("Reserve", "*Savings", 0, "750.00", "760.00"),
                    AccountLine("Car", "Noncash", 0, "8,000.00")}),
       {{"#1",
         Register("Main", Entry("", "03/01/98", "Paycheck", "R", "", "2,000.00", "2,500.00") +
                              Category("2,000.00", "Wages", "I") +
                              Entry("", "03/02/98", "Card payment", "", "550.00", "", "1,950.00") +
                              Memo("March statement") + Category("500.00", "[Card]", "T") +
                              Category("50.00", "Fees") +
                              Entry("", "03/03/98", "To reserve", "", "750.00", "", "1,200.00") +
                              Category("750.00", "[Reserve]", "T"))},
        {"#2", Register("Card", Entry("", "03/01/98", "Store", "", "600.00", "", "-600.00") +
                                    Category("600.00", "Household") +
                                    Entry("", "03/02/98", "Payment", "X", "", "500.00", "-100.00") +
                                    Category("510.00", "[Main]", "T") +
                                    Category("-10.00", "Card Fee Refund", "I"))}}});
  // Names: cut to 29 characters, with characters the tools reject, two that map to one name,
  // CP850 text; odd payees, memos and numbers.
  fixtures.push_back(
      {"names",
       AccountList({AccountLine("Savings Account With A Name Longer Than Twenty-Nine", "*Savings",
                                2, "70.00"),
                    AccountLine("Caf\x82: Pr\x81"
                                "fung; (old) [x]",
                                "*Checking", 2, "-10.00"),
                    AccountLine("Box:Cash", "*Cash", 1, "5.00"),
                    AccountLine("Box-Cash", "*Cash", 1, "7.00"),
                    AccountLine("\x82t\x82", "*IRA/Keogh/401K", 0, "0.00")}),
       {{"#1",
         Register("Savings Account With A Name Longer Than Twenty-Nine",
                  Entry("", "04/01/98", "*Star payee", "", "", "100.00", "100.00") +
                      Category("100.00", "[Savings Account With A Name Longer Than]", "T") +
                      Entry("(7)", "04/02/98", "Rent; part", "", "30.00", "", "70.00") +
                      Memo("Note: call the bank, :food: tag") + Category("30.00", "Housing:Rent"))},
        {"#2", Register("Caf\x82", Entry("", "04/01/98", "(Paren payee", "", "", "10.00", "10.00") +
                                       Category("10.00", "Caf\x82 au lait", "I") +
                                       Entry("", "04/03/98", "!Bang", "*", "20.00", "", "-10.00") +
                                       Category("20.00",
                                                "Stra\xe1"
                                                "e"))},
        {"#3", Register("Box:Cash", Entry("", "04/01/98", "Coins", "", "", "5.00", "5.00"))},
        {"#4", Register("Box-Cash", Entry("", "04/01/98", "Coins", "", "", "7.00", "7.00"))}}});
  // A register that does not start at zero, with two entries of one day.
  fixtures.push_back(
      {"not-at-zero",
       AccountList({AccountLine("Old Account", "*Checking", 3, "470.00")}),
       {{"#1", Register("Old Account",
                        Entry("", "12/30/99", "Carried over", "R", "", "20.00", "520.00") +
                            Entry("", "01/01/00", "Withdrawal", "", "40.00", "", "480.00") +
                            Entry("", "01/01/00", "Withdrawal", "", "10.00", "", "470.00"))}}});
  return fixtures;
}

// --- The table, its check and its journal ---------------------------------------------------

class Table {
 public:
  explicit Table(const Fixture& fixture) {
    const std::string list = dir_ / "accounts.csv";
    WriteFile(list, fixture.accounts);
    origin_.account_list.name = "accounts.csv";
    status_ =
        LoadAccountList(list.c_str(), &table_, &count_, {.lines = &origin_.account_list.lines});
    origin_.registers.resize(count_);
    for (std::size_t r = 0; r < fixture.registers.size() && status_; ++r) {
      const std::size_t index = std::stoul(fixture.registers[r].first.substr(1)) - 1;
      const std::string name = "register" + std::to_string(r + 1) + ".csv";
      WriteFile(dir_ / name, fixture.registers[r].second);
      origin_.registers[index].name = name;
      status_ = LoadRegister((dir_ / name).c_str(), &table_[index],
                             {.lines = &origin_.registers[index].lines});
    }
  }
  ~Table() { FreeMYMData(table_, count_); }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const Status& status() const { return status_; }
  MYM* accounts() { return table_; }
  std::uint16_t count() const { return count_; }

  // The journal of the table as it is now, with the names it gives the accounts.
  std::string Journal(JournalFormat format, JournalNotes* notes = nullptr,
                      const TextConverter* converter = nullptr) const {
    const TableCheck check = CheckTable(table_, count_, origin_, nullptr);
    StringSink sink;
    const Status status =
        WriteJournal(sink, table_, count_, check, origin_, {format, converter}, notes);
    EXPECT_TRUE(status.ok) << status.message;
    return sink.text();
  }

 private:
  TempDir dir_;
  MYM* table_ = nullptr;
  std::uint16_t count_ = 0;
  TableOrigin origin_;
  Status status_;
};

// --- The tools ------------------------------------------------------------------------------

struct Tool {
  const char* name;
  const char* before;  // the command line before the file's name
  const char* after;   // and after it
  const char* extension;
  JournalFormat format;
  const char* line_pattern;  // the line of the first error in the tool's output
};

const Tool kHledger{"hledger",  "hledger -f '",         "' check",
                    ".journal", JournalFormat::kLedger, R"(line (\d+), column)"};
const Tool kLedger{"ledger",  "ledger -f '",          "' --pedantic bal",
                   ".ledger", JournalFormat::kLedger, R"(While parsing file "[^"]*", line (\d+))"};
const Tool kBeancount{
    "bean-check",        "bean-check '", "'", ".beancount", JournalFormat::kBeancount,
    R"(^[^\n:]+:(\d+):)"};

bool Installed(const Tool& tool) {
  return std::system((std::string("command -v ") + tool.name + " >/dev/null 2>&1").c_str()) == 0;
}

struct ToolRun {
  int exit_code = -1;
  std::string output;
  std::optional<std::size_t> error_line;  // of the first error the tool names
};

ToolRun RunTool(const Tool& tool, const std::string& text, const fs::path& file) {
  WriteFile(file, text);
  const std::string command = tool.before + file.string() + tool.after + " 2>&1";
  ToolRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return run;
  }
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.output.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::smatch match;
  if (std::regex_search(run.output, match, std::regex(tool.line_pattern, std::regex::multiline))) {
    run.error_line = std::stoul(match[1]);
  }
  return run;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::string Hundredths(std::int64_t value) {
  const std::string sign = value < 0 ? "-" : "";
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char text[32];
  std::snprintf(text, sizeof text, "%s%llu.%02llu", sign.c_str(),
                static_cast<unsigned long long>(magnitude / 100),
                static_cast<unsigned long long>(magnitude % 100));
  return text;
}

// --- The cases ------------------------------------------------------------------------------

// Each case with a folder of its own for the files the tools read.
class JournalTools : public testing::TempDirTest, public ::testing::WithParamInterface<Fixture> {};

TEST_P(JournalTools, ConsistentExportPassesEveryTool) {
  Table table(GetParam());
  ASSERT_TRUE(table.status().ok) << table.status().message;
  for (const Tool& tool : {kHledger, kLedger, kBeancount}) {
    if (!Installed(tool)) {
      GTEST_SKIP() << tool.name << " is not installed (scripts/install-deps.sh installs it)";
    }
    const std::string text = table.Journal(tool.format);
    const ToolRun run = RunTool(tool, text, dir_ / (std::string("j") + tool.extension));
    EXPECT_EQ(run.exit_code, 0) << tool.name << ":\n" << run.output << "\n" << text;
  }
}

// One changed entry: which, what, and where each tool must fail.
struct Mutation {
  std::size_t account = 0;
  std::size_t entry = 0;
  bool balance = false;  // the running balance; else the amount
  std::string description;
};

// Adds a cent to the amount or the running balance of one entry, in the record.
void Apply(MYM* table, const Mutation& mutation) {
  MYMAccount& entry = table[mutation.account].mymaccount[mutation.entry];
  char* field = mutation.balance ? entry.sBalance : entry.sOut[0] != '\0' ? entry.sOut : entry.sIn;
  const std::int64_t value = Decimal::ReadHundredths(field).value_or(0) + 1;
  std::snprintf(field, kMYMFieldSize, "%s", Hundredths(value).c_str());
}

// The line of the posting that carries the entry's assertion in an hledger/ledger journal, and
// the first line after it where the account is asserted again.
std::pair<std::size_t, std::size_t> AssertionLines(const std::vector<std::string>& lines,
                                                   const std::string& account,
                                                   const std::string& posting_end) {
  std::size_t found = 0;
  std::size_t next = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string line = lines[n];
    const std::size_t start = line.find_first_not_of(" *");
    if (start == std::string::npos ||
        line.compare(start, account.size() + 2, account + "  ") != 0 ||
        line.find(" = ") == std::string::npos) {
      continue;
    }
    if (found != 0 && next == 0) {
      next = n + 1;
    }
    const std::size_t comment = line.find("  ;");
    line = line.substr(0, comment);
    if (found == 0 && line.size() >= posting_end.size() &&
        line.compare(line.size() - posting_end.size(), posting_end.size(), posting_end) == 0) {
      found = n + 1;
    }
  }
  return {found, next};
}

// The line of the first balance directive of the account dated after day in a beancount file.
std::size_t BalanceDirectiveAfter(const std::vector<std::string>& lines, const std::string& account,
                                  const std::string& day) {
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.size() > 10 && line.compare(10, 9, " balance ") == 0 && line.substr(0, 10) > day &&
        line.compare(19, account.size() + 2, account + "  ") == 0) {
      return n + 1;
    }
  }
  return 0;
}

// Whether the entry is the last of its day in its register (beancount asserts only those).
bool LastOfDay(const MYM& account, std::size_t entry) {
  return entry + 1 == account.usMYMAcctNum ||
         std::string_view(account.mymaccount[entry + 1].sDate) !=
             std::string_view(account.mymaccount[entry].sDate);
}

TEST_P(JournalTools, ACentChangedFailsEveryToolAtThatEntry) {
  for (const Tool& tool : {kHledger, kLedger, kBeancount}) {
    if (!Installed(tool)) {
      GTEST_SKIP() << tool.name << " is not installed (scripts/install-deps.sh installs it)";
    }
  }
  std::vector<Mutation> mutations;
  {
    Table table(GetParam());
    ASSERT_TRUE(table.status().ok) << table.status().message;
    for (std::size_t i = 0; i < table.count(); ++i) {
      const MYM& account = table.accounts()[i];
      for (std::size_t k = 0; k < account.usMYMAcctNum; ++k) {
        const std::string where =
            std::string(account.Account_Name) + ", entry " + std::to_string(k + 1);
        // The first amount and the first balance together give where a register starts: a cent
        // more on the first amount is a register that starts a cent lower, which the journal
        // books as an opening balance and the check tells. Every other amount is asserted.
        if (k > 0 || account.mymaccount[k].sBalance[0] == '\0') {
          mutations.push_back({i, k, false, where + ", amount"});
        }
        if (account.mymaccount[k].sBalance[0] != '\0') {
          mutations.push_back({i, k, true, where + ", running balance"});
        }
      }
    }
  }
  std::vector<std::future<std::string>> runs;  // the failures found, one text per case
  std::size_t bean_cases = 0;
  for (const Mutation& mutation : mutations) {
    Table table(GetParam());
    Apply(table.accounts(), mutation);
    JournalNotes notes;
    const std::string ledger_text = table.Journal(JournalFormat::kLedger, &notes);
    const MYMAccount& entry = table.accounts()[mutation.account].mymaccount[mutation.entry];
    const bool payment = entry.sOut[0] != '\0';
    const std::int64_t amount =
        Decimal::ReadHundredths(payment ? entry.sOut : entry.sIn).value_or(0) * (payment ? -1 : 1);
    const std::string stated = Hundredths(Decimal::ReadHundredths(entry.sBalance).value_or(0));
    const std::string posting_end =
        Hundredths(amount) + (entry.sBalance[0] != '\0' ? " = " + stated : "");
    const auto [own, next] =
        AssertionLines(Lines(ledger_text), notes.names[mutation.account].journal, posting_end);
    // A cent on the first balance moves the start of the register: the first entry's own
    // assertion holds, the next one fails.
    const bool first_balance = mutation.balance && mutation.entry == 0;
    const std::size_t expected = first_balance ? next : own;
    ASSERT_NE(expected, 0u) << mutation.description << ": no assertion of the entry in\n"
                            << ledger_text;
    const std::size_t case_number = bean_cases;
    for (const Tool* tool : {&kHledger, &kLedger}) {
      const ToolRun run =
          RunTool(*tool, ledger_text, dir_ / ("m" + std::to_string(case_number) + tool->extension));
      EXPECT_NE(run.exit_code, 0) << tool->name << ", " << mutation.description << ":\n"
                                  << ledger_text;
      EXPECT_EQ(run.error_line.value_or(0), expected)
          << tool->name << ", " << mutation.description << ":\n"
          << run.output << "\n"
          << ledger_text;
    }

    // beancount: the day's last balance only, at the start of the next day; every other case,
    // for bean-check takes a good part of a second for each file.
    ++bean_cases;
    if ((mutation.balance && !LastOfDay(table.accounts()[mutation.account], mutation.entry)) ||
        bean_cases % 2 == 0) {
      continue;
    }
    JournalNotes bean_notes;
    const std::string bean_text = table.Journal(JournalFormat::kBeancount, &bean_notes);
    std::size_t bean_expected = 0;
    if (!first_balance) {
      std::string day;  // the entry's day in the journal's form, from the posting's transaction
      const std::vector<std::string> lines = Lines(ledger_text);
      for (std::size_t n = own; n-- > 0;) {
        if (!lines[n].empty() && lines[n][0] >= '0' && lines[n][0] <= '9') {
          day = lines[n].substr(0, 10);
          break;
        }
      }
      bean_expected =
          BalanceDirectiveAfter(Lines(bean_text), bean_notes.names[mutation.account].journal, day);
      ASSERT_NE(bean_expected, 0u)
          << mutation.description << ": no balance after " << day << " in\n"
          << bean_text;
    }
    const fs::path file = dir_ / ("m" + std::to_string(case_number) + kBeancount.extension);
    runs.push_back(std::async(std::launch::async, [file, bean_text, bean_expected, mutation] {
      const ToolRun run = RunTool(kBeancount, bean_text, file);
      if (run.exit_code == 0) {
        return "bean-check passed " + mutation.description + ":\n" + bean_text;
      }
      if (bean_expected != 0 && run.error_line.value_or(0) != bean_expected) {
        return "bean-check, " + mutation.description + ": the first error is on line " +
               std::to_string(run.error_line.value_or(0)) + ", not " +
               std::to_string(bean_expected) + ":\n" + run.output + "\n" + bean_text;
      }
      return std::string();
    }));
    if (runs.size() % 2 == 0) {  // two at a time: the machine has two cores
      for (std::size_t r = runs.size() - 2; r < runs.size(); ++r) {
        runs[r].wait();
      }
    }
  }
  for (auto& run : runs) {
    const std::string failure = run.get();
    EXPECT_TRUE(failure.empty()) << failure;
  }
}

// --- Texts that must arrive as text -----------------------------------------------------------

// Texts that a tool could read as something else than text: a date, a tag, a code, a mark, a
// comment, a directive, an end of an account name (a no-break space, CP850's byte FF, beside a
// blank); then every byte value but those that end a field (NUL, the quote, CR, LF), in pieces.
std::vector<std::string> HostileTexts() {
  std::vector<std::string> texts = {
      "[12/5]",
      "[2030/01/01]",
      "date:2030-01-01",
      "Lunch, tip: 5",
      "(Rebate) Acme",
      "(",
      ")",
      "[1997/13/45]",
      ":food:",
      "a;b  ; c: d",
      "* star",
      "! bang",
      "=2030-01-01",
      "Petty \xFF Cash",
      "Petty\xFF Cash",
      "x  @ 5 USD",
      "back\\slash",
      "include x",
      "2030-01-01 open",
      "[=2030/01/01] x",
      "date2:2030-01-01",
      "a:b:c",
      "#1",
      "%x",
      "~ monthly",
      "(Rebate) Acme",
      "(",  // again, the other one cleared
  };
  std::string bytes;
  for (int b = 1; b < 256; ++b) {
    if (b != '"' && b != '\r' && b != '\n') {
      bytes += static_cast<char>(b);
    }
  }
  for (std::size_t at = 0; at < bytes.size(); at += 24) {
    texts.push_back(bytes.substr(at, 24));
  }
  return texts;
}

// Every hostile text as an account's name and as the payee, memo, number and category of its
// entries (every other text cleared), one of them a transfer that the register of Checking holds
// too (so that the other side's texts go to a comment), cleared and not, with and without a number.
Fixture HostileFixture() {
  const std::vector<std::string> texts = HostileTexts();
  std::vector<std::string> list = {
      AccountLine("Checking", "*Checking", static_cast<int>(texts.size()),
                  Hundredths(static_cast<std::int64_t>(texts.size()) * 100))};
  Fixture fixture{"hostile", "", {}};
  std::string checking;
  for (std::size_t n = 0; n < texts.size(); ++n) {
    const std::string& text = texts[n];
    const std::string name = text.substr(0, 29);
    list.push_back(AccountLine(name, "*Savings", 2, "9.00"));
    const std::string number = n % 3 == 0 ? "" : text.substr(0, 9);
    const std::string status = n % 2 == 0 ? "*" : "";
    std::string reg = Entry(number, "01/02/98", text, status, "", "10.00", "10.00") + Memo(text) +
                      Category("10.00", text, "I") +
                      Entry(number, "01/03/98", text, status, "1.00", "", "9.00") + Memo(text) +
                      Category("1.00", "[Checking]", "T");
    fixture.registers.push_back({"#" + std::to_string(n + 2), Register(name, reg)});
    checking += Entry(number, "01/03/98", text, n % 4 == 0 ? "*" : "", "", "1.00",
                      Hundredths(static_cast<std::int64_t>(n + 1) * 100)) +
                Memo(text) + Category("1.00", "[" + name + "]", "T");
  }
  fixture.registers.push_back({"#1", Register("Checking", checking)});
  fixture.accounts = AccountList(list);
  return fixture;
}

// The fields of one line of CSV, as the tools write it (quotes around a field, "" for a quote).
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

// Each account's balance as a tool reports it, by the journal's name: "NAME<TAB>AMOUNT" or CSV
// lines.
std::map<std::string, std::string> Balances(const std::string& output, bool csv) {
  std::map<std::string, std::string> balances;
  for (const std::string& line : Lines(output)) {
    std::vector<std::string> fields;
    if (csv) {
      fields = CsvFields(line);
    } else if (const std::size_t tab = line.rfind('\t'); tab != std::string::npos) {
      fields = {line.substr(0, tab), line.substr(tab + 1)};
    }
    if (fields.size() >= 2) {
      // bean-query pads its columns with blanks; no journal name ends in one.
      const auto trimmed = [](const std::string& text) {
        const std::size_t first = text.find_first_not_of(' ');
        return first == std::string::npos
                   ? std::string()
                   : text.substr(first, text.find_last_not_of(' ') - first + 1);
      };
      const std::string amount = trimmed(fields[1]);
      balances[trimmed(fields[0])] = amount.substr(0, amount.find(' '));
    }
  }
  return balances;
}

using JournalTexts = testing::TempDirTest;

// No text of MYM's changes what a tool reads: every tool reads the journal of the hostile texts
// (each of MYM's running balances asserted, so that a posting moved to another date fails it),
// with and without -e CP850, and shows each account with MYM's balance under the name the notes
// give it; hledger finds no tag but the journal's own, no control character reaches the file.
TEST_F(JournalTexts, NoTextChangesWhatTheToolsRead) {
  for (const Tool& tool : {kHledger, kLedger, kBeancount}) {
    if (!Installed(tool)) {
      GTEST_SKIP() << tool.name << " is not installed (scripts/install-deps.sh installs it)";
    }
  }
  const Fixture fixture = HostileFixture();
  Table table(fixture);
  ASSERT_TRUE(table.status().ok) << table.status().message;
  Status opened;
  const std::unique_ptr<CodePageToUtf8> cp850 = CodePageToUtf8::Open("CP850", &opened);
  ASSERT_NE(cp850, nullptr) << opened.message;
  for (const TextConverter* converter : {static_cast<const TextConverter*>(nullptr),
                                         static_cast<const TextConverter*>(cp850.get())}) {
    const std::string pass = converter == nullptr ? "without -e" : "with -e CP850";
    for (const Tool& tool : {kHledger, kLedger, kBeancount}) {
      JournalNotes notes;
      const std::string text = table.Journal(tool.format, &notes, converter);
      for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        ASSERT_TRUE((c >= 0x20 && c != 0x7F && !c1) || c == '\n')
            << pass << ", " << tool.name << ": control character at byte " << i;
      }
      const fs::path file = dir_ / (std::string("hostile") + tool.extension);
      const ToolRun check = RunTool(tool, text, file);
      ASSERT_EQ(check.exit_code, 0) << pass << ", " << tool.name << ":\n"
                                    << check.output << "\n"
                                    << text;
      std::string command;
      bool csv = true;
      if (std::string_view(tool.name) == kHledger.name) {
        command = "hledger -f '" + file.string() + "' bal --flat -N -E -O csv";
      } else if (std::string_view(tool.name) == kLedger.name) {
        command =
            "ledger -f '" + file.string() +
            "' bal --flat --no-total --empty --format '%(account)\t%(quantity(display_total))\n'";
        csv = false;
      } else {
        command = "bean-query -f csv '" + file.string() +
                  "' 'SELECT account, sum(number) GROUP BY account'";
      }
      FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      std::string output;
      char buffer[4096];
      for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
      }
      ASSERT_EQ(::pclose(pipe), 0) << command << ":\n" << output;
      const std::map<std::string, std::string> balances = Balances(output, csv);
      for (std::size_t i = 0; i < table.count(); ++i) {
        const std::string& name = notes.names[i].journal;
        const auto found = balances.find(name);
        ASSERT_NE(found, balances.end()) << pass << ", " << tool.name << ": no " << name << " in\n"
                                         << output;
        EXPECT_EQ(Decimal::Read(found->second), Decimal::Read(table.accounts()[i].balance))
            << pass << ", " << tool.name << ", " << name;
      }
      if (std::string_view(tool.name) == kHledger.name) {
        FILE* tags = ::popen(("hledger -f '" + file.string() + "' tags 2>&1").c_str(), "r");
        ASSERT_NE(tags, nullptr);
        std::string found;
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, tags)) > 0;) {
          found.append(buffer, got);
        }
        ::pclose(tags);
        for (const std::string& tag : Lines(found)) {
          EXPECT_TRUE(tag == "memo" || tag == "number" || tag == "entry" || tag == "note" ||
                      tag == "description")
              << pass << ": hledger reads a tag " << tag;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JournalTools, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& param) {
                           std::string name;
                           for (char c : param.param.name) {
                             name += c == '-' ? '_' : c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace pellucor
