// SPDX-License-Identifier: GPL-2.0-or-later
// Time: the only place the program waits. Virtual in the headless backend.
#pragma once

namespace platform {

// Waits ms milliseconds; the window stays responsive and typed keys stay queued.
void delay_ms(int ms);

}  // namespace platform
