// Test support: runs a program to its end with its standard streams where the caller puts them,
// and says how it ended and what it used. Tests and benchmarks use it; the program does not.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace pellucor::testing {

// Where the program's streams go and where it runs; an empty path leaves a stream as it is in the
// caller, an empty folder leaves the caller's.
struct SpawnOptions {
  std::string stdin_path;
  std::string stdout_path;
  bool append = false;  // standard output appended to stdout_path, as ">>" opens it
  std::string stderr_path;
  std::string cwd;
};

struct SpawnResult {
  int exit_code = -1;  // -1 when it could not be started or did not exit (a signal ended it)
  struct rusage usage {};
};

// Runs words[0] (searched on PATH when it holds no "/") with words as its arguments, and waits.
inline SpawnResult Spawn(std::vector<std::string> words, const SpawnOptions& options = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.stdin_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, options.stdin_path.c_str(), O_RDONLY,
                                     0);
  }
  if (!options.stdout_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.stdout_path.c_str(),
                                     O_WRONLY | O_CREAT | (options.append ? O_APPEND : O_TRUNC),
                                     0644);
  }
  if (!options.stderr_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.stderr_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (!options.cwd.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  }
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  SpawnResult result;
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::wait4(pid, &status, 0, &result.usage);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

}  // namespace pellucor::testing
