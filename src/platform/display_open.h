// SPDX-License-Identifier: GPL-2.0-or-later
// Opening and closing the display: the backend chosen by the environment.
#pragma once
#include <optional>

#include "platform/result.h"

namespace platform {

// Opens the display: nothing on success, else why it could not be opened.
Outcome open_display();
// Closes the display and releases the backend.
void close_display();

}  // namespace platform
