// Files and directories of the host, as the program needs them.
#pragma once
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
// path, so a failed write never destroys the old file.
WriteResult replace_file(const std::string& path, const std::string& contents);

}  // namespace platform
