/*
 * Checks how the two file readers of the MYM module turn a path into a text buffer and a status.
 * Each test runs once per reader, so both must behave alike down to the wording of a failure. The
 * tests set up a file, a pipe or a missing path in a temporary folder, open it through the fixture
 * and compare what comes back; a buffer is released by the same reader that gave it. A null buffer
 * alone does not mean failure, since an empty file gives null too: the status tells the two apart.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "mym/mym.h"
#include "mym/test_support.h"

namespace pellucor {
namespace {

using namespace std::string_literals;
using testing::BlockWatch;

using OpenFunction = char* (*)(const char*, Status*);
using CloseFunction = std::int32_t (*)(char*);

// Open and close must belong to the same reader. Calls through these pointers lose the default
// status argument, so each call has to pass one.
struct Reader {
  const char* name;
  OpenFunction open;
  CloseFunction close;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Reader;
// without it a parameter is printed as raw bytes.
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
  // The counter is an int because an unsigned char wraps from 255 to 0 and would never end the
  // loop.
  for (int byte = 1; byte < 256; ++byte) {
    contents += static_cast<char>(byte);
  }
  contents += "\0after NUL\r\n"s;
  const std::string path = WriteFile("export.csv", contents);
  const BlockWatch blocks;
  // Starts as a failure, so the ok seen below can only come from Open having overwritten it.
  Status status = Status::Failure("left over");

  char* text = Open(path, &status);

  // ASSERT leaves the test on null, before the lines below read through the pointer.
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(status.ok);
  // Compares one byte more than the contents, which covers the closing NUL as well.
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
  // Fails if the file was opened in a mode that creates it.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_P(FileReadingTest, MissingFolderIsAFailure) {
  const std::string path = PathOf("no-folder/x.csv");
  Status status;
  EXPECT_EQ(Open(path, &status), nullptr);
  EXPECT_EQ(status.message, "cannot read '" + path + "': No such file or directory");
}

// On Linux a directory can be opened for reading and only the read fails, so a check of the open
// alone would miss this case.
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
  // An empty file must cost no block at all, not even one for a lone NUL.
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
  // Three lines of 4 bytes each, CR LF included: 3 * 4 = 12.
  EXPECT_EQ(std::filesystem::file_size(path), 12U);
}

TEST_P(FileReadingTest, UnreadableFileIsAFailure) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root reads every file";
  }
  const std::string path = WriteFile("secret.csv", "H1\r\n");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  Status status;
  EXPECT_EQ(Open(path, &status), nullptr);
  EXPECT_EQ(status.message, "cannot read '" + path + "': Permission denied");
}

// A pipe has no size to read at once; it is read to its end, however long.
TEST_P(FileReadingTest, ReadsAPipeToItsEnd) {
  const std::string path = PathOf("pipe");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const std::string contents(300000, 'p');
  // Opening a pipe for writing waits until someone opens it for reading, so the writer needs a
  // thread of its own.
  std::thread writer([&] { std::ofstream(path, std::ios::binary) << contents; });
  Status status;
  char* text = Open(path, &status);
  // Joined before the ASSERT, which may return early: destroying a thread that is still joinable
  // ends the whole program.
  writer.join();
  ASSERT_NE(text, nullptr) << status.message;
  EXPECT_EQ(std::string(text), contents);
  Close(text);
}

// A file larger than the memory there is gives a failure, not a crash or a null block.
TEST_P(FileReadingTest, FileTooLargeForMemoryIsAFailure) {
  std::ifstream overcommit("/proc/sys/vm/overcommit_memory");
  int mode = 1;
  if (!(overcommit >> mode) || mode == 1) {
    GTEST_SKIP() << "memory is overcommitted without limit here";
  }
  const std::string path = WriteFile("huge.csv", "");
  std::error_code error;
  std::filesystem::resize_file(path, std::uintmax_t{1} << 43, error);  // 8 TiB, sparse
  if (error) {
    GTEST_SKIP() << "no sparse file of 8 TiB here: " << error.message();
  }
  const BlockWatch blocks;
  Status status;
  EXPECT_EQ(Open(path, &status), nullptr);
  EXPECT_EQ(status.message, "not enough memory to read '" + path + "'");
  EXPECT_TRUE(blocks.Balanced());
}

TEST_P(FileReadingTest, StatusMayBeLeftOut) {
  EXPECT_EQ(GetParam().open(PathOf("missing.csv").c_str(), nullptr), nullptr);
  EXPECT_EQ(GetParam().open(nullptr, nullptr), nullptr);
  Close(nullptr);
}

// The names become the suffix of each test's name, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Readers, FileReadingTest,
                         ::testing::Values(Reader{"AccountList", OpenMYMFile, CloseMYMFile},
                                           Reader{"Register", OpenMYMTransFile, CloseMYMTransFile}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace pellucor
