// The conversion as pellucor-convert runs it (RunConvert), when its files fail it: every file
// operation of writing the QIF file made to fail in turn (the failure is reported with the file
// and the reason, the target is left exactly as it was, or absent, and no temporary file stays
// behind; a folder that cannot be synced after the rename fails the run with the new file in
// place), inputs that cannot be read by the user who runs it, a pipe whose writer stops, and
// inputs of sizes beyond what the records can count.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/convert.h"
#include "cli/tests/test_files.h"
#include "mym/block_usage.h"
#include "qif/qif.h"
#include "testing/files.h"
#include "testing/other_user.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;
using testing::FileNames;
using testing::ReadFile;
using testing::WriteFile;

const fs::path kSamples = PELLUCOR_SAMPLES_DIR;
const fs::path kGoldenQif = fs::path(PELLUCOR_SOURCE_DIR) / "cli" / "testdata" / "samples.qif";

enum class Operation { kOpen, kWrite, kSync, kSetMode, kLink, kClose, kRename, kSyncFolder };

const char* NameOf(Operation operation) {
  switch (operation) {
    case Operation::kOpen:
      return "open";
    case Operation::kWrite:
      return "write";
    case Operation::kSync:
      return "sync";
    case Operation::kSetMode:
      return "set-mode";
    case Operation::kLink:
      return "link";
    case Operation::kClose:
      return "close";
    case Operation::kRename:
      return "rename";
    case Operation::kSyncFolder:
      return "sync-folder";
  }
  return "?";
}

// Which operations of an export may be made to fail: any, or only writes, as when a disk fills up.
enum class Failing { kAnyOperation, kDiskFills };

// Counts the file operations of an export in the order they come and makes the one numbered
// fail_at (from 1; 0 for none) fail. With Failing::kDiskFills only writes are made to fail, as a
// disk that fills up does: the write numbered fail_at writes one byte less than asked and every
// later one fails with ENOSPC. Every other call goes to the system, so that the export can clean up
// after the failure. Removing is not counted: it only happens after a failure.
class NthOperationFails : public FileOps {
 public:
  NthOperationFails(int fail_at, Failing failing)
      : fail_at_(fail_at), disk_fills_(failing == Failing::kDiskFills) {}

  int Open(const std::string& path, int flags, int* fd) override {
    return Next(Operation::kOpen) ? EIO : FileOps::Open(path, flags, fd);
  }
  int Write(int fd, std::string_view bytes, std::size_t* written) override {
    if (disk_fills_ && full_) {
      return ENOSPC;
    }
    if (!Next(Operation::kWrite)) {
      return FileOps::Write(fd, bytes, written);
    }
    if (disk_fills_) {
      full_ = true;
      return FileOps::Write(fd, bytes.substr(0, bytes.size() - 1), written);
    }
    return ENOSPC;
  }
  int Sync(int fd) override { return Next(Operation::kSync) ? EIO : FileOps::Sync(fd); }
  int SetMode(int fd, unsigned mode) override {
    return Next(Operation::kSetMode) ? EPERM : FileOps::SetMode(fd, mode);
  }
  int Link(int fd, const std::string& path) override {
    return Next(Operation::kLink) ? ENOSPC : FileOps::Link(fd, path);
  }
  int Close(int fd) override {
    const int error = FileOps::Close(fd);  // the descriptor is gone either way
    return Next(Operation::kClose) ? EIO : error;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Next(Operation::kRename) ? EXDEV : FileOps::Rename(from, to);
  }
  int SyncFolder(const std::string& folder) override {
    return Next(Operation::kSyncFolder) ? EIO : FileOps::SyncFolder(folder);
  }

  // The operation that was made to fail, when one was.
  const Operation* failed() const { return failed_ ? &failed_operation_ : nullptr; }
  int count() const { return count_; }

 private:
  bool Next(Operation operation) {
    ++count_;
    const bool fails = count_ == fail_at_ && (!disk_fills_ || operation == Operation::kWrite);
    if (fails) {
      failed_ = true;
      failed_operation_ = operation;
    }
    return fails;
  }

  int fail_at_;
  bool disk_fills_;
  bool full_ = false;
  int count_ = 0;
  bool failed_ = false;
  Operation failed_operation_ = Operation::kOpen;
};

// What the message says after "cannot create/write 'target': " for each operation that fails.
std::string Reason(Operation operation, const std::string& folder) {
  switch (operation) {
    case Operation::kOpen:
    case Operation::kSync:
    case Operation::kClose:
      return "Input/output error";
    case Operation::kWrite:
    case Operation::kLink:
      return "No space left on device";
    case Operation::kSetMode:
      return "Operation not permitted";
    case Operation::kRename:
      return "Invalid cross-device link";
    case Operation::kSyncFolder:
      return "the new file is in its place, but its folder '" + folder +
             "' could not be synced to the disk, so it may not survive a power cut: "
             "Input/output error";
  }
  return "";
}

// A register of the given number of entries, each with a memo and two category lines.
std::string GeneratedRegister(int entries) {
  std::string text = "\"Account\",\"Register\"\r\n\"Num\",\"Date\",\"Payee\"\r\n";
  for (int i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    text += "\"" + n + "\",\"1/" + std::to_string(1 + i % 28) + "/98\",\"Payee ";
    text += n + "\",\"R\",\"12.34\",\"\",\"100.00\",\r\n";
    text += "\"Memo of entry " + n + ", with a comma\"\r\n";
    text += ",\"10.00\",\"Food:Groceries\",\"E\"\r\n";
    text += ",\"2.34\",\"Household\",\"E\"\r\n";
  }
  return text;
}

class ConvertFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(directory_.empty());
    fs::create_directory(output_directory_);
  }

  // Runs the conversion in this process; standard output and messages are kept.
  Outcome Convert(const std::vector<std::string>& args, FileOps* file_ops) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    char* err_text = nullptr;
    std::size_t err_size = 0;
    std::FILE* err = ::open_memstream(&err_text, &err_size);
    const fs::path out_path = directory_ / "stdout";
    const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Outcome outcome;
    outcome.exit_code = RunConvert(views, out_fd, err, file_ops);
    ::close(out_fd);
    std::fclose(err);
    outcome.err.assign(err_text, err_size);
    std::free(err_text);
    SplitTold(&outcome.err, &outcome.told);
    outcome.out = ReadFile(out_path);
    return outcome;
  }

  // Fails each operation of the conversion in turn, n = 1, 2, ... until a run succeeds, and checks
  // every failed run. Returns the operations that were made to fail, in order.
  std::vector<Operation> FailEachOperation(const std::vector<std::string>& args,
                                           const std::string& previous, Failing failing) {
    const bool existed = !previous.empty();
    std::vector<Operation> failed;
    for (int n = 1;; ++n) {
      SCOPED_TRACE("operation " + std::to_string(n));
      fs::remove(target_);
      if (existed) {
        WriteFile(target_, previous);
        fs::permissions(target_,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
      }
      NthOperationFails ops(n, failing);
      const Outcome outcome = Convert(args, &ops);
      if (ops.failed() == nullptr) {
        if (failing == Failing::kDiskFills && n <= ops.count()) {
          continue;  // not a write: nothing was made to fail
        }
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(n, ops.count() + 1) << "every operation has had its turn";
        EXPECT_EQ(FileNames(output_directory_), std::vector<std::string>{"converted.qif"});
        converted_ = ReadFile(target_);
        break;
      }
      const Operation operation = *ops.failed();
      SCOPED_TRACE(NameOf(operation));
      failed.push_back(operation);
      const std::string quoted = "'" + target_.string() + "'";
      EXPECT_EQ(outcome.exit_code, 1);
      const char* const verb = operation == Operation::kOpen ? "create " : "write ";
      EXPECT_EQ(outcome.err, std::string("pellucor-convert: cannot ") + verb + quoted + ": " +
                                 Reason(operation, output_directory_.string()) + "\n");
      EXPECT_EQ(outcome.out, "");
      if (operation == Operation::kSyncFolder) {
        // The rename is done by then: the new file is in place, and the run failed all the same.
        EXPECT_EQ(ReadFile(target_).rfind("!Option:AutoSwitch\r\n", 0), 0U);
        EXPECT_EQ(FileNames(output_directory_), std::vector<std::string>{"converted.qif"});
      } else if (existed) {
        EXPECT_EQ(ReadFile(target_), previous);
        EXPECT_EQ(FileNames(output_directory_), std::vector<std::string>{"converted.qif"});
      } else {
        EXPECT_EQ(FileNames(output_directory_), std::vector<std::string>{});
      }
      if (n > 1000) {
        ADD_FAILURE() << "the conversion never succeeds";
        break;
      }
    }
    return failed;
  }

  testing::TempDir temp_;
  const fs::path directory_ = temp_.path();
  const fs::path output_directory_ = directory_ / "out";  // holds nothing but the target
  const fs::path target_ = output_directory_ / "converted.qif";
  std::string converted_;  // the target after the run that succeeded
};

std::vector<std::string> SampleArgs(const std::string& output) {
  const auto sample = [](const char* name) { return (kSamples / name).string(); };
  return {"-r",
          "Household Checking",
          sample("household-checking.csv"),
          "-r",
          "Gold Card",
          sample("gold-card.csv"),
          "-r",
          "Wallet",
          sample("wallet.csv"),
          "-o",
          output,
          sample("accounts.csv")};
}

TEST_F(ConvertFaultTest, EveryOperationOfConvertingTheSamplesFailsCleanly) {
  const std::vector<std::string> args = SampleArgs(target_.string());
  const std::vector<Operation> expected = {
      Operation::kOpen, Operation::kWrite, Operation::kSync,   Operation::kSetMode,
      Operation::kLink, Operation::kClose, Operation::kRename, Operation::kSyncFolder};
  EXPECT_EQ(FailEachOperation(args, "previous content\r\n", Failing::kAnyOperation), expected);
  EXPECT_EQ(converted_, ReadFile(kGoldenQif));
  EXPECT_EQ(FailEachOperation(args, "", Failing::kAnyOperation), expected);
  EXPECT_EQ(converted_, ReadFile(kGoldenQif));
}

// A QIF file of some hundred kilobytes goes out in several writes; each of them fails in turn,
// with an error and by writing less than asked.
TEST_F(ConvertFaultTest, EveryWriteOfALargerFileFailsCleanly) {
  WriteFile(directory_ / "accounts.csv",
            "\"Accounts\"\r\n\"Name\",\"Number\",\"Type\"\r\n\"Big\",\"1\",\"*Checking\",\r\n");
  WriteFile(directory_ / "register.csv", GeneratedRegister(2000));
  const std::vector<std::string> args = {"-r",
                                         "Big",
                                         (directory_ / "register.csv").string(),
                                         "-o",
                                         target_.string(),
                                         (directory_ / "accounts.csv").string()};
  const std::vector<Operation> failed =
      FailEachOperation(args, "previous content\r\n", Failing::kAnyOperation);
  const auto writes = std::count(failed.begin(), failed.end(), Operation::kWrite);
  EXPECT_GE(writes, 4) << "the file goes out in several writes";
  EXPECT_EQ(failed.size(), static_cast<std::size_t>(writes) + 7);
  EXPECT_EQ(std::set<Operation>(failed.begin(), failed.end()).size(), 8U);

  // The disk fills up at each write in turn: the message gives the system's reason.
  const std::vector<Operation> disk_fills =
      FailEachOperation(args, "previous content\r\n", Failing::kDiskFills);
  EXPECT_EQ(disk_fills,
            std::vector<Operation>(static_cast<std::size_t>(writes), Operation::kWrite));
}

// Runs the conversion in a child process as a user that permissions apply to (nobody when the
// tests run as root). False, with the reason in *why, when that cannot be.
bool ConvertUnprivileged(const std::vector<std::string>& args, Outcome* outcome, std::string* why) {
  const testing::OtherUser user = testing::Unprivileged();
  if (!user.why_not.empty()) {
    *why = user.why_not;
    return false;
  }
  // The child answers with its exit code, a line end, and what it wrote to standard error.
  const std::string answer = testing::RunAs(user, [&] {
    char* err_text = nullptr;
    std::size_t err_size = 0;
    std::FILE* err = ::open_memstream(&err_text, &err_size);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const std::vector<std::string_view> views(args.begin(), args.end());
    const int exit_code = RunConvert(views, null_fd, err);
    std::fclose(err);
    std::string result = std::to_string(exit_code) + "\n" + std::string(err_text, err_size);
    std::free(err_text);
    return result;
  });
  const std::size_t line_end = answer.find('\n');
  if (answer.starts_with("child failed") || line_end == std::string::npos) {
    *why = answer;
    return false;
  }
  outcome->exit_code = std::stoi(answer.substr(0, line_end));
  outcome->err = answer.substr(line_end + 1);
  return true;
}

TEST_F(ConvertFaultTest, InputsAndFoldersWithoutPermissionAreReported) {
  fs::permissions(directory_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const auto copy = [&](const char* sample, const char* name, fs::perms perms) {
    const fs::path path = directory_ / name;
    WriteFile(path, ReadFile(kSamples / sample));
    fs::permissions(path, perms);
    return path.string();
  };
  const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const std::string accounts = copy("accounts.csv", "accounts.csv", readable);
  const std::string wallet = copy("wallet.csv", "wallet.csv", readable);
  const std::string secret_accounts = copy("accounts.csv", "secret-accounts.csv", fs::perms::none);
  const std::string secret_wallet = copy("wallet.csv", "secret-wallet.csv", fs::perms::none);
  // Nobody may write into the output folder; the target in it already exists.
  WriteFile(target_, "previous content");
  fs::permissions(target_, readable);
  fs::permissions(output_directory_, readable | fs::perms::owner_exec | fs::perms::group_exec |
                                         fs::perms::others_exec);
  const std::string elsewhere = (directory_ / "elsewhere.qif").string();

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"-o", elsewhere, secret_accounts},
       "cannot read '" + secret_accounts + "': Permission denied"},
      {{"-r", "Wallet", secret_wallet, "-o", target_.string(), accounts},
       "cannot read '" + secret_wallet + "': Permission denied"},
      {{"-r", "Wallet", wallet, "-o", target_.string(), accounts},
       "'" + target_.string() + "' is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Outcome outcome;
    std::string why;
    if (!ConvertUnprivileged(c.args, &outcome, &why)) {
      fs::permissions(output_directory_, fs::perms::owner_all);
      GTEST_SKIP() << "cannot run the conversion without privileges: " << why;
    }
    SplitTold(&outcome.err, &outcome.told);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "pellucor-convert: " + c.message + "\n");
  }
  EXPECT_EQ(ReadFile(target_), "previous content");
  EXPECT_EQ(FileNames(output_directory_), std::vector<std::string>{"converted.qif"});
  EXPECT_FALSE(fs::exists(elsewhere));
  fs::permissions(output_directory_, fs::perms::owner_all);
}

// A register read from a pipe whose writer stops early (after nothing, or in the middle of a
// line) converts exactly as a file holding what was written.
TEST_F(ConvertFaultTest, ARegisterPipeThatStopsEarlyReadsAsWhatWasWritten) {
  const std::string accounts = (kSamples / "accounts.csv").string();
  const std::string register_text = ReadFile(kSamples / "household-checking.csv");
  const fs::path fifo = directory_ / "register.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::size_t written : {std::size_t{0}, register_text.size() / 2}) {
    SCOPED_TRACE("bytes written: " + std::to_string(written));
    const std::string part = register_text.substr(0, written);
    const fs::path file = directory_ / "part.csv";
    WriteFile(file, part);
    ASSERT_EQ(Convert({"-r", "#1", file.string(), "-o", "-", accounts}, nullptr).exit_code, 0);
    const std::string from_file = ReadFile(directory_ / "stdout");

    std::thread writer([&] {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd >= 0) {
        EXPECT_EQ(::write(fd, part.data(), part.size()), static_cast<ssize_t>(part.size()));
        ::close(fd);
      }
    });
    const Outcome outcome = Convert({"-r", "#1", fifo.string(), "-o", "-", accounts}, nullptr);
    // A writer still waiting for a reader (the conversion never opened the pipe) is let go.
    const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    ::close(release);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, from_file);
  }
}

// Registers beyond the 16-bit counts are refused, naming the file, and nothing is written. The
// conversion holds no more in blocks meanwhile than the register's text and the account table
// (k = 1).
TEST_F(ConvertFaultTest, RegistersBeyondTheCountsAreRefused) {
  const fs::path accounts = directory_ / "accounts.csv";
  WriteFile(accounts, "\"Accounts\"\r\n\"Name\"\r\n\"Big\",\"1\",\"*Checking\",\r\n");
  std::string entries = "H1\r\nH2\r\n";
  for (int i = 0; i < 70000; ++i) {
    entries += std::to_string(i) + ",12/01/97,Payee,R,1.00,,2.00,\r\n";
  }
  std::string categories = "H1\r\nH2\r\n1,12/01/97,Payee,R,1.00,,2.00,\r\n";
  for (int i = 0; i < 100000; ++i) {
    categories += ",\"0.01\",\"Food\",\"E\"\r\n";
  }
  struct Case {
    std::string name;
    std::string text;
    std::string message;  // with {} for the path
  };
  const Case cases[] = {
      {"70000-entries.csv", entries, "'{}' holds more than 65535 transactions"},
      {"100000-categories.csv", categories,
       "{}:3: a transaction holds more than 65535 category lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = directory_ / c.name;
    WriteFile(path, c.text);
    WriteFile(target_, "previous content");
    ResetPeakBlockBytes();
    const std::size_t live_before = CurrentBlockUsage().live_bytes;
    const Outcome outcome =
        Convert({"-r", "Big", path.string(), "-o", target_.string(), accounts.string()}, nullptr);
    EXPECT_EQ(outcome.exit_code, 1);
    std::string message = c.message;
    message.replace(message.find("{}"), 2, path.string());
    EXPECT_EQ(outcome.err, "pellucor-convert: " + message + "\n");
    EXPECT_LE(CurrentBlockUsage().peak_bytes - live_before, c.text.size() + 1 + sizeof(MYM));
    EXPECT_EQ(CurrentBlockUsage().live_bytes, live_before);
    EXPECT_EQ(ReadFile(target_), "previous content");
    EXPECT_EQ(FileNames(output_directory_), std::vector<std::string>{"converted.qif"});
  }
}

// A file of nothing but NUL bytes is no export: as the account list and as a register it is
// refused, naming its line, and nothing is written.
TEST_F(ConvertFaultTest, FilesOfOnlyNulBytesAreRefused) {
  const fs::path nul = directory_ / "nul.csv";
  WriteFile(nul, std::string(1 << 20, '\0'));
  const std::string message = "pellucor-convert: " + nul.string() +
                              ":1: cannot read: the line holds a NUL byte, which no MYM export "
                              "holds (the file is damaged or is no export)\n";
  Outcome outcome = Convert({"-o", "-", nul.string()}, nullptr);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, message);
  EXPECT_EQ(outcome.out, "");

  const std::string accounts = (kSamples / "accounts.csv").string();
  outcome = Convert({"-r", "#1", nul.string(), "-o", "-", accounts}, nullptr);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, message);
  EXPECT_EQ(outcome.out, "");
}

}  // namespace
}  // namespace pellucor
