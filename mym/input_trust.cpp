#include "mym/input_trust.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "base/quoted.h"

namespace pellucor {
namespace {

// Links followed before the walk gives up (the reader then reports the loop), as the kernel does.
constexpr int kMaxLinks = 40;

// Whether users other than the folder's owner may add, rename or remove its entries.
bool OthersMayWrite(const struct stat& folder) {
  return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The users whose entries are the running user's own to read: the user, root, and the folder's
// owner (who may change the folder in any case).
bool Trusted(uid_t owner, const struct stat& folder) {
  return owner == ::geteuid() || owner == 0 || owner == folder.st_uid;
}

std::string UserName(uid_t uid) {
  std::array<char, 4096> buffer{};
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return Quoted(found->pw_name) + " (uid " + std::to_string(uid) + ")";
  }
  return "uid " + std::to_string(uid);
}

// The names of path, in order ("" and "." left out).
std::vector<std::string> Names(std::string_view path) {
  std::vector<std::string> names;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (!name.empty() && name != ".") {
      names.emplace_back(name);
    }
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return names;
}

}  // namespace

Status CheckInputTrusted(const std::string& path) {
  if (path.empty() || path == "-") {
    return Status::Success();
  }
  std::string at;  // the folder reached so far, without links; "" is the root
  if (path.front() != '/') {
    std::array<char, 4096> cwd{};
    if (::getcwd(cwd.data(), cwd.size()) == nullptr) {
      return Status::Success();
    }
    at = cwd.data();
    if (at == "/") {
      at.clear();
    }
  }
  std::vector<std::string> left = Names(path);  // names still to walk, the next one last
  std::reverse(left.begin(), left.end());
  int links = 0;
  while (!left.empty()) {
    const std::string name = std::move(left.back());
    left.pop_back();
    if (name == "..") {
      at.erase(at.find_last_of('/') == std::string::npos ? 0 : at.find_last_of('/'));
      continue;
    }
    const std::string folder = at.empty() ? "/" : at;
    std::string entry = at;
    entry.append("/").append(name);
    struct stat folder_info {};
    struct stat entry_info {};
    if (::stat(folder.c_str(), &folder_info) != 0 || ::lstat(entry.c_str(), &entry_info) != 0) {
      return Status::Success();
    }
    const bool link = S_ISLNK(entry_info.st_mode);
    if (OthersMayWrite(folder_info) && !Trusted(entry_info.st_uid, folder_info)) {
      const std::string what = left.empty() && links == 0 ? "it" : Quoted(entry);
      return Status::Failure("cannot read " + Quoted(path) + ": " + what +
                             (link ? " is a link that belongs to " : " belongs to ") +
                             UserName(entry_info.st_uid) + ", in the folder " + Quoted(folder) +
                             ", which other users may write to: it may have been put there in "
                             "place of yours; move your export to a folder of your own");
    }
    if (!link) {
      at = entry;
      continue;
    }
    if (++links > kMaxLinks) {
      return Status::Success();
    }
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink(entry.c_str(), target.data(), target.size() - 1);
    if (length <= 0) {
      return Status::Success();
    }
    const std::string_view leads_to(target.data(), static_cast<std::size_t>(length));
    if (leads_to.front() == '/') {
      at.clear();
    }
    std::vector<std::string> more = Names(leads_to);
    left.insert(left.end(), more.rbegin(), more.rend());
  }
  return Status::Success();
}

}  // namespace pellucor
