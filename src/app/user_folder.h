// The folder a start from the desktop works in: the user's own, with the default rate table on first use.
#pragma once
#include <filesystem>
#include <string>

namespace app {

// $XDG_DATA_HOME/loan, or ~/.local/share/loan when XDG_DATA_HOME is unset or
// not absolute (as the XDG base directories have it); empty without a home.
std::filesystem::path user_folder();

// Creates the user folder (and missing parents, private to the user) and makes
// it the current directory; writes the default rate table there when it has
// none. Returns "" or what went wrong: a folder that cannot be made or entered
// leaves the current directory as it was.
std::string enter_user_folder();

}  // namespace app
