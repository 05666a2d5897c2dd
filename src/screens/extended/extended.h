// SPDX-License-Identifier: GPL-2.0-or-later
// The extended mode's menu: prepayment, plan comparison, borrowable amount, variable rates, the tax credit and the
// cheapest plans.
#pragma once

namespace extended {

// "5: 拡張機能" of the main menu: the menu ［拡張］ until ".: END".
void aextend();

}  // namespace extended
