// SPDX-License-Identifier: GPL-2.0-or-later
// Time: every wait of the program goes through the current backend.
#include "platform/clock.h"

#include "platform/backend.h"

namespace platform {

void delay_ms(int ms) { backend().delay(ms < 0 ? 0 : ms); }

}  // namespace platform
