// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule.js reads a plan or a table with node's own calls: a look at the path, an open,
// a look at what was opened, one read into the program's memory and the close. Through the C
// library they were eight calls a file into emscripten's file layer, each dearer than node's.
// Anything but a regular file within the bound, read whole, is left to platform::read_file's
// own reading, so every refusal and its message are as before.
#include <emscripten.h>

#include <cstddef>
#include <string>
#include <utility>

#include "platform/files.h"

namespace {

// The descriptor of a regular file at path, opened as read_file opens one (without waiting,
// never as a terminal), its size in *size; -1 for anything else. Only a file that looked
// regular before is opened, so a FIFO or a device is never touched here.
// clang-format off
EM_JS(int, node_open_regular, (const char* path, double* size), {
  const fs = Module.nodeFs || (Module.nodeFs = require('fs'));
  let fd = -1;
  try {
    const name = UTF8ToString(path);
    const before = fs.statSync(name, {throwIfNoEntry: false});
    if (before === undefined || !before.isFile()) return -1;
    const c = fs.constants;
    fd = fs.openSync(name, c.O_RDONLY | c.O_NONBLOCK | c.O_NOCTTY);
    const opened = fs.fstatSync(fd);
    if (opened.isFile()) {
      HEAPF64[size >> 3] = opened.size;
      return fd;
    }
  } catch (e) {
  }
  try {
    if (fd >= 0) fs.closeSync(fd);
  } catch (e) {
  }
  return -1;
});

// Reads up to want bytes of fd into buffer with one call and closes fd: the bytes read, or -1.
EM_JS(double, node_read_and_close, (int fd, char* buffer, double want), {
  const fs = Module.nodeFs;
  let n = -1;
  try {
    n = fs.readSync(fd, HEAPU8, buffer, want, null);
  } catch (e) {
    n = -1;
  }
  try {
    fs.closeSync(fd);
  } catch (e) {
    n = -1;
  }
  return n;
});
// clang-format on

bool read_whole(const std::string& path, std::string& contents, std::size_t bound) {
  double size = 0;
  const int fd = node_open_regular(path.c_str(), &size);
  if (fd < 0) return false;
  if (size > static_cast<double>(bound)) {
    node_read_and_close(fd, nullptr, 0);
    return false;
  }
  // One byte more than the file says, to see that it ends there; a file that grew is read the long way.
  const std::size_t want = static_cast<std::size_t>(size) + 1;
  std::string data(want, '\0');
  const double n = node_read_and_close(fd, data.data(), static_cast<double>(want));
  if (n < 0 || n >= static_cast<double>(want)) return false;
  data.resize(static_cast<std::size_t>(n));
  contents = std::move(data);
  return true;
}

// Before main, so before any file is read.
[[maybe_unused]] const bool kInstalled = (platform::set_whole_file_reader(read_whole), true);

}  // namespace
