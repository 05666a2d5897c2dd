// SPDX-License-Identifier: GPL-2.0-or-later
// Files and directories of the host, as the program needs them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// The host's path separator; it stands where the original wrote "\".
inline constexpr char kPathSeparator = '/';

// The most the program reads of one file, far above any real one: a file
// beyond its bound is refused whole, never half-read, so memory stays bounded
// whatever stands at the path. A plan file or the rate table file holds a few
// hundred bytes to a few KB; a captured printer stream a few MB (a hard copy
// is about 40 KB).
inline constexpr std::size_t kTextFileBound = std::size_t{1} << 20;        // 1 MiB
inline constexpr std::size_t kPrinterStreamBound = std::size_t{64} << 20;  // 64 MiB

// The current working directory, or nothing when it cannot be read.
std::optional<std::string> current_directory();

// The directory of the running program's file, or nothing when the host cannot say.
std::optional<std::string> program_directory();

// The outcome of read_file: true when the file was read; otherwise why not,
// for a tool's message ("not a regular file", "larger than 1 MiB", or the
// system's reason).
struct [[nodiscard]] ReadResult {
  bool ok = false;
  std::string why;
  explicit operator bool() const { return ok; }
};

// Reads a whole file of at most bound bytes. Only a regular file (after
// following links) is read: a FIFO, a device or a directory is refused without
// waiting on it, as is a file larger than bound.
ReadResult read_file(const std::string& path, std::string& contents, std::size_t bound);

// A host's own way to read a whole regular file of at most bound bytes in fewer calls, which
// read_file tries first: true with the file's contents; false for anything else (a file that
// is missing, not regular, too large or unreadable), left to read_file's own reading, which
// then says why. None is set but where a build installs one (loan-schedule.js under node).
using WholeFileReader = bool (*)(const std::string& path, std::string& contents, std::size_t bound);
void set_whole_file_reader(WholeFileReader reader);

// Writes all n bytes to a blocking descriptor, again after an interruption;
// false when the descriptor takes no more.
[[nodiscard]] bool write_all(int fd, const void* data, std::size_t n);

bool file_exists(const std::string& path);
// Removes a file; false when it cannot, or lies outside the top directory (dir.h).
[[nodiscard]] bool remove_file(const std::string& path);

enum class [[nodiscard]] WriteResult{ok, open_failed, write_failed};

// A file being replaced, written in parts: open(), write() as often as
// needed, commit(). Where it can, the new contents go to a temporary file in
// the same directory that commit() renames over the old file, so a failure
// never destroys the old contents. The new file gets the old one's owner,
// group, mode, ACL and extended attributes; a new file is created as any
// ordinary create (mode 0666 through the umask or the directory's default
// ACL). Where a rename would lose something (the directory may not be
// written, the file has other hard links, its owner, group, ACL or
// attributes cannot be given to a new file) the file is written in place,
// with a copy of its old contents beside it ("NAME~", or "NAME.~N~" when that
// is taken) until the new contents are complete: a save killed half-way
// leaves that copy whole. A failed write in place puts the old contents back.
//
// open() refuses (open_failed) what is not to be replaced behind the user's
// back: an existing path that is not a regular file (a directory, a FIFO, a
// device), a read-only file (no write bit in its mode, for root too), a file
// the user may not write, a path outside the top directory (dir.h). A
// symbolic link is written through, a dangling one creates the file it names. The temporary file is named after the
// file and the process (".NAME.loan-PID"); one left by a process that no longer runs (killed during a save) is removed
// when the same file is next saved.
class FileReplacement {
 public:
  FileReplacement() = default;
  // Without a commit, the temporary file is removed and the old file stays.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // size_hint, when known, lets a file written in place reserve its room
  // first, so a full disk is found before the old contents are touched.
  WriteResult open(const std::string& path, std::size_t size_hint = 0);
  // False once any write has failed.
  bool write(const void* data, std::size_t n);
  // Makes the new contents the file's: write_failed when a write, the flush to
  // the disk, the close or the rename failed (then the old file stays, unless
  // it was being written in place).
  WriteResult commit();

 private:
  void abandon();
  // One look at the file and the open it leads to; nothing when the file was
  // replaced by another meanwhile and is to be looked at again.
  std::optional<WriteResult> open_once(const std::string& path, std::size_t size_hint);
  // Writes the copy of the old contents back over a file written in place;
  // false (and the copy is kept) when that failed.
  bool restore_backup();
  void drop_backup();

  int fd_ = -1;
  std::string target_;
  std::string temp_;  // empty when written in place
  bool in_place_ = false;
  bool failed_ = false;
  std::uint64_t written_ = 0;
  std::int64_t old_size_ = -1;  // in place: the size before, while nothing is written
  std::string backup_;          // in place: the copy of the old contents beside the file
};

// Writes contents to a new file named by pattern with its "%n" (in the file
// name) replaced by the first number whose name is free at that moment; the
// name is claimed only once the file is complete, and atomically, so that
// programs writing at once never take one name (the next number is tried).
// The name made is put in created. open_failed when the pattern has no "%n"
// in its file name or its directory takes no new file.
WriteResult create_numbered(const std::string& pattern, const std::string& contents, std::string& created);

// Opens a file to write (append: at its end, else from its start, cut), as
// fopen would create it, but without waiting: a FIFO nobody reads is refused
// (ENXIO) instead of blocking for good. The descriptor blocks for its writes.
// -1 (errno set) when it cannot be opened.
int open_for_writing(const std::string& path, bool append);

// Writes contents as a FileReplacement does. opened, when given, is called
// once the file has been opened, before anything is written (where the caller
// says that it is writing).
WriteResult replace_file(const std::string& path, const std::string& contents,
                         const std::function<void()>& opened = {});

}  // namespace platform
