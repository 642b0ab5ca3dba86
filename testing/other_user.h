// Test support for rules about permissions: an action run in a child process as another user, so
// that file permissions are in force even when the tests run as root.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>

namespace pellucor::testing {

struct OtherUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string why_not;  // empty when the tests can act as this user
};

// The user nobody, as a second user beside the one running the tests. Only root can act as
// another user, so this is for tests that run as root.
inline OtherUser Nobody() {
  OtherUser user;
  if (::geteuid() != 0) {
    user.why_not = "only root can act as a second user, and the tests do not run as root";
    return user;
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) {
    user.why_not = "there is no user 'nobody'";
    return user;
  }
  user.uid = nobody->pw_uid;
  user.gid = nobody->pw_gid;
  return user;
}

// A user that file permissions apply to: the tests' own user, or nobody when they run as root.
inline OtherUser Unprivileged() {
  if (::geteuid() == 0) {
    return Nobody();
  }
  return {::getuid(), ::getgid(), ""};
}

// Runs action as user in a child process and returns what it returned; "child failed: ..." when
// the child could not become the user.
inline std::string RunAs(const OtherUser& user, const std::function<std::string()>& action) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) {
    return "child failed: no pipe";
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return "child failed: no child process";
  }
  if (pid == 0) {
    ::close(pipe_fds[0]);
    std::string result = "child failed: cannot become the user";
    const bool already = ::geteuid() == user.uid;
    if (already || (::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 &&
                    ::setuid(user.uid) == 0 && ::geteuid() == user.uid)) {
      result = action();
    }
    const char* data = result.data();
    std::size_t left = result.size();
    while (left > 0) {
      const ssize_t written = ::write(pipe_fds[1], data, left);
      if (written <= 0) {
        break;
      }
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t got = 0; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    result.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return result;
}

}  // namespace pellucor::testing
