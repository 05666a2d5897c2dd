// SPDX-License-Identifier: GPL-2.0-or-later
// The folder a start from the desktop works in: the user's own, with the default rate table on first use.
#include "app/user_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "plan/rate_table.h"

namespace app {

namespace {

std::filesystem::path home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
    return pw->pw_dir;
  return {};
}

// mkdir -p with mode 0700 for every folder it makes: plans are the user's own affairs.
platform::Outcome make_folders(const std::filesystem::path& folder) {
  std::filesystem::path at;
  for (const auto& part : folder) {
    at /= part;
    if (mkdir(at.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return platform::Failure{"cannot create " + at.string() + ": " + std::strerror(errno)};
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path user_folder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
    return std::filesystem::path(data) / "loan";
  const auto home = home_folder();
  if (home.empty()) return {};
  return home / ".local" / "share" / "loan";
}

platform::Outcome enter_user_folder() {
  const auto folder = user_folder();
  if (folder.empty()) return platform::Failure{"no home folder"};
  if (auto failure = make_folders(folder)) return failure;
  if (chdir(folder.c_str()) != 0)
    return platform::Failure{"cannot enter " + folder.string() + ": " + std::strerror(errno)};
  struct stat st {};
  if (lstat(plan::kinnam, &st) != 0 && errno == ENOENT) {
    plan::reset_rate_table();
    // A table that cannot be written leaves the program on its built-in defaults, as a missing file does.
    if (plan::write_table_file() != plan::TableFile::written)
      return platform::Failure{"cannot write the rate table in " + folder.string()};
  }
  return std::nullopt;
}

}  // namespace app
