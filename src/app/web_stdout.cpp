// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule.js writes its standard output in blocks of 64 KiB where it is not a terminal, as
// the native tool writes a pipe or a file in blocks: each write is a call out to node, and the C
// library, which takes the standard streams for terminals here, wrote every plan's lines at once.
#include <emscripten.h>

#include <cstdio>

namespace {

char stdout_buffer[1 << 16];

int buffered() {
  // Node knows what standard output is.
  if (EM_ASM_INT({ return require('tty').isatty(1) ? 1 : 0; }) != 0) return 0;
  return std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
}
// Before main, so before any output.
[[maybe_unused]] const int kBuffered = buffered();

}  // namespace
