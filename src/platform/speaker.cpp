// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker: tone on and off through the current backend.
#include "platform/speaker.h"

#include "platform/backend.h"

namespace platform {

void sound(int hz) { backend().sound(hz); }

void nosound() { backend().nosound(); }

}  // namespace platform
