// SPDX-License-Identifier: GPL-2.0-or-later
// Files and directories of the host, as the program needs them.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <set>
#include <vector>

#include "platform/backend.h"
#include "platform/dir.h"

namespace platform {

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
// Links followed before a path counts as a loop, as the kernel counts them.
constexpr int kMaxLinks = 40;
// Looks at a file that others replace at the same moment before a save gives up
// (a second or so, with the pauses between them).
constexpr int kLooks = 1000;

std::string size_text(std::size_t bytes) {
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

ReadResult failure(std::string why) { return {false, std::move(why)}; }

// The directory part of a path with its separator ("" for a bare name).
std::string directory_part(const std::string& path) {
  const auto slash = path.find_last_of(kPathSeparator);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_part(const std::string& path) {
  const auto slash = path.find_last_of(kPathSeparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once its symbolic links are followed, even when the
// last link dangles (then the file it would name); nothing for a loop or a
// path that cannot be looked at.
std::optional<std::string> follow_links(std::string path) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return path;
    std::vector<char> buf(PATH_MAX + 1);
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return std::nullopt;
    const std::string link(buf.data(), static_cast<std::size_t>(n));
    path = link[0] == kPathSeparator ? link : directory_part(path) + link;
  }
  return std::nullopt;
}

// Temporary files are ".NAME.loan-PID" beside the file they replace: a
// hidden name, never listed as a plan file, that says whose it is. The name
// part is cut so that the whole stays within a file name's 255 bytes.
std::string temporary_prefix(const std::string& target) {
  constexpr std::size_t kNameMax = 255, kRoom = kNameMax - 1 - 6 - 10;
  std::string name = name_part(target);
  if (name.size() > kRoom) name.resize(kRoom);
  return "." + name + ".loan-";
}

// True for a regular file (not a link) of this user.
bool own_regular_file(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool process_gone(long pid) {
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;  // no process number: not ours to judge
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files of this target left by processes that no longer
// run (a save killed half-way). Only our own: the exact name pattern, a
// regular file owned by this user, its process gone.
void remove_stale_temporaries(const std::string& dir, const std::string& prefix) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 10 || name.compare(0, prefix.size(), prefix) != 0)
      continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') continue;
    const long pid = std::stol(digits);
    if (pid == ::getpid() || !process_gone(pid)) continue;
    const std::string full = dir + name;
    if (own_regular_file(full)) stale.push_back(full);
  }
  ::closedir(d);
  for (const std::string& f : stale) ::unlink(f.c_str());
}

// The mode a new file is created with when it stands for a new file of the
// user's: the umask or the directory's default ACL shape it, as for any
// ordinary create. A file that replaces an existing one starts private and
// takes the old file's mode afterwards.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPrivateMode = 0600;

int create_exclusive(const std::string& name, mode_t mode) {
  return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
}

// Creates this process's temporary file. One of the same name can only be a
// stale one of an earlier process of the same number, or one this process
// failed to remove: it is removed when it is a regular file of ours.
int create_temporary(const std::string& name, mode_t mode) {
  int fd = create_exclusive(name, mode);
  if (fd >= 0 || errno != EEXIST) return fd;
  if (!own_regular_file(name)) return -1;
  ::unlink(name.c_str());
  fd = create_exclusive(name, mode);
  return fd;
}

// The names of a file's extended attributes (its ACL among them), listed by
// list; an empty list on a file system without them, nothing when they
// cannot be read.
template <typename List>
std::optional<std::set<std::string>> attribute_names(List list) {
  for (int tries = 0; tries < 4; ++tries) {
    const ssize_t size = list(nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return std::set<std::string>{};
      return std::nullopt;
    }
    std::vector<char> buf(static_cast<std::size_t>(size) + 1);
    const ssize_t n = size == 0 ? 0 : list(buf.data(), buf.size());
    if (n < 0 && errno == ERANGE) continue;  // one was added meanwhile
    if (n < 0) return std::nullopt;
    std::set<std::string> names;
    for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
      const std::string name(buf.data() + at);
      if (!name.empty()) names.insert(name);
      at += name.size() + 1;
    }
    return names;
  }
  return std::nullopt;
}

template <typename Get>
std::optional<std::string> attribute_value(Get get) {
  for (int tries = 0; tries < 4; ++tries) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t n = size == 0 ? 0 : get(value.data(), value.size());
    if (n < 0 && errno == ERANGE) continue;
    if (n < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(n));
    return value;
  }
  return std::nullopt;
}

// Gives the new file (fd) exactly the extended attributes of the old one
// (path): its ACL and its user attributes, and none that the directory's
// default ACL gave the new file but the old one did not have. False when
// that cannot be done; the file is then written in place instead, so that a
// save never grants more (or keeps less) than the file had.
bool keep_attributes(const std::string& path, int fd) {
  const char* file = path.c_str();
  const auto old_names = attribute_names([&](char* b, std::size_t n) { return ::llistxattr(file, b, n); });
  const auto new_names = attribute_names([&](char* b, std::size_t n) { return ::flistxattr(fd, b, n); });
  if (!old_names || !new_names) return false;
  for (const std::string& name : *new_names) {
    if (old_names->count(name) == 0 && ::fremovexattr(fd, name.c_str()) != 0) return false;
  }
  for (const std::string& name : *old_names) {
    const char* key = name.c_str();
    const auto value = attribute_value([&](char* b, std::size_t n) { return ::lgetxattr(file, key, b, n); });
    if (!value) return false;
    if (new_names->count(name) != 0) {
      const auto now = attribute_value([&](char* b, std::size_t n) { return ::fgetxattr(fd, key, b, n); });
      if (now == value) continue;  // given already (a label the system sets)
    }
    if (::fsetxattr(fd, key, value->data(), value->size(), 0) != 0) return false;
  }
  return true;
}

// Gives a file written in place back its old size (drops room reserved for it).
void restore_size(int fd, off_t size) { [[maybe_unused]] const int r = ::ftruncate(fd, size); }

// Reserves the room a file of size bytes needs to hold new_size bytes; false
// when there is none (a full disk, or more than the process may write).
// Mended: the room is reserved past the end and the size kept, so until the new
// contents are written the file is its old bytes, not those followed by NUL bytes.
bool reserve_room(int fd, off_t size, std::size_t new_size) {
  rlimit limit{};  // a reservation past the end is not held to the file size limit
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && new_size > limit.rlim_cur)
    return false;
  const off_t more = static_cast<off_t>(new_size) - size;
  return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, size, more) == 0 || errno == EOPNOTSUPP || errno == ENOSYS;
}

void sync_directory(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Copies all of in, from its start, over out from its start; false when a
// read or a write failed.
bool copy_contents(int in, int out) {
  if (::lseek(in, 0, SEEK_SET) != 0 || ::lseek(out, 0, SEEK_SET) != 0) return false;
  std::vector<char> buf(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!write_all(out, buf.data(), static_cast<std::size_t>(n))) return false;
  }
}

// The saver's own folder for copies that cannot go beside their file:
// $XDG_CACHE_HOME/loan, else ~/.cache/loan, made private on first use. Empty
// when there is none, or when what is there is not a private folder of ours.
std::string private_copy_folder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string base;
  if (cache != nullptr && cache[0] == kPathSeparator) {
    base = cache;
  } else if (home != nullptr && home[0] == kPathSeparator) {
    base = std::string(home) + "/.cache";
  } else {
    return {};
  }
  ::mkdir(base.c_str(), 0700);  // may be there already
  const std::string dir = base + "/loan";
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0077) != 0)
    return {};
  return dir + kPathSeparator;
}

// Creates "BASE~", or "BASE.~N~" when that name is taken (perhaps by the
// copy a killed save left), readable by its maker only; -1 when none can be.
int create_copy(const std::string& base, std::string& name) {
  for (int n = 0; n < 100; ++n) {
    name = n == 0 ? base + "~" : base + ".~" + std::to_string(n) + "~";
    const int out = create_exclusive(name, kPrivateMode);
    if (out >= 0 || errno != EEXIST) return out;
  }
  return -1;
}

// A copy of the old contents of a file about to be written in place: beside
// it, or where the directory takes no new file, in the saver's own folder.
// Empty when none can be made (nowhere to put it, the old file cannot be read).
std::string make_backup(const std::string& target) {
  const int in = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return {};
  std::string name;
  int out = create_copy(target, name);
  if (out < 0) {
    const std::string folder = private_copy_folder();
    if (!folder.empty()) out = create_copy(folder + name_part(target), name);
  }
  bool ok = out >= 0 && copy_contents(in, out) && ::fsync(out) == 0;
  ::close(in);
  if (out >= 0 && ::close(out) != 0) ok = false;
  if (out >= 0 && !ok) ::unlink(name.c_str());
  if (!ok) return {};
  sync_directory(directory_part(name));
  return name;
}

}  // namespace

bool write_all(int fd, const void* data, std::size_t n) {
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, bytes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<std::size_t>(w);
  }
  return true;
}

std::optional<std::string> current_directory() {
  std::vector<char> buf(256);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    if (errno != ERANGE) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

std::optional<std::string> program_directory() {
  // Linux names the running program's file; elsewhere there is no such link and nothing is known.
  std::vector<char> buf(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0 || static_cast<std::size_t>(n) >= buf.size() - 1) return std::nullopt;
  std::string path(buf.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  path.resize(slash == 0 ? 1 : slash);
  return path;
}

namespace {
WholeFileReader whole_file_reader = nullptr;
}  // namespace

void set_whole_file_reader(WholeFileReader reader) { whole_file_reader = reader; }

ReadResult read_file(const std::string& path, std::string& contents, std::size_t bound) {
  if (whole_file_reader != nullptr && whole_file_reader(path, contents, bound)) return {true, {}};
  // Only a regular file is opened at all: the open of a FIFO would wait for a
  // writer for good, a device such as /dev/zero never ends. The open does not
  // block either, in case the path is swapped for one meanwhile.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return failure(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return failure("not a regular file");
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failure(std::strerror(errno));
  const std::string too_large = "larger than " + size_text(bound);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return failure("not a regular file");
  }
  if (static_cast<std::uintmax_t>(st.st_size) > bound) {
    ::close(fd);
    return failure(too_large);
  }
  // The size is only a hint (a growing file, or one of /proc that says 0):
  // reading goes on to the end, or to one byte past the bound.
  // Mended: room for the whole file and the one byte more of the read that
  // finds its end, so a file that keeps its size is read without the buffer
  // ever moving (memory is the file plus a constant, not twice the file).
  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size) + 1);
  constexpr std::size_t kChunk = 64 * 1024;
  for (;;) {
    if (data.size() == data.capacity()) data.reserve(data.size() + kChunk);  // a file that grew
    const std::size_t want = std::min({kChunk, bound + 1 - data.size(), data.capacity() - data.size()});
    const std::size_t at = data.size();
    data.resize(at + want);
    const ssize_t n = ::read(fd, data.data() + at, want);
    if (n < 0 && errno == EINTR) {
      data.resize(at);
      continue;
    }
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return failure(std::strerror(err));
    }
    data.resize(at + static_cast<std::size_t>(n));
    if (n == 0) break;
    if (data.size() > bound) {
      ::close(fd);
      return failure(too_large);
    }
  }
  ::close(fd);
  contents = std::move(data);
  return {true, {}};
}

bool file_exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool remove_file(const std::string& path) {
  if (!within_top(path)) return errno = EACCES, false;
  const bool removed = ::unlink(path.c_str()) == 0;
  if (removed) note_files_changed();
  return removed;
}

FileReplacement::~FileReplacement() { abandon(); }

void FileReplacement::abandon() {
  if (fd_ >= 0) {
    // A file written in place that got nothing yet loses the room reserved for
    // it; one written part-way gets its old contents back.
    if (in_place_ && written_ == 0 && old_size_ >= 0) restore_size(fd_, old_size_);
    if (in_place_ && written_ > 0) restore_backup();
    ::close(fd_);
  }
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  drop_backup();
}

bool FileReplacement::restore_backup() {
  if (backup_.empty() || fd_ < 0) return false;
  const int in = ::open(backup_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return false;
  bool ok = copy_contents(in, fd_);
  const off_t size = ::lseek(in, 0, SEEK_END);
  ::close(in);
  ok = ok && size >= 0 && ::ftruncate(fd_, size) == 0 && ::fsync(fd_) == 0;
  if (!ok) backup_.clear();  // the old contents live on only in the copy: it stays
  return ok;
}

void FileReplacement::drop_backup() {
  if (!backup_.empty()) {
    ::unlink(backup_.c_str());
    sync_directory(directory_part(backup_));
  }
  backup_.clear();
}

WriteResult FileReplacement::open(const std::string& path, std::size_t size_hint) {
  abandon();
  target_.clear();
  in_place_ = failed_ = false;
  written_ = 0;
  old_size_ = -1;
  // Outside the top directory nothing is kept (the browser's folder): refused as a file that cannot be opened.
  if (!within_top(path)) return errno = EACCES, WriteResult::open_failed;
  // Mended: a file that another save renames a new file over while it is looked at
  // (it reads as having no link left, or the name holds another file by the open)
  // is looked at again, instead of being taken for one with other hard links.
  for (int look = 1;; ++look) {
    if (const std::optional<WriteResult> r = open_once(path, size_hint)) return *r;
    if (look == kLooks) return WriteResult::open_failed;
    // The other save's rename ends within moments (its journal may hold it up a while).
    const timespec pause{0, std::min(look, 100) * 10'000L};  // 10 µs more each look, at most 1 ms
    ::nanosleep(&pause, nullptr);
  }
}

std::optional<WriteResult> FileReplacement::open_once(const std::string& path, std::size_t size_hint) {
  // A link is written through, a dangling one to the file it names.
  const std::optional<std::string> target = follow_links(path);
  if (!target) return WriteResult::open_failed;
  struct stat st {};
  const bool existed = ::lstat(target->c_str(), &st) == 0;
  if (!existed && errno != ENOENT) return WriteResult::open_failed;
  if (existed && st.st_nlink == 0) return std::nullopt;  // replaced meanwhile: look again
  if (existed) {
    // Nothing but a plain file is replaced. Read-only is the file's mode, as the
    // DOS attribute was: no write bit at all refuses root too.
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(target->c_str(), W_OK) != 0)
      return WriteResult::open_failed;
  }
  const std::string dir = directory_part(*target);
  const std::string prefix = temporary_prefix(*target);
  remove_stale_temporaries(dir, prefix);

  // A rename would split hard links: those files are written in place.
  if (!existed || st.st_nlink == 1) {
    const std::string temp = dir + prefix + std::to_string(::getpid());
    // Mended: a new file is created as an ordinary create makes it (no later
    // fchmod), so a directory's default ACL gives it the mask it gives any file.
    const int fd = create_temporary(temp, existed ? kPrivateMode : kNewFileMode);
    bool usable = fd >= 0;
    if (usable && existed) {
      // The new file takes the old one's owner, group and mode (owner first:
      // a change of owner clears the set-id bits). When the owner cannot be
      // given away (a file of another user), the file is written in place.
      if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0)
        usable = false;
      if (usable && ::fchmod(fd, st.st_mode & 07777) != 0) usable = false;
      // Mended: the ACL and the user attributes go with the mode, after it (an
      // ACL sets the group bits to its mask); where they cannot, in place.
      if (usable && !keep_attributes(*target, fd)) usable = false;
    }
    if (usable) {
      fd_ = fd;
      temp_ = temp;
      target_ = *target;
      return WriteResult::ok;
    }
    if (fd >= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
    }
    if (!existed) return WriteResult::open_failed;  // the directory takes no new file
  }

  // In place: the old file is opened for writing (the same file that was looked at).
  const int fd = ::open(target->c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return WriteResult::open_failed;
  struct stat now {};
  if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
    ::close(fd);
    return std::nullopt;  // another file stands at the name now: look again
  }
  // Mended: the old contents are copied beside the file first, so that a save
  // killed between its write and its truncation leaves them whole; the copy
  // goes once the new contents are complete.
  backup_ = make_backup(*target);
  // Mended: with no copy anywhere, a kill between the write and the cut of the
  // old tail would leave the file half new: the save is refused, the file kept.
  if (backup_.empty()) {
    ::close(fd);
    return WriteResult::open_failed;
  }
  // Room for the new contents first, so that a full disk is found before the
  // old contents are touched (a file system without the call is written as is).
  if (size_hint > static_cast<std::uintmax_t>(st.st_size) && !reserve_room(fd, st.st_size, size_hint)) {
    restore_size(fd, st.st_size);
    ::close(fd);
    drop_backup();
    return WriteResult::write_failed;
  }
  fd_ = fd;
  in_place_ = true;
  old_size_ = st.st_size;
  target_ = *target;
  return WriteResult::ok;
}

bool FileReplacement::write(const void* data, std::size_t n) {
  if (fd_ < 0 || failed_) return false;
  if (!write_all(fd_, data, n)) failed_ = true;
  written_ += n;
  return !failed_;
}

WriteResult FileReplacement::commit() {
  if (fd_ < 0) return WriteResult::write_failed;
  bool ok = !failed_;
  if (ok && in_place_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) ok = false;
  if (ok && ::fsync(fd_) != 0) ok = false;
  // A file written in place that failed gets its old contents back from the copy.
  if (in_place_ && !ok && written_ > 0) restore_backup();
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  drop_backup();
  if (!in_place_) {
    if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp_.c_str());
    temp_.clear();
    if (ok) sync_directory(directory_part(target_));
  }
  note_files_changed();
  return ok ? WriteResult::ok : WriteResult::write_failed;
}

WriteResult create_numbered(const std::string& pattern, const std::string& contents, std::string& created) {
  const std::string dir = directory_part(pattern);
  const auto at = pattern.find("%n", dir.size());
  if (at == std::string::npos) return WriteResult::open_failed;
  const std::string prefix = temporary_prefix(pattern);
  remove_stale_temporaries(dir, prefix);
  const std::string temp = dir + prefix + std::to_string(::getpid());
  const int fd = create_temporary(temp, kNewFileMode);
  if (fd < 0) return WriteResult::open_failed;
  bool ok = write_all(fd, contents.data(), contents.size()) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  // Mended: the number is claimed by the rename itself, which refuses a name
  // that exists (a hard link where the file system has no such rename), so
  // two prints at once never land on one name.
  for (long n = 1; ok && n < std::numeric_limits<long>::max(); ++n) {
    std::string name = pattern;
    name.replace(at, 2, std::to_string(n));
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
      sync_directory(dir);
      created = std::move(name);
      return WriteResult::ok;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) break;
    if (::link(temp.c_str(), name.c_str()) == 0) {
      ::unlink(temp.c_str());
      sync_directory(dir);
      created = std::move(name);
      return WriteResult::ok;
    }
    if (errno != EEXIST) break;
  }
  ::unlink(temp.c_str());
  return WriteResult::write_failed;
}

int open_for_writing(const std::string& path, bool append) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return -1;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

WriteResult replace_file(const std::string& path, const std::string& contents, const std::function<void()>& opened) {
  FileReplacement file;
  const WriteResult r = file.open(path, contents.size());
  if (r != WriteResult::ok) return r;
  if (opened) opened();  // when it throws (the window was closed), no temporary file is left
  file.write(contents.data(), contents.size());
  return file.commit();
}

}  // namespace platform
