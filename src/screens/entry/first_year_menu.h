// SPDX-License-Identifier: GPL-2.0-or-later
// The first-year payment of a graduated loan, chosen from the menu "初年度返済額".
#pragma once

namespace entry {

// For slot plan::ni: offers the interest-only and the level payment, or any
// amount between them, and sets engine::s0, plan::dinc and plan::cancel (1 on
// ".: END", which leaves s0 and dinc unchanged).
void grin();

}  // namespace entry
