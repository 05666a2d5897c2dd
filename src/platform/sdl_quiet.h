// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the libraries under SDL from printing on the terminal.
#pragma once

namespace platform::sdl {

// Silences the error printers of the sound and display libraries SDL probes
// (alsa-lib, libwayland-client) when they are present; idempotent. The
// program's own "ERROR : ..." lines are not affected.
void quiet_library_messages();

}  // namespace platform::sdl
