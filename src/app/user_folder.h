// SPDX-License-Identifier: GPL-2.0-or-later
// The folder a start from the desktop works in: the user's own, with the default rate table on first use.
#pragma once
#include <filesystem>
#include <optional>

#include "platform/result.h"

namespace app {

// $XDG_DATA_HOME/loan, or ~/.local/share/loan when XDG_DATA_HOME is unset or
// not absolute (as the XDG base directories have it); empty without a home.
std::filesystem::path user_folder();

// Creates the user folder (and missing parents, private to the user) and makes
// it the current directory; writes the default rate table there when it has
// none. Nothing, or what went wrong: a folder that cannot be made or entered
// leaves the current directory as it was.
platform::Outcome enter_user_folder();

}  // namespace app
