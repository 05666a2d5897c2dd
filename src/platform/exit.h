// Ending the program from deep inside a wait: the backend throws, main() catches.
#pragma once

namespace platform {

// Thrown by a backend when the program must end now: the window was closed
// (status 0) or the headless key script is exhausted (status 3).
struct ProgramExit {
  int status;
};

}  // namespace platform
