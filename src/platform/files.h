// Files and directories of the host, as the program needs them.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace platform {

// The host's path separator; it stands where the original wrote "\".
inline constexpr char kPathSeparator = '/';

// The current working directory, or nothing when it cannot be read.
std::optional<std::string> current_directory();

// Reads a whole file; false when it cannot be opened or read.
bool read_file(const std::string& path, std::string& contents);

bool file_exists(const std::string& path);
bool remove_file(const std::string& path);

enum class WriteResult { ok, open_failed, write_failed };

// Writes contents to a temporary file in the same directory and renames it over
// path, so a failed write never destroys the old file. An existing path that
// is not a plain file the user may write (a directory, a device, a file
// without write permission) is left alone: open_failed. A symbolic link is
// written through.
// opened, when given, is called once the new file has been created, before
// anything is written (where the caller says that it is writing).
WriteResult replace_file(const std::string& path, const std::string& contents,
                         const std::function<void()>& opened = {});

}  // namespace platform
