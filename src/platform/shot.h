// SPDX-License-Identifier: GPL-2.0-or-later
// Shots: the screen written as a PNG picture and as the text read back from its pixels.
#pragma once
#include <optional>
#include <string>

#include "platform/result.h"
#include "platform/surface.h"

namespace platform {

// Writes the screen as a 640 x 480 PNG, 4-bit indexed with the screen's 16
// colours (palette applied) as its palette. Nothing, or why not.
Outcome write_png(const std::string& path, const Surface& screen);

// Writes DIR/NAME.png and DIR/NAME.txt (25 lines of 80 cells, UTF-8), creating
// DIR when it is missing. Nothing, or why not.
Outcome write_shot(const std::string& dir, const std::string& name, const Surface& screen);

}  // namespace platform
