// ExportQIF on disk: the file it leaves, and what a failure of the QIF writer leaves (the target as
// it was, no temporary file). The rules of writing files safely are tested with io/safe_file.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qif/qif.h"
#include "qif/tests/test_records.h"
#include "testing/files.h"

namespace pellucor::testing {
namespace {

namespace fs = std::filesystem;

// before + the quoted path + after, as the messages name files.
std::string Message(std::string_view before, const fs::path& path, std::string_view after) {
  std::string message(before);
  message.append("'").append(path.string()).append("'").append(after);
  return message;
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(directory_.empty()); }

  // Exports the sample table; returns ExportQIF's result.
  int Export(const fs::path& target, Status* status, const ExportOptions& options = {}) {
    return ExportQIF(target.c_str(), table_.data(), table_.count(), status, options);
  }

  std::string Expected() { return RenderQIF(table_); }

  TempDir temp_;
  const fs::path directory_ = temp_.path();
  const fs::path target_ = directory_ / "out.qif";
  TestTable table_{{{"Household",
                     "*Checking",
                     "",
                     {{.num = "1001",
                       .date = "01/15/98",
                       .payee = "Grocer",
                       .status = "R",
                       .out = "45.20",
                       .categories = {{"45.20", "Food"}}},
                      {.date = "01/16/98",
                       .payee = "Employer",
                       .in = "1,600",
                       .categories = {{"1900", "Wages"}, {"-300", "Tax"}}}}},
                    {"Card", "*Charge", "-2500", {}}}};
};

TEST_F(ExportTest, WritesTheFileAndNothingBesideIt) {
  Status status;
  EXPECT_EQ(Export(target_, &status), 0);
  EXPECT_TRUE(status.ok) << status.message;
  EXPECT_EQ(ReadFile(target_), Expected());
  EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"out.qif"});
}

TEST_F(ExportTest, AValueOutOfRangeFailsTheExportAndLeavesTheTarget) {
  WriteFile(target_, "previous content");
  TestTable table({{"Card", "*Charge", "5e15", {}}});
  Status status;
  EXPECT_NE(ExportQIF(target_.c_str(), table.data(), table.count(), &status), 0);
  EXPECT_EQ(status.message, Message("cannot write ", target_,
                                    ": account \"Card\": the credit limit \"5e15\" is too large "
                                    "to be written exactly (10^15 or more)"));
  EXPECT_EQ(ReadFile(target_), "previous content");
  EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"out.qif"});
}

// The message quotes the record's texts with their control characters escaped, so that a name
// cannot act on the terminal that shows it.
TEST_F(ExportTest, AFailureQuotesRecordTextsWithControlCharactersEscaped) {
  TestTable table({{"Card\x1b]0;owned\x07", "*Charge", "5e15\x1b[2J", {}}});
  Status status;
  EXPECT_NE(ExportQIF(target_.c_str(), table.data(), table.count(), &status), 0);
  EXPECT_EQ(status.message, Message("cannot write ", target_,
                                    ": account \"Card\\x1B]0;owned\\x07\": the credit limit "
                                    "\"5e15\\x1B[2J\" is too large to be written exactly (10^15 "
                                    "or more)"));
}

}  // namespace
}  // namespace pellucor::testing
