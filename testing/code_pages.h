// Test support for the code-page converter, for the tests of every module that converts code pages.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/status.h"
#include "io/encoding.h"

namespace pellucor::testing {

// The converter for code_page; the test fails, and nullptr comes back, when it cannot be opened.
inline std::unique_ptr<CodePageToUtf8> OpenOrFail(const std::string& code_page) {
  Status status;
  auto converter = CodePageToUtf8::Open(code_page, &status);
  EXPECT_TRUE(status.ok) << status.message;
  return converter;
}

}  // namespace pellucor::testing
