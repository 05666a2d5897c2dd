// SPDX-License-Identifier: GPL-2.0-or-later
// The borrowable-amount screen of the extended mode: income, burden limit, rate, term and other loans give the largest
// loan.
#pragma once
#include <optional>

#include "engine/borrowable.h"

namespace borrow {

// "3: 借入可能額": asks, shows, and offers its menu until END.
void aborrow();

// Asks on the guide line: income (万), burden ratio (%; Enter alone: the
// 30 %/35 % rule), screening rate (%), years, other loans' yearly repayment
// (万; Enter alone: none); nothing after ".".
std::optional<engine::BorrowableQuery> ask_query();

// Draws the answer of a query in the work area.
void show(const engine::BorrowableQuery& q);

}  // namespace borrow
