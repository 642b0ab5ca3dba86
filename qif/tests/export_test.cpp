// ExportQIF on disk: the file it leaves, and what a failure leaves (the target as it was, no
// temporary file), with failures made on purpose through FileOps.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qif/qif.h"
#include "qif/tests/test_records.h"

namespace pellucor::testing {
namespace {

namespace fs = std::filesystem;

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  std::string bytes(error ? 0 : size, '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// before + the quoted path + after, as the messages name files.
std::string Message(std::string_view before, const fs::path& path, std::string_view after) {
  std::string message(before);
  message.append("'").append(path.string()).append("'").append(after);
  return message;
}

std::vector<std::string> DirectoryNames(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(directory)) {
    names.push_back(item.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Makes one call of one operation fail (counted from 1) with the given error, or write one byte
// short; every other call goes to the system.
class FailingFileOps : public FileOps {
 public:
  enum class Operation { kNone, kOpen, kWrite, kShortWrite, kSetMode, kClose, kRename, kRemove };

  FailingFileOps(Operation operation, int call, int error)
      : operation_(operation), call_(call), error_(error) {}

  int Open(const std::string& path, int flags, int* fd) override {
    return Fails(Operation::kOpen, &opens_) ? error_ : FileOps::Open(path, flags, fd);
  }
  int Write(int fd, std::string_view bytes, std::size_t* written) override {
    ++writes_;
    if (operation_ == Operation::kShortWrite && writes_ == call_) {
      return FileOps::Write(fd, bytes.substr(0, bytes.size() - 1), written);
    }
    if (operation_ == Operation::kWrite && writes_ == call_) {
      return error_;
    }
    return FileOps::Write(fd, bytes, written);
  }
  int SetMode(int fd, unsigned mode) override {
    return Fails(Operation::kSetMode, &set_modes_) ? error_ : FileOps::SetMode(fd, mode);
  }
  int Close(int fd) override {
    const int error = FileOps::Close(fd);  // the descriptor is gone either way
    return Fails(Operation::kClose, &closes_) ? error_ : error;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Fails(Operation::kRename, &renames_) ? error_ : FileOps::Rename(from, to);
  }
  int Remove(const std::string& path) override {
    return Fails(Operation::kRemove, &removes_) ? error_ : FileOps::Remove(path);
  }

  int writes() const { return writes_; }

 private:
  bool Fails(Operation operation, int* calls) {
    ++*calls;
    return operation_ == operation && *calls == call_;
  }

  Operation operation_;
  int call_;
  int error_;
  int opens_ = 0;
  int writes_ = 0;
  int set_modes_ = 0;
  int closes_ = 0;
  int renames_ = 0;
  int removes_ = 0;
};
using Operation = FailingFileOps::Operation;

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pellucor-export-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    target_ = directory_ / "out.qif";
  }
  void TearDown() override { fs::remove_all(directory_); }

  // Exports the sample table; returns ExportQIF's result.
  int Export(const fs::path& target, Status* status, const ExportOptions& options = {}) {
    return ExportQIF(target.c_str(), table_.data(), table_.count(), status, options);
  }

  std::string Expected() { return RenderQIF(table_); }

  fs::path directory_;
  fs::path target_;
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
  EXPECT_EQ(DirectoryNames(directory_), std::vector<std::string>{"out.qif"});
}

TEST_F(ExportTest, ReplacesAnExistingFileWhole) {
  WriteFile(target_, std::string(100000, 'x'));
  EXPECT_EQ(Export(target_, nullptr), 0);
  EXPECT_EQ(ReadFile(target_), Expected());
}

TEST_F(ExportTest, TheNewFileKeepsThePermissionsOfTheOneItReplaces) {
  WriteFile(target_, "private");
  fs::permissions(target_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Export(target_, nullptr), 0);
  EXPECT_EQ(fs::status(target_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(target_), Expected());
}

TEST_F(ExportTest, WritesTheSameBytesLineByLineAndInBlocks) {
  for (std::size_t block_size :
       {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
    FailingFileOps counting(Operation::kNone, 0, 0);
    Status status;
    EXPECT_EQ(Export(target_, &status, {.file_ops = &counting, .block_size = block_size}), 0);
    EXPECT_EQ(ReadFile(target_), Expected()) << block_size;
    if (block_size == 0) {
      EXPECT_EQ(counting.writes(), static_cast<int>(Lines(Expected()).size()));
    }
  }
}

TEST_F(ExportTest, ReplacesTheFileBehindASymbolicLinkAndKeepsTheLink) {
  WriteFile(directory_ / "real.qif", "old");
  fs::create_symlink("real.qif", target_);
  EXPECT_EQ(Export(target_, nullptr), 0);
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(ReadFile(directory_ / "real.qif"), Expected());
}

TEST_F(ExportTest, ReportsAFolderThatCannotHoldTheFile) {
  WriteFile(directory_ / "plain", "a file, not a folder");
  struct Case {
    fs::path target;
    std::string message;
  };
  const Case cases[] = {
      {directory_ / "missing" / "out.qif",
       Message("cannot create ", directory_ / "missing" / "out.qif",
               ": No such file or directory")},
      {directory_ / "plain" / "out.qif",
       Message("cannot create ", directory_ / "plain" / "out.qif", ": Not a directory")},
      {directory_, Message("cannot write ", directory_, ": Is a directory")},
  };
  for (const Case& c : cases) {
    Status status;
    EXPECT_NE(Export(c.target, &status), 0);
    EXPECT_EQ(status.message, c.message);
  }
  EXPECT_EQ(DirectoryNames(directory_), std::vector<std::string>{"plain"});
}

TEST_F(ExportTest, ReportsAFullDevice) {
  Status status;
  EXPECT_NE(Export("/dev/full", &status), 0);
  EXPECT_EQ(status.message, "cannot write '/dev/full': No space left on device");
  struct stat info {};
  ASSERT_EQ(::stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));  // written in place, never replaced
}

TEST_F(ExportTest, AFailedWriteAtAnyLineLeavesTheTargetAsItWasAndNoTemporaryFile) {
  const int lines = static_cast<int>(Lines(Expected()).size());
  for (int line = 1; line <= lines; ++line) {
    SCOPED_TRACE("failing write " + std::to_string(line));
    WriteFile(target_, "previous content");
    FailingFileOps failing(Operation::kWrite, line, ENOSPC);
    Status status;
    EXPECT_NE(Export(target_, &status, {.file_ops = &failing, .block_size = 0}), 0);
    EXPECT_EQ(status.message, Message("cannot write ", target_, ": No space left on device"));
    EXPECT_EQ(failing.writes(), line);  // nothing is attempted after the failure
    EXPECT_EQ(ReadFile(target_), "previous content");
    EXPECT_EQ(DirectoryNames(directory_), std::vector<std::string>{"out.qif"});
  }
}

TEST_F(ExportTest, EveryFailingOperationIsReportedAndCleanedUp) {
  struct Case {
    Operation operation;
    int call;
    int error;
    std::string message;
  };
  const Case cases[] = {
      {Operation::kOpen, 1, EACCES, Message("cannot create ", target_, ": Permission denied")},
      {Operation::kWrite, 1, EIO, Message("cannot write ", target_, ": Input/output error")},
      {Operation::kShortWrite, 1, 0,
       Message("cannot write ", target_, ": only 19 of 20 bytes were written")},
      {Operation::kSetMode, 1, EPERM,
       Message("cannot write ", target_, ": Operation not permitted")},
      {Operation::kClose, 1, EIO, Message("cannot write ", target_, ": Input/output error")},
      {Operation::kRename, 1, EXDEV,
       Message("cannot write ", target_, ": Invalid cross-device link")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteFile(target_, "previous content");
    FailingFileOps failing(c.operation, c.call, c.error);
    Status status;
    EXPECT_NE(Export(target_, &status, {.file_ops = &failing, .block_size = 0}), 0);
    EXPECT_EQ(status.message, c.message);
    EXPECT_EQ(ReadFile(target_), "previous content");
    EXPECT_EQ(DirectoryNames(directory_), std::vector<std::string>{"out.qif"});
  }
}

TEST_F(ExportTest, ATemporaryFileThatCannotBeRemovedIsNamed) {
  class RenameAndRemoveFail : public FileOps {
   public:
    int Rename(const std::string&, const std::string&) override { return EACCES; }
    int Remove(const std::string& path) override {
      left_ = path;
      return EBUSY;
    }
    std::string left_;
  } ops;
  Status status;
  EXPECT_NE(Export(target_, &status, {.file_ops = &ops}), 0);
  EXPECT_EQ(status.message,
            Message("cannot write ", target_, ": Permission denied; the temporary file ") +
                Message("", ops.left_, " could not be removed: Device or resource busy"));
  EXPECT_EQ(fs::path(ops.left_).parent_path(), directory_);
  fs::remove(ops.left_);
}

TEST_F(ExportTest, ATakenTemporaryNameIsPassedOver) {
  class FirstNameTaken : public FileOps {
   public:
    int Open(const std::string& path, int flags, int* fd) override {
      return ++opens_ == 1 ? EEXIST : FileOps::Open(path, flags, fd);
    }
    int opens_ = 0;
  } ops;
  EXPECT_EQ(Export(target_, nullptr, {.file_ops = &ops}), 0);
  EXPECT_EQ(ops.opens_, 2);
  EXPECT_EQ(ReadFile(target_), Expected());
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
  EXPECT_EQ(DirectoryNames(directory_), std::vector<std::string>{"out.qif"});
}

}  // namespace
}  // namespace pellucor::testing
