// Files and directories of the host, as the program needs them.
#include "platform/files.h"

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::optional<std::string> current_directory() {
  std::vector<char> buf(256);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    if (errno != ERANGE) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

bool read_file(const std::string& path, std::string& contents) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  contents.clear();
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) contents.append(chunk, n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

bool file_exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

WriteResult replace_file(const std::string& path, const std::string& contents,
                         const std::function<void()>& opened) {
  std::string target = path;
  struct stat st {};
  // A link is written through: the file it names is replaced, the link stays.
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) target = resolved;
  }
  bool existed = false;
  if (::stat(target.c_str(), &st) == 0) {
    // What could not be opened for writing is not replaced behind the user's back,
    // nor is anything but a plain file (a directory, a device).
    if (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0) return WriteResult::open_failed;
    existed = true;
  }
  const auto slash = target.find_last_of(kPathSeparator);
  const std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  std::string tmpl = (slash == std::string::npos ? std::string() : dir) + ".loan-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return WriteResult::open_failed;
  // mkstemp creates the file private to the user; give it the old file's mode, or the usual one.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, existed ? (st.st_mode & 07777) : (0666 & ~mask));
  if (opened) {
    try {
      opened();
    } catch (...) {  // the program ends here (its window was closed): leave no temporary file
      ::close(fd);
      ::unlink(name.data());
      throw;
    }
  }
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < contents.size()) {
    const ssize_t w = ::write(fd, contents.data() + done, contents.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
    } else {
      done += static_cast<std::size_t>(w);
    }
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(name.data(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(name.data());
    return WriteResult::write_failed;
  }
  return WriteResult::ok;
}

}  // namespace platform
