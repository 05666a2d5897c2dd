// The speaker: a square-wave tone on and off.
#pragma once

namespace platform {

void sound(int hz);
void nosound();

}  // namespace platform
