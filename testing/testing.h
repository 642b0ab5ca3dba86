// pellucor_testing: what the tests of several modules share, and the benchmarks too. The program
// itself never uses it. Include the header of the piece a test needs, or this one for all:
//
//   testing/files.h          ReadFile, WriteFile and FileNames (whole files, byte for byte), and
//                            TempDir, a fresh folder removed with all it holds when it goes
//   testing/temp_dir_test.h  TempDirTest, the GoogleTest fixture of a test that needs a folder of
//                            its own: dir_, PathOf(name), WriteFile(name, bytes)
//   testing/spawn.h          Spawn: a program run to its end with its streams where the caller
//                            puts them, its exit code and what it used
//   testing/other_user.h     RunAs: an action run in a child process as another user (Nobody,
//                            Unprivileged), so that file permissions hold when the tests run as
//                            root
//   testing/code_pages.h     OpenOrFail: the code-page converter, or a failed test
//
// What only one module's tests use stays beside them, in that module's tests/ folder.
#pragma once

#include "testing/code_pages.h"
#include "testing/files.h"
#include "testing/other_user.h"
#include "testing/spawn.h"
#include "testing/temp_dir_test.h"
