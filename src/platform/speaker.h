// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker: a square-wave tone on and off.
#pragma once

namespace platform {

void sound(int hz);
void nosound();

}  // namespace platform
