// SPDX-License-Identifier: GPL-2.0-or-later
// Ending the program from deep inside a wait: the backend throws, main() catches.
#pragma once

namespace platform {

// Thrown by a backend when the program must end now: the window was closed
// (status 0), the headless key script is exhausted (status 3), or a headless
// shot could not be written (status 1, after saying why on standard error).
struct ProgramExit {
  int status;
};

}  // namespace platform
