// WriteFileSafely on the real file system: the file it leaves, what a failure leaves (the target
// as it was, no temporary file), the targets it refuses and the kinds of target it writes into,
// with failures made on purpose through FileOps and, where a rule is about other users, a second
// user (nobody) played by a child process.
#include "io/safe_file.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/files.h"
#include "testing/other_user.h"

namespace pellucor {
namespace {

namespace fs = std::filesystem;

using testing::FileNames;
using testing::Nobody;
using testing::OtherUser;
using testing::ReadFile;
using testing::RunAs;
using testing::WriteFile;

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The output of the tests: some lines, CR LF ended, as a writer hands them over.
const std::vector<std::string> kLines = {
    "!Option:AutoSwitch\r\n", "!Account\r\n", "NHousehold\r\n", "TBank\r\n", "^\r\n",
    "!Clear:AutoSwitch\r\n"};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
  }
  return text;
}

const std::string kExpected = Joined(kLines);

void WriteLines(LineSink& sink) {
  for (const std::string& line : kLines) {
    sink.WriteLine(line);
  }
}

// The operations of a safe write, as FailingFileOps counts them.
enum class Operation {
  kNone,
  kOpen,
  kWrite,
  kShortWrite,
  kSync,
  kSetGroup,
  kSetMode,
  kLink,
  kClose,
  kRename,
  kSyncFolder,
  kRemove
};

// Makes one call of one operation fail (counted from 1) with the given error, or write one byte
// short; every other call goes to the system. Records the order of the calls. With named_only,
// the file system is made to look as if it had no nameless files (O_TMPFILE).
class FailingFileOps : public FileOps {
 public:
  FailingFileOps(Operation operation = Operation::kNone, int call = 0, int error = 0,
                 bool named_only = false)
      : operation_(operation), call_(call), error_(error), named_only_(named_only) {}

  int Open(const std::string& path, int flags, int* fd) override {
    if (named_only_ && (flags & O_TMPFILE) == O_TMPFILE) {
      return EOPNOTSUPP;
    }
    if (Fails(Operation::kOpen)) {
      return error_;
    }
    const int error = FileOps::Open(path, flags, fd);
    if (error == 0 && (flags & O_CREAT) != 0) {
      created_ = path;
    }
    return error;
  }
  int Write(int fd, std::string_view bytes, std::size_t* written) override {
    calls_.push_back(Operation::kWrite);
    ++writes_;
    if (operation_ == Operation::kShortWrite && writes_ == call_) {
      return FileOps::Write(fd, bytes.substr(0, bytes.size() - 1), written);
    }
    if (operation_ == Operation::kWrite && writes_ >= call_ && call_ > 0) {
      return error_;  // a full disk stays full
    }
    return FileOps::Write(fd, bytes, written);
  }
  int Sync(int fd) override { return Fails(Operation::kSync) ? error_ : FileOps::Sync(fd); }
  int SetGroup(int fd, unsigned group) override {
    return Fails(Operation::kSetGroup) ? error_ : FileOps::SetGroup(fd, group);
  }
  int SetMode(int fd, unsigned mode) override {
    return Fails(Operation::kSetMode) ? error_ : FileOps::SetMode(fd, mode);
  }
  int Link(int fd, const std::string& path) override {
    if (Fails(Operation::kLink)) {
      return error_;
    }
    const int error = FileOps::Link(fd, path);
    if (error == 0) {
      created_ = path;
    }
    return error;
  }
  int Close(int fd) override {
    const int error = FileOps::Close(fd);  // the descriptor is gone either way
    return Fails(Operation::kClose) ? error_ : error;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return Fails(Operation::kRename) ? error_ : FileOps::Rename(from, to);
  }
  int SyncFolder(const std::string& folder) override {
    synced_folder_ = folder;
    return Fails(Operation::kSyncFolder) ? error_ : FileOps::SyncFolder(folder);
  }
  int Remove(const std::string& path) override {
    return Fails(Operation::kRemove) ? error_ : FileOps::Remove(path);
  }

  int writes() const { return writes_; }
  // The calls in order, a run of writes as one.
  std::vector<Operation> calls() const {
    std::vector<Operation> calls = calls_;
    calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
    return calls;
  }
  const std::string& created() const { return created_; }  // the temporary file's name
  const std::string& synced_folder() const { return synced_folder_; }

 private:
  bool Fails(Operation operation) {
    calls_.push_back(operation);
    const auto count = std::count(calls_.begin(), calls_.end(), operation);
    return operation_ == operation && count == call_;
  }

  Operation operation_;
  int call_;
  int error_;
  bool named_only_;
  int writes_ = 0;
  std::vector<Operation> calls_;
  std::string created_;
  std::string synced_folder_;
};

class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(directory_.empty()); }

  Status Write(const fs::path& target, const WriteOptions& options = {}) {
    return WriteFileSafely(target.string(), options, WriteLines);
  }

  testing::TempDir temp_;
  const fs::path directory_ = temp_.path();
  const fs::path target_ = directory_ / "out.qif";
};

TEST_F(SafeFileTest, WritesTheFileAndNothingBesideIt) {
  EXPECT_TRUE(Write(target_).ok);
  EXPECT_EQ(ReadFile(target_), kExpected);
  EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"out.qif"});
}

TEST_F(SafeFileTest, ReplacesAnExistingFileWhole) {
  WriteFile(target_, std::string(100000, 'x'));
  EXPECT_TRUE(Write(target_).ok);
  EXPECT_EQ(ReadFile(target_), kExpected);
}

TEST_F(SafeFileTest, WritesTheSameBytesLineByLineAndInBlocks) {
  for (const bool named_only : {false, true}) {
    for (const std::size_t block_size :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::to_string(block_size) + (named_only ? " named" : " nameless"));
      FailingFileOps counting(Operation::kNone, 0, 0, named_only);
      EXPECT_TRUE(Write(target_, {.file_ops = &counting, .block_size = block_size}).ok);
      EXPECT_EQ(ReadFile(target_), kExpected);
      if (block_size == 0) {
        EXPECT_EQ(counting.writes(), static_cast<int>(kLines.size()));
      }
    }
  }
}

TEST_F(SafeFileTest, ReplacesTheFileBehindASymbolicLinkAndKeepsTheLink) {
  WriteFile(directory_ / "real.qif", "old");
  fs::create_symlink("real.qif", target_);
  EXPECT_TRUE(Write(target_).ok);
  EXPECT_TRUE(fs::is_symlink(target_));
  EXPECT_EQ(ReadFile(directory_ / "real.qif"), kExpected);
}

TEST_F(SafeFileTest, ReportsAFolderThatCannotHoldTheFile) {
  WriteFile(directory_ / "plain", "a file, not a folder");
  struct Case {
    fs::path target;
    std::string message;
  };
  const Case cases[] = {
      {directory_ / "missing" / "out.qif", "cannot create " +
                                               Quoted(directory_ / "missing" / "out.qif") +
                                               ": No such file or directory"},
      {directory_ / "plain" / "out.qif",
       "cannot create " + Quoted(directory_ / "plain" / "out.qif") + ": Not a directory"},
      {directory_, "cannot write " + Quoted(directory_) + ": Is a directory"},
      {directory_ / (std::string(NAME_MAX + 1, 'n')),
       "cannot create " + Quoted(directory_ / (std::string(NAME_MAX + 1, 'n'))) +
           ": File name too long"},
  };
  for (const bool named_only : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      FailingFileOps ops(Operation::kNone, 0, 0, named_only);
      EXPECT_EQ(Write(c.target, {.file_ops = &ops}).message, c.message);
    }
  }
  EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"plain"});
}

// The new file is private from the moment it exists: never readable by others, whatever the
// umask, until it gets its final mode just before it takes the target's place. Where the file
// system has nameless files, it is not even in the folder while it is written.
TEST_F(SafeFileTest, TheNewFileIsPrivateUntilItTakesTheTargetsPlace) {
  class Watching : public FailingFileOps {
   public:
    Watching(bool named_only, fs::path directory)
        : FailingFileOps(Operation::kNone, 0, 0, named_only), directory_(std::move(directory)) {}
    int Write(int fd, std::string_view bytes, std::size_t* written) override {
      struct stat info {};
      ::fstat(fd, &info);
      modes_while_written.push_back(info.st_mode & 07777);
      names_while_written = FileNames(directory_);
      return FailingFileOps::Write(fd, bytes, written);
    }
    int Rename(const std::string& from, const std::string& to) override {
      mode_before_rename = ModeOf(from);
      return FailingFileOps::Rename(from, to);
    }
    std::vector<unsigned> modes_while_written;
    std::vector<std::string> names_while_written;
    unsigned mode_before_rename = 0;

   private:
    fs::path directory_;
  };
  const mode_t umask = ::umask(0);  // new files would be 0666
  for (const bool named_only : {false, true}) {
    for (const bool exists : {false, true}) {
      SCOPED_TRACE(std::string(named_only ? "named" : "nameless") +
                   (exists ? ", replacing a 0640 file" : ", a new file"));
      fs::remove(target_);
      if (exists) {
        WriteFile(target_, "private");
        ::chmod(target_.c_str(), 0640);
      }
      Watching ops(named_only, directory_);
      EXPECT_TRUE(Write(target_, {.file_ops = &ops, .block_size = 0}).ok);
      ASSERT_FALSE(ops.modes_while_written.empty());
      for (const unsigned mode : ops.modes_while_written) {
        EXPECT_EQ(mode, 0600U);
      }
      EXPECT_EQ(ops.mode_before_rename, exists ? 0640U : 0666U);
      EXPECT_EQ(ModeOf(target_), exists ? 0640U : 0666U);
      std::vector<std::string> names{"out.qif"};
      if (named_only) {
        names.push_back(fs::path(ops.created()).filename());
        std::sort(names.begin(), names.end());
      }
      if (!exists && !named_only) {
        names.clear();
      }
      if (!exists && named_only) {
        names = {fs::path(ops.created()).filename()};
      }
      EXPECT_EQ(ops.names_while_written, names);
      EXPECT_EQ(ReadFile(target_), kExpected);
    }
  }
  ::umask(umask);
  // New files get what the umask leaves of 0666.
  fs::remove(target_);
  const mode_t previous = ::umask(027);
  EXPECT_TRUE(Write(target_).ok);
  ::umask(previous);
  EXPECT_EQ(ModeOf(target_), 0640U);
}

// A second user watching the folder sees no window in which the new file is readable to them.
TEST_F(SafeFileTest, AnotherUserCannotOpenTheNewFileWhileItIsWritten) {
  const OtherUser nobody = Nobody();
  if (!nobody.why_not.empty()) {
    GTEST_SKIP() << nobody.why_not;
  }
  ::chmod(directory_.c_str(), 0755);  // they may list it
  WriteFile(target_, "secret");
  ::chmod(target_.c_str(), 0600);
  class OtherUserTries : public FailingFileOps {
   public:
    OtherUserTries(bool named_only, OtherUser user)
        : FailingFileOps(Operation::kNone, 0, 0, named_only), user_(std::move(user)) {}
    int Write(int fd, std::string_view bytes, std::size_t* written) override {
      const std::string temporary = created();
      results.push_back(RunAs(user_, [&]() -> std::string {
        if (temporary.empty()) {
          return "no name";
        }
        const int opened = ::open(temporary.c_str(), O_RDONLY);
        return opened < 0 ? "refused" : "opened";
      }));
      return FailingFileOps::Write(fd, bytes, written);
    }
    std::vector<std::string> results;

   private:
    OtherUser user_;
  };
  for (const bool named_only : {false, true}) {
    SCOPED_TRACE(named_only ? "named" : "nameless");
    OtherUserTries ops(named_only, nobody);
    EXPECT_TRUE(Write(target_, {.file_ops = &ops, .block_size = 0}).ok);
    ASSERT_EQ(ops.results.size(), kLines.size());
    for (const std::string& result : ops.results) {
      EXPECT_EQ(result, named_only ? "refused" : "no name");
    }
    EXPECT_EQ(ModeOf(target_), 0600U);
  }
}

// A replaced file keeps its group (with the group's rights) where the user may set it, and never
// passes on set-user-ID, set-group-ID or sticky bits.
TEST_F(SafeFileTest, TheNewFileKeepsTheGroupAndNoSetIdBits) {
  const OtherUser nobody = Nobody();
  if (!nobody.why_not.empty()) {
    GTEST_SKIP() << nobody.why_not;
  }
  const group* adm = ::getgrnam("adm");
  const gid_t other_group = adm != nullptr ? adm->gr_gid : 4;
  // Root may set any group.
  WriteFile(target_, "old");
  ASSERT_EQ(::chown(target_.c_str(), nobody.uid, other_group), 0);
  ASSERT_EQ(::chmod(target_.c_str(), 07750), 0);
  EXPECT_TRUE(Write(target_).ok);
  struct stat info {};
  ASSERT_EQ(::stat(target_.c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, other_group);
  EXPECT_EQ(info.st_mode & 07777, 0750U);
  EXPECT_EQ(ReadFile(target_), kExpected);

  // nobody is no member of that group: the new file is theirs and their group's, and the old
  // group's rights do not pass to their group.
  ::chmod(directory_.c_str(), 0777);
  ASSERT_EQ(::chown(target_.c_str(), nobody.uid, other_group), 0);
  ASSERT_EQ(::chmod(target_.c_str(), 06660), 0);
  const std::string result = RunAs(nobody, [&] { return Write(target_).message; });
  EXPECT_EQ(result, "");
  ASSERT_EQ(::stat(target_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, nobody.uid);
  EXPECT_EQ(info.st_gid, nobody.gid);
  EXPECT_EQ(info.st_mode & 07777, 0600U);

  // A failing change of group fails the export.
  FailingFileOps failing(Operation::kSetGroup, 1, EIO);
  WriteFile(target_, "old");
  ASSERT_EQ(::chown(target_.c_str(), 0, other_group), 0);
  EXPECT_EQ(Write(target_, {.file_ops = &failing}).message,
            "cannot write " + Quoted(target_) + ": Input/output error");
  EXPECT_EQ(ReadFile(target_), "old");
  EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"out.qif"});
}

// The file's bytes reach the disk before it takes the target's place, and the folder after.
TEST_F(SafeFileTest, SyncsTheFileBeforeTheRenameAndTheFolderAfter) {
  for (const bool named_only : {false, true}) {
    SCOPED_TRACE(named_only ? "named" : "nameless");
    FailingFileOps ops(Operation::kNone, 0, 0, named_only);
    EXPECT_TRUE(Write(target_, {.file_ops = &ops}).ok);
    std::vector<Operation> expected = {
        Operation::kOpen, Operation::kWrite, Operation::kSync,   Operation::kSetMode,
        Operation::kLink, Operation::kClose, Operation::kRename, Operation::kSyncFolder};
    if (named_only) {
      expected.erase(expected.begin() + 4);
    }
    EXPECT_EQ(ops.calls(), expected);
    EXPECT_EQ(ops.synced_folder(), directory_.string());
  }
}

TEST_F(SafeFileTest, AFailedWriteAtAnyLineLeavesTheTargetAsItWasAndNoTemporaryFile) {
  for (const bool named_only : {false, true}) {
    for (int line = 1; line <= static_cast<int>(kLines.size()); ++line) {
      SCOPED_TRACE("failing write " + std::to_string(line) + (named_only ? " named" : ""));
      WriteFile(target_, "previous content");
      FailingFileOps failing(Operation::kWrite, line, ENOSPC, named_only);
      EXPECT_EQ(Write(target_, {.file_ops = &failing, .block_size = 0}).message,
                "cannot write " + Quoted(target_) + ": No space left on device");
      EXPECT_EQ(failing.writes(), line);  // nothing is attempted after the failure
      EXPECT_EQ(ReadFile(target_), "previous content");
      EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"out.qif"});
    }
  }
}

// A write that takes less than it was given is followed by one for the rest: the disk that is
// full then says so, and a write that goes on after a short one loses nothing.
TEST_F(SafeFileTest, AShortWriteGoesOnAndAFullDiskSaysSo) {
  // Half of the first write reaches the file; every later one finds the disk full.
  class ShortThenFull : public FileOps {
   public:
    int Write(int fd, std::string_view bytes, std::size_t* written) override {
      if (++calls == 1) {
        return FileOps::Write(fd, bytes.substr(0, bytes.size() / 2), written);
      }
      return ENOSPC;
    }
    int calls = 0;
  } full;
  WriteFile(target_, "previous content");
  EXPECT_EQ(Write(target_, {.file_ops = &full}).message,
            "cannot write " + Quoted(target_) + ": No space left on device");
  EXPECT_EQ(ReadFile(target_), "previous content");
  EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"out.qif"});

  FailingFileOps short_once(Operation::kShortWrite, 1, 0);
  EXPECT_TRUE(Write(target_, {.file_ops = &short_once}).ok);
  EXPECT_EQ(ReadFile(target_), kExpected);
  EXPECT_EQ(short_once.writes(), 2);
}

TEST_F(SafeFileTest, ReportsAFullDevice) {
  EXPECT_EQ(Write("/dev/full").message, "cannot write '/dev/full': No space left on device");
  struct stat info {};
  ASSERT_EQ(::stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));  // written into, never replaced
}

TEST_F(SafeFileTest, EveryFailingOperationIsReportedAndCleanedUp) {
  struct Case {
    Operation operation;
    int error;
    std::string message;
  };
  const std::string prefix = "cannot write " + Quoted(target_) + ": ";
  const Case cases[] = {
      {Operation::kOpen, EIO, "cannot create " + Quoted(target_) + ": Input/output error"},
      {Operation::kWrite, EIO, prefix + "Input/output error"},
      {Operation::kSync, EIO, prefix + "Input/output error"},
      {Operation::kSetMode, EPERM, prefix + "Operation not permitted"},
      {Operation::kLink, ENOSPC, prefix + "No space left on device"},
      {Operation::kClose, EIO, prefix + "Input/output error"},
      {Operation::kRename, EXDEV, prefix + "Invalid cross-device link"},
  };
  for (const bool named_only : {false, true}) {
    for (const Case& c : cases) {
      if (named_only && c.operation == Operation::kLink) {
        continue;
      }
      SCOPED_TRACE(c.message + (named_only ? " (named)" : ""));
      WriteFile(target_, "previous content");
      FailingFileOps failing(c.operation, 1, c.error, named_only);
      EXPECT_EQ(Write(target_, {.file_ops = &failing, .block_size = 0}).message, c.message);
      EXPECT_EQ(ReadFile(target_), "previous content");
      EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"out.qif"});
    }
  }
}

// A folder that cannot be synced after the rename fails the export; the new file is in place by
// then, and the message says so.
TEST_F(SafeFileTest, AFolderThatCannotBeSyncedFailsTheExport) {
  WriteFile(target_, "previous content");
  FailingFileOps failing(Operation::kSyncFolder, 1, EIO);
  EXPECT_EQ(Write(target_, {.file_ops = &failing}).message,
            "cannot write " + Quoted(target_) + ": the new file is in its place, but its folder " +
                Quoted(directory_) +
                " could not be synced to the disk, so it may not survive a power cut: "
                "Input/output error");
  EXPECT_EQ(ReadFile(target_), kExpected);
  EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"out.qif"});
}

TEST_F(SafeFileTest, ATemporaryFileThatCannotBeRemovedIsNamed) {
  class RenameAndRemoveFail : public FileOps {
   public:
    int Rename(const std::string&, const std::string&) override { return EACCES; }
    int Remove(const std::string& path) override {
      left = path;
      return EBUSY;
    }
    std::string left;
  } ops;
  const Status status = Write(target_, {.file_ops = &ops});
  EXPECT_EQ(status.message, "cannot write " + Quoted(target_) +
                                ": Permission denied; the temporary file " + Quoted(ops.left) +
                                " could not be removed: Device or resource busy");
  EXPECT_EQ(fs::path(ops.left).parent_path(), directory_);
  fs::remove(ops.left);
}

TEST_F(SafeFileTest, ATakenTemporaryNameIsPassedOver) {
  for (const bool named_only : {false, true}) {
    class FirstNameTaken : public FailingFileOps {
     public:
      explicit FirstNameTaken(bool named_only)
          : FailingFileOps(Operation::kNone, 0, 0, named_only) {}
      int Open(const std::string& path, int flags, int* fd) override {
        if ((flags & O_CREAT) != 0 && ++taken == 1) {
          return EEXIST;
        }
        return FailingFileOps::Open(path, flags, fd);
      }
      int Link(int fd, const std::string& path) override {
        return ++taken == 1 ? EEXIST : FailingFileOps::Link(fd, path);
      }
      int taken = 0;
    } ops(named_only);
    EXPECT_TRUE(Write(target_, {.file_ops = &ops}).ok);
    EXPECT_EQ(ops.taken, 2);
    EXPECT_EQ(ReadFile(target_), kExpected);
    EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"out.qif"});
  }
}

// Every name the file system takes can be written, the longest too: the temporary name is cut
// to fit (never inside a UTF-8 character) and stays in the target's folder.
TEST_F(SafeFileTest, TheLongestNamesAreWritten) {
  const std::string e_acute = "\xc3\xa9";
  std::string accented;
  while (accented.size() + e_acute.size() <= NAME_MAX) {
    accented += e_acute;
  }
  const std::string names[] = {std::string(250, 'n'), std::string(NAME_MAX - 4, 'n') + ".qif",
                               accented, "short.qif"};
  for (const bool named_only : {false, true}) {
    for (const std::string& name : names) {
      SCOPED_TRACE(std::to_string(name.size()) + " bytes" + (named_only ? ", named" : ""));
      const fs::path target = directory_ / name;
      WriteFile(target, "old");
      FailingFileOps ops(Operation::kNone, 0, 0, named_only);
      EXPECT_TRUE(Write(target, {.file_ops = &ops}).ok);
      EXPECT_EQ(ReadFile(target), kExpected);
      const fs::path temporary = ops.created();
      EXPECT_EQ(temporary.parent_path(), directory_);
      const std::string temporary_name = temporary.filename().string();
      EXPECT_LE(temporary_name.size(), std::size_t{NAME_MAX});
      const std::size_t mark = temporary_name.rfind(".tmp-");
      ASSERT_NE(mark, std::string::npos);
      EXPECT_EQ(temporary_name.size() - mark, 13U);
      EXPECT_EQ(name.substr(0, mark), temporary_name.substr(0, mark)) << "cut from the name";
      EXPECT_EQ(mark % (name == accented ? 2 : 1), 0U) << "cut between characters";
      EXPECT_EQ(FileNames(directory_), std::vector<std::string>{name});
      fs::remove(target);
    }
  }
}

// The output is never one of the inputs of the run, whichever name leads to it.
TEST_F(SafeFileTest, RefusesATargetThatIsAnInput) {
  const fs::path input = directory_ / "register.csv";
  WriteFile(input, "the register export");
  fs::create_hard_link(input, directory_ / "hard.csv");
  fs::create_symlink("register.csv", directory_ / "link.csv");
  const std::vector<std::string> inputs = {(directory_ / "accounts.csv").string(), input.string()};
  WriteFile(inputs[0], "the account list export");
  for (const fs::path& target : {input, directory_ / "hard.csv", directory_ / "link.csv",
                                 directory_ / "." / "register.csv"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Write(target, {.inputs = inputs}).message,
              "cannot write " + Quoted(target) + ": it is the input " + Quoted(input) +
                  ", which would be lost; choose another output file");
  }
  EXPECT_EQ(ReadFile(input), "the register export");
  EXPECT_EQ(FileNames(directory_),
            (std::vector<std::string>{"accounts.csv", "hard.csv", "link.csv", "register.csv"}));
  EXPECT_TRUE(Write(target_, {.inputs = inputs}).ok);
}

TEST_F(SafeFileTest, RefusesAReadOnlyTarget) {
  WriteFile(target_, "kept");
  ::chmod(target_.c_str(), 0444);
  EXPECT_EQ(Write(target_).message, Quoted(target_) + " is read-only");
  EXPECT_EQ(ReadFile(target_), "kept");
  EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"out.qif"});

  // A file that others may write but this user may not, in a folder this user may write.
  const OtherUser nobody = Nobody();
  if (!nobody.why_not.empty()) {
    GTEST_SKIP() << "as another user: " << nobody.why_not;
  }
  ::chmod(directory_.c_str(), 0777);
  ::chmod(target_.c_str(), 0664);
  EXPECT_EQ(RunAs(nobody, [&] { return Write(target_).message; }),
            Quoted(target_) + " is read-only");
  EXPECT_EQ(ReadFile(target_), "kept");
}

TEST_F(SafeFileTest, AFolderThatTakesNoNewFileIsNamedWithWhatToDo) {
  const OtherUser nobody = Nobody();
  if (!nobody.why_not.empty()) {
    GTEST_SKIP() << nobody.why_not;
  }
  ::chmod(directory_.c_str(), 0755);
  WriteFile(target_, "kept");
  ::chmod(target_.c_str(), 0666);  // nobody may write the file, not the folder
  const std::string message =
      "cannot write " + Quoted(target_) + ": the folder " + Quoted(directory_) +
      " does not allow a new file in it (Permission denied); the new file is written beside the "
      "old one and then takes its place, so choose a folder where you may create files, or get "
      "that permission for this one";
  EXPECT_EQ(RunAs(nobody, [&] { return Write(target_).message; }), message);
  EXPECT_EQ(RunAs(nobody,
                  [&] {
                    FailingFileOps named(Operation::kNone, 0, 0, true);
                    return Write(target_, {.file_ops = &named}).message;
                  }),
            message);
  EXPECT_EQ(ReadFile(target_), "kept");
  EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"out.qif"});
}

// SIGINT, SIGTERM and SIGHUP remove the temporary file, then end the program as they would have.
// After SIGKILL a nameless file is gone with the program; a named one stays under its temporary
// name, and the target is untouched either way.
TEST_F(SafeFileTest, ASignalRemovesTheTemporaryFileAndEndsTheProgram) {
  struct Case {
    int signal_number;
    bool named_only;
    Operation when;  // the signal comes during the first call of this operation
  };
  const Case cases[] = {
      {SIGINT, true, Operation::kWrite},   {SIGTERM, true, Operation::kWrite},
      {SIGHUP, true, Operation::kWrite},   {SIGTERM, true, Operation::kRename},
      {SIGINT, false, Operation::kWrite},  {SIGTERM, false, Operation::kRename},
      {SIGKILL, false, Operation::kWrite}, {SIGKILL, true, Operation::kWrite},
  };
  class SignalDuring : public FailingFileOps {
   public:
    SignalDuring(Case c) : FailingFileOps(Operation::kNone, 0, 0, c.named_only), case_(c) {}
    int Write(int fd, std::string_view bytes, std::size_t* written) override {
      const int error = FailingFileOps::Write(fd, bytes, written);
      if (case_.when == Operation::kWrite && writes() == 3) {
        ::raise(case_.signal_number);
      }
      return error;
    }
    int Rename(const std::string& from, const std::string& to) override {
      if (case_.when == Operation::kRename) {
        ::raise(case_.signal_number);
      }
      return FailingFileOps::Rename(from, to);
    }

   private:
    Case case_;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(::strsignal(c.signal_number)) + (c.named_only ? ", named" : "") +
                 (c.when == Operation::kRename ? ", at the rename" : ""));
    WriteFile(target_, "previous content");
    const pid_t pid = ::fork();
    if (pid == 0) {
      SignalDuring ops(c);
      Write(target_, {.file_ops = &ops, .block_size = 0});
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, c.signal_number);
    EXPECT_EQ(ReadFile(target_), "previous content");
    std::vector<std::string> names = FileNames(directory_);
    if (c.signal_number == SIGKILL && c.named_only) {
      ASSERT_EQ(names.size(), 2U);
      EXPECT_EQ(names[0], "out.qif");
      EXPECT_EQ(names[1].rfind("out.qif.tmp-", 0), 0U) << names[1];
      fs::remove(directory_ / names[1]);
      names.pop_back();
    }
    EXPECT_EQ(names, std::vector<std::string>{"out.qif"});
  }
  // Signals the program ignores stay ignored, and what was there before comes back after.
  ::signal(SIGHUP, SIG_IGN);
  EXPECT_TRUE(Write(target_).ok);
  struct sigaction after {};
  ::sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  ::signal(SIGHUP, SIG_DFL);
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
}

// In a shared sticky folder (such as /tmp) a name that another user owns is theirs: a FIFO, a
// link or a file they planted there is refused, not written into, followed or replaced. The
// folder's owner and the user's own entries are fine.
TEST_F(SafeFileTest, RefusesAnotherUsersEntryInASharedStickyFolder) {
  const OtherUser nobody = Nobody();
  if (!nobody.why_not.empty()) {
    GTEST_SKIP() << nobody.why_not;
  }
  const fs::path shared = directory_ / "shared";
  fs::create_directory(shared);
  ::chmod(directory_.c_str(), 0755);
  ::chmod(shared.c_str(), 01777);
  const fs::path victim = directory_ / "victim.txt";
  WriteFile(victim, "root's own file");
  const std::string planted = RunAs(nobody, [&]() -> std::string {
    const bool ok = ::mkfifo((shared / "fifo.qif").c_str(), 0666) == 0 &&
                    ::symlink(victim.c_str(), (shared / "link.qif").c_str()) == 0;
    WriteFile(shared / "file.qif", "nobody's file");
    return ok ? "planted" : "failed";
  });
  ASSERT_EQ(planted, "planted");
  const int reader = ::open((shared / "fifo.qif").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  for (const char* name : {"fifo.qif", "link.qif", "file.qif"}) {
    SCOPED_TRACE(name);
    const fs::path target = shared / name;
    EXPECT_EQ(Write(target).message, "cannot write " + Quoted(target) +
                                         ": it belongs to another user, in the shared folder " +
                                         Quoted(shared) + "; choose another name");
  }
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing went into the FIFO";
  ::close(reader);
  EXPECT_EQ(ReadFile(victim), "root's own file");
  EXPECT_EQ(ReadFile(shared / "file.qif"), "nobody's file");
  // Our own names there are written; so are nobody's in a folder that is not shared.
  EXPECT_TRUE(Write(shared / "mine.qif").ok);
  fs::remove(shared / "file.qif");
  ::chmod(shared.c_str(), 0777);
  RunAs(nobody, [&] {
    WriteFile(shared / "file.qif", "nobody's file");
    return std::string();
  });
  EXPECT_TRUE(Write(shared / "file.qif").ok);
  EXPECT_EQ(ReadFile(shared / "file.qif"), kExpected);
}

// A FIFO or a device cannot be replaced: the whole output goes there once it is complete, and
// nothing when the output fails; a FIFO that nobody reads is reported at once, never waited for.
TEST_F(SafeFileTest, WritesIntoAFifoTheWholeOutputOrNothingWithoutWaiting) {
  const fs::path fifo = directory_ / "out.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Write(fifo).message,
            "cannot write " + Quoted(fifo) + ": no program is reading from this FIFO");

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const auto read_all = [&] {
    std::string text;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  };
  const Status failed = WriteFileSafely(fifo.string(), {}, [](LineSink& sink) {
    sink.WriteLine("!Option:AutoSwitch\r\n");
    sink.Fail("the third account cannot be written");
  });
  EXPECT_EQ(failed.message,
            "cannot write " + Quoted(fifo) + ": the third account cannot be written");
  EXPECT_EQ(read_all(), "");
  EXPECT_TRUE(Write(fifo).ok);
  EXPECT_EQ(read_all(), kExpected);
  ::close(reader);
  EXPECT_TRUE(Write("/dev/null").ok);
}

// /dev/fd/N and /dev/stdout name a descriptor the program has: the output goes into it, once
// complete, as into standard output; a file it appends to is appended to, not replaced.
TEST_F(SafeFileTest, WritesIntoANamedDescriptorAsItIs) {
  const fs::path file = directory_ / "appended.txt";
  WriteFile(file, "previous\n");
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string name = "/dev/fd/" + std::to_string(fd);
  EXPECT_TRUE(Write(name).ok);
  EXPECT_EQ(ReadFile(file), "previous\n" + kExpected);
  const Status failed = WriteFileSafely(name, {}, [](LineSink& sink) {
    sink.WriteLine("half");
    sink.Fail("no more");
  });
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(ReadFile(file), "previous\n" + kExpected);
  EXPECT_EQ(Write(name, {.inputs = {file.string()}}).message,
            "cannot write '" + name + "': it is the input " + Quoted(file) +
                ", which would be lost; choose another output file");
  ::close(fd);
  EXPECT_EQ(Write(name).message, "cannot write '" + name + "': Bad file descriptor");
  EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"appended.txt"});
}

// Names are quoted in messages with their control characters escaped.
TEST_F(SafeFileTest, MessagesShowControlCharactersOfNamesEscaped) {
  const fs::path target = directory_ / "no\x1b[2Jsuch" / "out\r.qif";
  EXPECT_EQ(Write(target).message, "cannot create '" + directory_.string() +
                                       "/no\\x1B[2Jsuch/out\\x0D.qif': No such file or directory");
}

// The output of a command, or nothing when it fails.
std::string CommandOutput(const std::string& command) {
  std::string output;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return output;
  }
  char buffer[512];
  for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, n);
  }
  return ::pclose(pipe) == 0 ? output : std::string();
}

// The system's operations, but extended attributes cannot be set (a file system that refuses
// them, or a security module that does).
class NoAttributes : public FileOps {
 public:
  int SetAttribute(int, const std::string&, std::string_view) override { return EOPNOTSUPP; }
};

// A file whose access list (ACL) shuts the group out shows its mask as the group's bits (0640);
// the new file keeps the list, with the Debian acl tools as the judge. Where the list cannot be
// set, the new file is its owner's alone and the write says so.
TEST_F(SafeFileTest, TheNewFileKeepsTheAccessListOrIsTheOwnersAlone) {
  WriteFile(target_, "old");
  ASSERT_EQ(::chmod(target_.c_str(), 0600), 0);
  const std::string quoted = "'" + target_.string() + "'";
  if (std::system(("setfacl -m u:nobody:r,g::- " + quoted + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "setfacl (Debian package acl) is missing, or " << directory_
                 << " is on a file system without access lists";
  }
  const std::string acl = CommandOutput("getfacl -c " + quoted + " 2>/dev/null");
  ASSERT_NE(acl.find("user:nobody:r--"), std::string::npos) << acl;
  ASSERT_EQ(ModeOf(target_), 0640U);

  std::vector<std::string> notes;
  EXPECT_TRUE(Write(target_, {.notes = &notes}).ok);
  EXPECT_EQ(ReadFile(target_), kExpected);
  EXPECT_EQ(CommandOutput("getfacl -c " + quoted + " 2>/dev/null"), acl);
  EXPECT_EQ(ModeOf(target_), 0640U);
  EXPECT_EQ(notes, std::vector<std::string>{});

  NoAttributes no_attributes;
  EXPECT_TRUE(Write(target_, {.file_ops = &no_attributes, .notes = &notes}).ok);
  EXPECT_EQ(ModeOf(target_), 0600U) << "the group's bits were the list's mask";
  EXPECT_EQ(CommandOutput("getfacl -c " + quoted + " 2>/dev/null").find("nobody"),
            std::string::npos);
  EXPECT_EQ(notes, std::vector<std::string>{
                       "the access list (ACL) of " + quoted +
                       " could not be kept (Operation not supported): the new file is for its "
                       "owner alone (mode 0600)"});
  EXPECT_EQ(FileNames(directory_), std::vector<std::string>{"out.qif"});
}

// Other extended attributes are kept too; one that cannot be is told.
TEST_F(SafeFileTest, TheNewFileKeepsOtherExtendedAttributes) {
  WriteFile(target_, "old");
  if (::setxattr(target_.c_str(), "user.origin", "mym", 3, 0) != 0) {
    GTEST_SKIP() << directory_ << " takes no user extended attributes: " << std::strerror(errno);
  }
  EXPECT_TRUE(Write(target_).ok);
  char value[8] = {};
  EXPECT_EQ(::getxattr(target_.c_str(), "user.origin", value, sizeof value), 3);
  EXPECT_STREQ(value, "mym");

  std::vector<std::string> notes;
  NoAttributes no_attributes;
  ASSERT_EQ(::chmod(target_.c_str(), 0644), 0);
  EXPECT_TRUE(Write(target_, {.file_ops = &no_attributes, .notes = &notes}).ok);
  EXPECT_EQ(notes,
            std::vector<std::string>{"the extended attribute 'user.origin' of " + Quoted(target_) +
                                     " could not be kept: Operation not supported"});
  EXPECT_EQ(ModeOf(target_), 0644U) << "no access list was lost";
}

// Root replacing another user's file gives the new file to that user; a user who may not give
// it away is told that the file is now theirs.
TEST_F(SafeFileTest, TheNewFileKeepsItsOwnerWhereTheWriterMayGiveIt) {
  const OtherUser nobody = Nobody();
  if (!nobody.why_not.empty()) {
    GTEST_SKIP() << nobody.why_not;
  }
  WriteFile(target_, "old");
  ASSERT_EQ(::chown(target_.c_str(), nobody.uid, nobody.gid), 0);
  ASSERT_EQ(::chmod(target_.c_str(), 0600), 0);
  std::vector<std::string> notes;
  EXPECT_TRUE(Write(target_, {.notes = &notes}).ok);
  struct stat info {};
  ASSERT_EQ(::stat(target_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, nobody.uid);
  EXPECT_EQ(info.st_gid, nobody.gid);
  EXPECT_EQ(info.st_mode & 07777, 0600U);
  ASSERT_EQ(::chmod(directory_.c_str(), 0711), 0);
  EXPECT_EQ(RunAs(nobody, [&] { return ReadFile(target_); }), kExpected) << "still theirs";
  EXPECT_EQ(notes, std::vector<std::string>{});

  // nobody replaces root's file in a folder open to all.
  ::chmod(directory_.c_str(), 0777);
  ASSERT_EQ(::chown(target_.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(target_.c_str(), 0666), 0);
  const std::string told = RunAs(nobody, [&] {
    std::vector<std::string> their_notes;
    const Status status = Write(target_, {.notes = &their_notes});
    return status.ok && their_notes.size() == 1 ? their_notes[0] : status.message;
  });
  EXPECT_EQ(told, Quoted(target_) +
                      " belonged to user 0; the new file is yours, for only the superuser may give "
                      "a file to another user");
  ASSERT_EQ(::stat(target_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, nobody.uid);
}

// A file with other names (hard links) is replaced under this name only: the write says that the
// other names keep the old content.
TEST_F(SafeFileTest, OtherNamesOfTheReplacedFileAreTold) {
  WriteFile(target_, "old");
  fs::create_hard_link(target_, directory_ / "other.qif");
  std::vector<std::string> notes;
  EXPECT_TRUE(Write(target_, {.notes = &notes}).ok);
  EXPECT_EQ(ReadFile(target_), kExpected);
  EXPECT_EQ(ReadFile(directory_ / "other.qif"), "old");
  EXPECT_EQ(notes, std::vector<std::string>{
                       Quoted(target_) +
                       " had 1 other name (a hard link), which keeps the old content: the new file "
                       "takes this name only"});
  notes.clear();
  EXPECT_TRUE(Write(target_, {.notes = &notes}).ok);
  EXPECT_EQ(notes, std::vector<std::string>{}) << "now it has one name";
}

// Any name that leads to a descriptor of the program is that descriptor, however it is spelt and
// through links; it is written into, never replaced.
TEST_F(SafeFileTest, EveryNameOfADescriptorIsThatDescriptor) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  const std::string fd = std::to_string(pipe_fds[1]);
  fs::create_symlink("/dev/fd/" + fd, directory_ / "link");
  fs::create_symlink(directory_ / "link", directory_ / "link-to-link");
  for (const std::string& name :
       {"//dev/fd/" + fd, "/dev/./fd/" + fd, "/proc/self/fd/" + fd, "/proc/thread-self/fd/" + fd,
        "/proc/" + std::to_string(::getpid()) + "/fd/" + fd, (directory_ / "link").string(),
        (directory_ / "link-to-link").string()}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DescriptorOf(name), pipe_fds[1]);
    EXPECT_TRUE(Write(name).ok);
    std::string read(kExpected.size(), '\0');
    EXPECT_EQ(::read(pipe_fds[0], read.data(), read.size()),
              static_cast<ssize_t>(kExpected.size()));
    EXPECT_EQ(read, kExpected);
  }
  EXPECT_TRUE(fs::is_symlink(directory_ / "link"));
  for (const char* stdout_name :
       {"//dev/stdout", "/dev/./stdout", "/proc/self/fd/1", "/proc/thread-self/fd/1"}) {
    EXPECT_EQ(DescriptorOf(stdout_name), 1) << stdout_name;
  }
  EXPECT_EQ(DescriptorOf(target_.string()), std::nullopt);
  EXPECT_EQ(DescriptorOf("/dev/null"), std::nullopt);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

// An entry of /dev is never replaced nor created: a device there is written into, any other
// name refused, also through a link.
TEST_F(SafeFileTest, NothingInDevIsReplacedOrCreated) {
  EXPECT_TRUE(Write("/dev/null").ok);
  fs::create_symlink("/dev/pellucor-no-such-entry", directory_ / "into-dev");
  for (const std::string& name :
       {std::string("/dev/pellucor-no-such-entry"), (directory_ / "into-dev").string()}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Write(name).message,
              "cannot write '" + name +
                  "': it leads to '/dev/pellucor-no-such-entry', an entry of /dev, which is never "
                  "replaced or created");
    EXPECT_FALSE(fs::exists("/dev/pellucor-no-such-entry"));
  }
  EXPECT_TRUE(fs::is_symlink(directory_ / "into-dev"));
}

// Two outputs of a run, or an output and an input, are the same when they lead to the same file
// or entry, whatever the names: refused before either is written.
TEST_F(SafeFileTest, OutputsThatLeadToOneFileAreRefused) {
  const fs::path report = directory_ / "report.txt";
  const fs::path input = directory_ / "accounts.csv";
  WriteFile(input, "list");
  WriteFile(directory_ / "old.qif", "old");
  fs::create_hard_link(directory_ / "old.qif", directory_ / "hard.qif");
  fs::create_symlink(directory_ / "old.qif", directory_ / "soft.qif");
  const int fd = ::open((directory_ / "old.qif").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string report_words = "the report";
  struct Case {
    std::string report;
    std::string qif;
    bool apart;
  };
  const std::string d = directory_.string();
  const Case cases[] = {
      {d + "/report.txt", d + "/out.qif", true},
      {d + "/report.txt", d + "/report.txt", false},
      {d + "/report.txt", d + "/./report.txt", false},  // neither there yet
      {d + "/old.qif", d + "//old.qif", false},
      {d + "/old.qif", d + "/hard.qif", false},
      {d + "/soft.qif", d + "/old.qif", false},
      {d + "/old.qif", "/proc/self/fd/" + std::to_string(fd), false},
      {d + "/hard.qif", "/proc/thread-self/fd/" + std::to_string(fd), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report + " / " + c.qif);
    const Status status = CheckOutputsApart(
        {{"the report", c.report, -1}, {"the QIF file", c.qif, -1}}, {input.string()});
    EXPECT_EQ(status.ok, c.apart);
    if (!c.apart) {
      EXPECT_EQ(status.message, "cannot write '" + c.qif + "': it is the report '" + c.report +
                                    "' of this run, which would be lost; choose another output "
                                    "file");
    }
  }
  // Standard output (here a pipe) by its descriptor and by a name.
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  EXPECT_EQ(CheckOutputsApart({{"the report", "/dev/fd/" + std::to_string(pipe_fds[1]), -1},
                               {"the QIF file", "-", pipe_fds[1]}},
                              {})
                .message,
            "cannot write standard output: it is the report '/dev/fd/" +
                std::to_string(pipe_fds[1]) +
                "' of this run, which would be lost; choose another output file");
  // An input, by any name.
  EXPECT_EQ(
      CheckOutputsApart({{"the report", d + "/./accounts.csv", -1}}, {input.string()}).message,
      "cannot write '" + d + "/./accounts.csv': it is the input " + Quoted(input) +
          ", which would be lost; choose another output file");
  EXPECT_TRUE(CheckOutputsApart({{"the report", report.string(), -1}}, {input.string()}).ok);
  EXPECT_FALSE(fs::exists(report));
  ::close(fd);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

// The same file through a bind mount: refused by what it is. Needs root and a kernel that lets
// the tests mount.
TEST_F(SafeFileTest, OutputsThatLeadToOneFileThroughABindMountAreRefused) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root may bind-mount a folder";
  }
  fs::create_directories(directory_ / "real");
  fs::create_directories(directory_ / "bound");
  WriteFile(directory_ / "real" / "out.qif", "old");
  const std::string real = (directory_ / "real").string();
  const std::string bound = (directory_ / "bound").string();
  if (std::system(("mount --bind '" + real + "' '" + bound + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "mount --bind is not allowed here";
  }
  const Status status = CheckOutputsApart(
      {{"the report", real + "/out.qif", -1}, {"the QIF file", bound + "/out.qif", -1}}, {});
  std::system(("umount '" + bound + "'").c_str());
  EXPECT_FALSE(status.ok);
}

TEST(NamedDescriptorTest, KnowsTheNamesOfOpenDescriptors) {
  EXPECT_EQ(NamedDescriptor("/dev/stdout"), 1);
  EXPECT_EQ(NamedDescriptor("/dev/stderr"), 2);
  EXPECT_EQ(NamedDescriptor("/dev/stdin"), 0);
  EXPECT_EQ(NamedDescriptor("/dev/fd/7"), 7);
  EXPECT_EQ(NamedDescriptor("/proc/self/fd/12"), 12);
  for (const char* other : {"/dev/fd/", "/dev/fd/x", "/dev/fd/1/2", "/dev/stdout2", "-",
                            "/dev/null", "dev/stdout", "/dev/fd/9999999999"}) {
    EXPECT_EQ(NamedDescriptor(other), std::nullopt) << other;
  }
}

}  // namespace
}  // namespace pellucor
