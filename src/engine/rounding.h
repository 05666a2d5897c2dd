// SPDX-License-Identifier: GPL-2.0-or-later
// How a computed amount becomes whole yen: the planner's truncation, or rounding half up.
#pragma once

namespace engine {

// truncate is the planner's own arithmetic (toward zero, as int45); nearest
// rounds half up, as many published simulators do.
enum class Rounding { truncate, nearest };

// x to whole yen by the rounding given. The amount is taken as the double the
// planner's arithmetic holds before it is made whole.
double to_yen(long double x, Rounding rounding = Rounding::truncate);

}  // namespace engine
