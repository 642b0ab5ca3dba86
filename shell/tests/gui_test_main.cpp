// Entry point of the window tests: the layer runs headless (Qt's offscreen platform, set by the
// test registration), so the tests need no display.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
