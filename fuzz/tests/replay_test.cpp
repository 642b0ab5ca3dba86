// Replays the inputs kept for one fuzz target through that target: its seed corpus and the inputs
// of earlier findings. Built once per target, with the target's own LLVMFuzzerTestOneInput, so
// every test run goes over them; a broken check aborts with its message, which names the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

struct Input {
  std::string name;  // where the input is kept and its file name, as the test's name shows it
  fs::path path;
};

// Test lists show an input by its name, so that each replay test is named after its input.
void PrintTo(const Input& input, std::ostream* out) {
  *out << input.name;
}

std::string TestName(std::string_view kind, const fs::path& file) {
  std::string name = std::string(kind) + "_" + file.filename().string();
  std::replace_if(
      name.begin(), name.end(),
      [](char c) {
        return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
      },
      '_');
  return name;
}

std::vector<Input> Inputs() {
  std::vector<Input> inputs;
  for (const auto& [kind, folder] :
       {std::pair<std::string_view, fs::path>{"corpus", PELLUCOR_FUZZ_CORPUS_DIR},
        {"regression", PELLUCOR_FUZZ_REGRESSIONS_DIR}}) {
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (it->is_regular_file()) {
        files.push_back(it->path());
      }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      inputs.push_back({TestName(kind, file), file});
    }
  }
  return inputs;
}

class Replay : public testing::TestWithParam<Input> {};

TEST_P(Replay, RunsClean) {
  const fs::path& path = GetParam().path;
  std::string bytes;
  ASSERT_TRUE(pellucor::fuzzing::ReadFile(path, &bytes)) << path;
  std::fprintf(stderr, "replaying %s\n", path.c_str());
  std::fflush(stderr);
  EXPECT_EQ(
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Replay);
INSTANTIATE_TEST_SUITE_P(PELLUCOR_FUZZ_TARGET, Replay, testing::ValuesIn(Inputs()));

}  // namespace
