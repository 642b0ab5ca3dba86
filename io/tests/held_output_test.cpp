/*
 * Checks that a HeldSink hands back exactly the bytes written to it, in memory or by way of a
 * temporary file. Lines fills the sink and returns a reference copy, which Delivered's result must
 * equal. The last test has the receiver refuse a piece midway.
 */
#include "io/held_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "testing/files.h"

namespace pellucor {
namespace {

// The lines of a held output as Deliver hands them on, joined.
std::string Delivered(const HeldSink& sink) {
  std::string out;
  std::string why;
  EXPECT_TRUE(sink.Deliver(
      [&](std::string_view piece) {
        EXPECT_LE(piece.size(), std::size_t{1} << 20);
        out.append(piece);
        return true;
      },
      &why))
      << why;
  return out;
}

// Lines of every length, bytes of every value, more than a piece of Deliver in all.
std::string Lines(HeldSink* sink) {
  std::string all;
  // Line n is n bytes of value n mod 256 plus CR LF, so 3 MiB is passed after 2,507 lines.
  for (int n = 0; all.size() < (std::size_t{3} << 20); ++n) {
    std::string line(static_cast<std::size_t>(n % 5000), static_cast<char>(n));
    line += "\r\n";
    sink->WriteLine(line);
    all += line;
  }
  return all;
}

TEST(HeldSinkTest, AnOutputPastTheThresholdGoesToATemporaryFileAndComesBackWhole) {
  for (const std::size_t threshold : {std::size_t{1}, std::size_t{4096}, HeldSink::kInMemory}) {
    HeldSink sink("the output", threshold);
    const std::string all = Lines(&sink);
    ASSERT_FALSE(sink.failed()) << sink.status().message;
    // Thresholds 1 and 4096 lie below the 3 MiB written, so both must spill.
    EXPECT_EQ(sink.spilled(), threshold < all.size()) << threshold;
    EXPECT_EQ(sink.size(), all.size());
    EXPECT_EQ(Delivered(sink), all) << threshold;
  }
}

TEST(HeldSinkTest, WithoutATemporaryFolderTheOutputStaysInMemory) {
  testing::TempDir dir;
  const std::string missing = (dir.path() / "no such folder").string();
  const char* before = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string kept = before == nullptr ? "" : before;
  ::setenv("TMPDIR", missing.c_str(), 1);
  HeldSink sink("the output", 1);
  const std::string all = Lines(&sink);
  // Restored before the ASSERT below, which returns on failure and would leave later tests with
  // the missing folder.
  if (before == nullptr) {
    ::unsetenv("TMPDIR");
  } else {
    ::setenv("TMPDIR", kept.c_str(), 1);
  }
  ASSERT_FALSE(sink.failed()) << sink.status().message;
  EXPECT_FALSE(sink.spilled());
  EXPECT_EQ(Delivered(sink), all);
}

TEST(HeldSinkTest, DeliverStopsWhereItsReceiverDoes) {
  HeldSink sink("the output", 1);
  Lines(&sink);
  std::size_t calls = 0;
  std::string why;
  // Accepts the first piece and refuses the second; calls would reach 3 if Deliver went on.
  EXPECT_FALSE(sink.Deliver([&](std::string_view) { return ++calls < 2; }, &why));
  EXPECT_EQ(calls, 2U);
  EXPECT_TRUE(why.empty());
}

}  // namespace
}  // namespace pellucor
