// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule.js writes its standard output in blocks of 64 KiB where it is not a terminal,
// and its standard error a line at a time: each write is a call out to node, and the C library,
// which takes the standard streams for terminals here, wrote every plan's lines at once and
// every message piece by piece (std::cerr flushes each piece: a refused plan's message was six
// writes).
#include <emscripten.h>

#include <cstdio>
#include <iostream>

namespace {

char stdout_buffer[1 << 16];
char stderr_buffer[1 << 12];

int buffered() {
  // Node knows what standard output is.
  if (EM_ASM_INT({ return require('tty').isatty(1) ? 1 : 0; }) == 0) {
    std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
  }
  std::setvbuf(stderr, stderr_buffer, _IOLBF, sizeof stderr_buffer);
  std::cerr.unsetf(std::ios_base::unitbuf);  // each line is written whole at its end
  return 0;
}
// Before main, so before any output.
[[maybe_unused]] const int kBuffered = buffered();

}  // namespace
