// SPDX-License-Identifier: GPL-2.0-or-later
// The file chooser: the list of plan files and directories of path, its paged menu, directory moves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace files {

inline constexpr int kMenuRows = 16;  // title, mode line, 9 names, 5 commands
inline constexpr int kPerPage = 9;

// The chooser's state, in one struct: reset() assigns it afresh; the names
// below it are references into it.
struct ChooserState {
  // The list of names for plan::path, rebuilt by file_menu_get: plan files cut
  // at their first "." (PLAN1.LON is PLAN1), directories with the separator
  // appended (the parent is ".." followed by it).
  std::vector<std::string> filemenu;
  std::uint16_t flnum = 0;  // number of names in the list
  // The menu rows of the page shown last, and the pointers handed to menu_disp.
  std::string filmenu[kMenuRows];
  const char* filmenuP[kMenuRows] = {};
};

extern ChooserState chooser_state;

inline std::vector<std::string>& filemenu = chooser_state.filemenu;
inline std::uint16_t& flnum = chooser_state.flnum;
inline std::string (&filmenu)[kMenuRows] = chooser_state.filmenu;
inline const char* (&filmenuP)[kMenuRows] = chooser_state.filmenuP;

// Frees the old list and builds the list for plan::path: 0 when done, -1 out
// of memory ("Hmalloc error" shown; the list keeps the names added so far).
std::int16_t file_menu_get();

// Runs the chooser: mode 0 load, other delete. Leaves the chosen or typed name
// (without extension) in destination, or an empty string when the user left.
void get_file_name(std::string& destination, std::int16_t mode);

// The directory part of path, up to its "*.*" pattern.
std::string path_directory(const std::string& pattern);
// path after choosing the directory entry d (a name ending in the separator).
std::string path_after_move(const std::string& pattern, const std::string& d);

// Empties the list and the menu rows (program start).
void reset();

}  // namespace files
