// SPDX-License-Identifier: GPL-2.0-or-later
// The file chooser: the list of plan files and directories of path, its paged menu, directory moves.
#include "screens/files/chooser.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "plan/plan.h"
#include "platform/dir.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "ui/field.h"
#include "ui/menu.h"

namespace files {

ChooserState chooser_state;

namespace {

constexpr char kSep = platform::kPathSeparator;
constexpr std::uint8_t kSearchMask = 0x16;  // hidden, system and directories besides files
constexpr std::size_t kNameBuffer = 22;     // "K: Keyin": longer names are refused at the editor
// A directory typed at "D: ﾄﾞﾗｲﾌﾞ" on a host without drive letters; as long as a DOS path.
constexpr std::size_t kDriveBuffer = 65;

// The first character of s, whole even when it takes several UTF-8 bytes.
std::string first_character(const std::string& s) {
  if (s.empty()) return " ";
  std::size_t n = 1;
  while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return s.substr(0, n);
}

// A host name too long for the menu column (13 columns from x 536 to the
// screen's edge) is shown cut and marked with "~", a directory keeping its
// separator, instead of running off the screen; choosing it gives the whole name.
std::string shown_name(const std::string& prefix, const std::string& name) {
  constexpr int kMenuColumns = 13;
  const int room = kMenuColumns - platform::display_columns(prefix);
  if (platform::display_columns(name) <= room) return name;
  const bool directory = name.back() == kSep;
  const std::string tail = directory ? std::string("~") + kSep : std::string("~");
  const std::string stem = directory ? name.substr(0, name.size() - 1) : name;
  return platform::cut_columns(stem, room - platform::display_columns(tail)) + tail;
}

// Replaces the list by the plan files and directories among entries.
std::int16_t fill_list(const std::vector<platform::DirEntry>& entries) {
  filemenu.clear();
  flnum = 0;
  try {
    for (const platform::DirEntry& e : entries) {
      std::string name = e.name;
      if (name.find(".LON") != std::string::npos) {
        name.erase(name.find('.'));
        // A host name starting with "." would list as nothing and could not be loaded.
        if (name.empty()) continue;
      } else if (e.attr == platform::kAttrDirectory && name != ".") {
        name += kSep;
      } else {
        continue;
      }
      // flnum is 16-bit; a directory beyond that many names lists its first 65535.
      if (flnum == UINT16_MAX) break;
      filemenu.push_back(std::move(name));
      ++flnum;
    }
  } catch (const std::bad_alloc&) {
    ui::errmsg("Hmalloc error");
    return -1;
  }
  return 0;
}

#ifdef _WIN32
constexpr bool kHostHasDrives = true;
#else
constexpr bool kHostHasDrives = false;
#endif

// The menu rows of a page; returns their count.
std::uint8_t compose_page(std::int16_t mode, int page, int pages) {
  int n = 0;
  filmenu[n++] = "［ファイル］";
  filmenu[n++] = mode == 0 ? "  読込 " : "  削除 ";
  const int first = (page - 1) * kPerPage + 1;
  const int last = std::min(page * kPerPage, static_cast<int>(flnum));
  for (int e = first; e <= last; ++e) {
    const std::string prefix = std::to_string(e - first + 1) + ": ";
    filmenu[n++] = prefix + shown_name(prefix, filemenu[static_cast<std::size_t>(e - 1)]);
  }
  // The extended mode leaves out the drive entry where the host has no drives.
  if (plan::extended != 1 || kHostHasDrives) filmenu[n++] = "D: ﾄﾞﾗｲﾌﾞ(" + first_character(plan::path) + ":)";
  if (page < pages) filmenu[n++] = "N: Next";
  if (page > 1) filmenu[n++] = "B: Before";
  filmenu[n++] = "K: Keyin";
  filmenu[n++] = ".: END";
  for (int r = 0; r < kMenuRows; ++r) filmenuP[r] = r < n ? filmenu[r].c_str() : nullptr;
  return static_cast<std::uint8_t>(n);
}

// Moves path to pattern and lists it. A directory that cannot be read shows
// "File not exist" and leaves path and the list as they were (false).
bool move_to(const std::string& pattern, std::int16_t& built) {
  const auto entries = platform::find_entries(pattern, kSearchMask);
  if (!entries) {
    ui::errmsg("File not exist");
    return false;
  }
  plan::path = pattern;
  built = fill_list(*entries);
  return true;
}

}  // namespace

std::int16_t file_menu_get() {
  // A directory the search finds nothing in gives an empty list, not an error.
  const auto entries = platform::find_entries(plan::path, kSearchMask);
  if (!entries) {
    filemenu.clear();
    flnum = 0;
    return 0;
  }
  return fill_list(*entries);
}

std::string path_directory(const std::string& pattern) {
  // The pattern stands at the end; a host directory may itself contain "*.*".
  if (pattern.size() >= 3 && pattern.compare(pattern.size() - 3, 3, "*.*") == 0)
    return pattern.substr(0, pattern.size() - 3);
  const auto at = pattern.find("*.*");
  return at == std::string::npos ? pattern : pattern.substr(0, at);
}

std::string path_after_move(const std::string& pattern, const std::string& d) {
  std::string dir = path_directory(pattern);
  if (d == std::string("..") + kSep) {
    std::string up = dir;
    const auto last = up.find_last_of(kSep);
    if (last != std::string::npos) {
      up.erase(last);
      const auto prev = up.find_last_of(kSep);
      if (prev != std::string::npos) {
        up.erase(prev + 1);
        dir = up;
      }  // no separator left (the root): path stays as it was
    }
  } else {
    dir += d;
  }
  return dir + "*.*";
}

void get_file_name(std::string& destination, std::int16_t mode) {
  if (file_menu_get() != 0) {
    destination.clear();
    return;
  }
  ui::mnclr();
  for (;;) {  // a new listing
    const int pages = (flnum + kPerPage - 1) / kPerPage;
    int page = 1;
    bool relist = false;
    while (!relist) {
      ui::menu_disp(compose_page(mode, page, pages), filmenuP);
      bool redraw = false;
      while (!redraw && !relist) {
        const std::uint8_t key = ui::inmenu();
        switch (key) {
          case '.':
            destination.clear();
            return;
          case 'N':
            if (page < pages) {
              ++page;
              redraw = true;
            }
            break;
          case 'B':
            if (page > 1) {
              --page;
              redraw = true;
            }
            break;
          case 'K': {
            std::string line;
            ui::input_char("ﾌｧｲﾙ名=", line, kNameBuffer);
            destination = line;
            return;
          }
          case 'D': {
            // No drive letters here: the line names a directory to go to.
            std::string line;
            ui::input_char("ﾄﾞﾗｲﾌﾞ=", line, kDriveBuffer);
            if (line.empty()) break;
            const auto dir = platform::resolve_directory(path_directory(plan::path), line);
            if (!dir) {
              ui::errmsg("File not exist");
              break;
            }
            std::int16_t built = 0;
            if (!move_to(plan::directory_pattern(*dir), built)) break;
            if (built != 0) {
              destination = "  ";
              return;
            }
            relist = true;
            break;
          }
          default:
            if (key >= '1' && key <= '9') {
              const int index = (page - 1) * kPerPage + (key - '0');
              if (index > flnum) break;
              const std::string name = filemenu[static_cast<std::size_t>(index - 1)];
              if (name.find(kSep) == std::string::npos) {
                destination = name;
                return;
              }
              std::int16_t built = 0;
              if (!move_to(path_after_move(plan::path, name), built)) break;
              if (built != 0) {
                destination = "  ";
                return;
              }
              relist = true;
            }
            break;
        }
      }
    }
  }
}

void reset() { chooser_state = ChooserState{}; }

}  // namespace files
