// A GoogleTest fixture that gives each test a fresh, empty folder of its own, removed with all it
// holds when the test ends: derive a test's fixture from TempDirTest instead of keeping a TempDir.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/files.h"

namespace pellucor::testing {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no temporary folder could be made"; }

  // The path of name in the folder (an absolute name stands for itself).
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // Writes bytes into the file name of the folder, as they are; returns its path.
  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    testing::WriteFile(dir_ / name, bytes);
    return PathOf(name);
  }

  TempDir temp_;
  const std::filesystem::path dir_ = temp_.path();
};

}  // namespace pellucor::testing
