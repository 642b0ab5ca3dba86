#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "mym/block_usage.h"
#include "mym/mym.h"
#include "mym/tests/test_support.h"
#include "testing/other_user.h"

namespace pellucor {
namespace {

using namespace std::string_literals;
using testing::BlockWatch;

using OpenFunction = char* (*)(const char*, Status*);
using CloseFunction = std::int32_t (*)(char*);

struct Reader {
  const char* name;
  OpenFunction open;
  CloseFunction close;
};

void PrintTo(const Reader& reader, std::ostream* out) {
  *out << reader.name;
}

// Both readers read their files the same way.
class FileReadingTest : public testing::TempDirTest, public ::testing::WithParamInterface<Reader> {
 protected:
  char* Open(const std::string& path, Status* status) const {
    return GetParam().open(path.c_str(), status);
  }
  void Close(char* text) const { EXPECT_EQ(GetParam().close(text), 0); }
};

TEST_P(FileReadingTest, ReadsTheWholeFileByteForByte) {
  std::string contents = "H1\r\nH2\r\n";
  for (int byte = 1; byte < 256; ++byte) {
    contents += static_cast<char>(byte);
  }
  contents += "\r\n";
  const std::string path = WriteFile("export.csv", contents);
  const BlockWatch blocks;
  Status status = Status::Failure("left over");

  char* text = Open(path, &status);

  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(status.ok);
  EXPECT_EQ(std::string(text, contents.size() + 1), contents + '\0');
  Close(text);
  EXPECT_TRUE(blocks.Balanced());
}

TEST_P(FileReadingTest, MissingFileIsAFailureAndIsNotCreated) {
  const std::string path = PathOf("missing.csv");
  Status status;
  EXPECT_EQ(Open(path, &status), nullptr);
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.message, "cannot read '" + path + "': No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_P(FileReadingTest, MissingFolderIsAFailure) {
  const std::string path = PathOf("no-folder/x.csv");
  Status status;
  EXPECT_EQ(Open(path, &status), nullptr);
  EXPECT_EQ(status.message, "cannot read '" + path + "': No such file or directory");
}

TEST_P(FileReadingTest, DirectoryIsAFailure) {
  Status status;
  EXPECT_EQ(Open(dir_.string(), &status), nullptr);
  EXPECT_EQ(status.message, "cannot read '" + dir_.string() + "': Is a directory");
}

TEST_P(FileReadingTest, EmptyFileIsNoFailure) {
  const std::string path = WriteFile("empty.csv", "");
  const BlockWatch blocks;
  Status status = Status::Failure("left over");
  EXPECT_EQ(Open(path, &status), nullptr);
  EXPECT_TRUE(status.ok);
  EXPECT_EQ(blocks.Obtained(), 0U);
}

// An export that may not be written to is read like any other, and is left as it was.
TEST_P(FileReadingTest, ReadOnlyFileIsReadAndLeftUnchanged) {
  const std::string path = WriteFile("locked.csv", "H1\r\nH2\r\nA,\r\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  const auto modified = std::filesystem::last_write_time(path);
  Status status;
  char* text = Open(path, &status);
  ASSERT_NE(text, nullptr) << status.message;
  EXPECT_STREQ(text, "H1\r\nH2\r\nA,\r\n");
  Close(text);
  EXPECT_EQ(std::filesystem::last_write_time(path), modified);
  EXPECT_EQ(std::filesystem::file_size(path), 12U);
}

// Read by a user that permissions apply to (nobody, when the tests run as root).
TEST_P(FileReadingTest, UnreadableFileIsAFailure) {
  const testing::OtherUser user = testing::Unprivileged();
  if (!user.why_not.empty()) {
    GTEST_SKIP() << user.why_not;
  }
  std::filesystem::permissions(
      dir_, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  const std::string path = WriteFile("secret.csv", "H1\r\n");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  const std::string message = testing::RunAs(user, [&] {
    Status status;
    char* text = Open(path, &status);
    return text == nullptr ? status.message : "read";
  });
  EXPECT_EQ(message, "cannot read '" + path + "': Permission denied");
}

// A pipe has no size to read at once; it is read to its end, however long.
TEST_P(FileReadingTest, ReadsAPipeToItsEnd) {
  const std::string path = PathOf("pipe");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const std::string contents(300000, 'p');
  std::thread writer([&] { std::ofstream(path, std::ios::binary) << contents; });
  Status status;
  char* text = Open(path, &status);
  writer.join();
  ASSERT_NE(text, nullptr) << status.message;
  EXPECT_EQ(std::string(text), contents);
  Close(text);
}

// A file larger than kMaxExportBytes is refused from its size, before anything is read.
TEST_P(FileReadingTest, FileLargerThanTheLimitIsRefusedBeforeItIsRead) {
  const std::string path = WriteFile("huge.csv", "");
  for (const std::uintmax_t size :
       {std::uintmax_t{kMaxExportBytes} + 1, std::uintmax_t{1} << 30, std::uintmax_t{1} << 43}) {
    std::error_code error;
    std::filesystem::resize_file(path, size, error);  // sparse
    if (error) {
      GTEST_SKIP() << "no sparse file of " << size << " bytes here: " << error.message();
    }
    const BlockWatch blocks;
    Status status;
    EXPECT_EQ(Open(path, &status), nullptr);
    EXPECT_EQ(status.message, "cannot read '" + path +
                                  "': it is larger than 256 MiB, far more than any MYM export (a "
                                  "register of 65535 transactions is about 10 MB)");
    EXPECT_EQ(blocks.Obtained(), 0U);
  }
}

// A device or a pipe has no size to check first: it is read up to the limit and refused there,
// without holding more than the limit.
TEST_P(FileReadingTest, EndlessDeviceIsRefusedAtTheLimit) {
  const BlockWatch blocks;
  ResetPeakBlockBytes();
  const std::size_t live_before = CurrentBlockUsage().live_bytes;
  Status status;
  EXPECT_EQ(Open("/dev/zero", &status), nullptr);
  EXPECT_EQ(status.message,
            "cannot read '/dev/zero': it is larger than 256 MiB, far more than any MYM export (a "
            "register of 65535 transactions is about 10 MB)");
  EXPECT_LE(CurrentBlockUsage().peak_bytes - live_before, 2 * (kMaxExportBytes + 2));
  EXPECT_TRUE(blocks.Balanced());
}

// A NUL byte would end the text there and lose the rest of the file: the file is refused, naming
// the line (counted by the file's own line ends) that holds it.
TEST_P(FileReadingTest, NulByteIsRefusedNamingItsLine) {
  struct Case {
    std::string contents;
    int line;
  };
  const Case cases[] = {
      {"H1\r\nH2\r\nA,\r\nB\0,\r\nC,\r\n"s, 4},
      {"H1\r\nH2\r\nA,\r\n\0"s, 4},
      {"\0H1\r\n"s, 1},
      {std::string(4096, '\0'), 1},
      {"H1\nH2\nA,\0\n"s, 3},
      {"H1\rH2\rA,\r\0"s, 4},
      // With CR LF line ends, a lone LF is text and ends no line.
      {"H1\r\nH2\nA,\0\r\n"s, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.contents));
    const std::string path = WriteFile("nul.csv", c.contents);
    const BlockWatch blocks;
    Status status;
    EXPECT_EQ(Open(path, &status), nullptr);
    EXPECT_EQ(status.message, path + ":" + std::to_string(c.line) +
                                  ": cannot read: the line holds a NUL byte, which no MYM export "
                                  "holds (the file is damaged or is no export)");
    EXPECT_TRUE(blocks.Balanced());
  }
}

// UTF-16 and UTF-32 text is refused by its byte-order mark; the UTF-8 mark sits in the first
// header line and is read with it.
TEST_P(FileReadingTest, WideUnicodeTextIsRefusedAndUtf8MarkIsRead) {
  struct Case {
    std::string contents;
    std::string form;  // empty: read as it is
  };
  const Case cases[] = {
      {"\xFF\xFEH\0\r\0\n\0"s, "UTF-16"},
      {"\xFE\xFF\0H\0\r\0\n"s, "UTF-16"},
      {"\xFF\xFE"s, "UTF-16"},
      {"\xFF\xFE\0\0H\0\0\0"s, "UTF-32"},
      {"\0\0\xFE\xFF\0\0\0H"s, "UTF-32"},
      {"\xEF\xBB\xBFH1\r\nH2\r\nA,\r\n"s, ""},
      {"\xFEH1\r\n"s, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.contents));
    const std::string path = WriteFile("unicode.csv", c.contents);
    Status status;
    char* text = Open(path, &status);
    if (c.form.empty()) {
      ASSERT_NE(text, nullptr) << status.message;
      EXPECT_EQ(std::string(text), c.contents);
      Close(text);
      continue;
    }
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(status.message,
              "cannot read '" + path + "': it is " + c.form +
                  " text; a MYM export is 8-bit text: two header lines, then one account or "
                  "transaction per line, its values separated by commas (save the file again as "
                  "8-bit text)");
  }
}

TEST_P(FileReadingTest, StatusMayBeLeftOut) {
  EXPECT_EQ(GetParam().open(PathOf("missing.csv").c_str(), nullptr), nullptr);
  EXPECT_EQ(GetParam().open(nullptr, nullptr), nullptr);
  Close(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Readers, FileReadingTest,
                         ::testing::Values(Reader{"AccountList", OpenMYMFile, CloseMYMFile},
                                           Reader{"Register", OpenMYMTransFile, CloseMYMTransFile}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace pellucor
