// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule's --help and the option list of its manual page, made from the option table.
#pragma once

#include <string>

namespace cli {

// The text of loan-schedule --help.
const std::string& help_text();

// The OPTIONS section of loan-schedule(1), from ".SH OPTIONS" to the next section.
std::string man_options();

}  // namespace cli
