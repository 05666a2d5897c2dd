// SPDX-License-Identifier: GPL-2.0-or-later
// The program's entry and its working cycle: title, rate table, main menu.
#pragma once
#include <cstdint>
#include <string>

namespace screens {

// Runs the program until "E: 終了"; returns the exit status. start_plan, when
// not empty, is a plan file loaded in the first cycle, as "L" loads one.
int main(int argc, char** argv, const std::string& start_plan = {});

// Reads the switches -8 /8, -nm /nm and -x /x; anything else is ignored.
void read_switches(int argc, char** argv);
// Records the current directory with its pattern in path.
void set_path();

// Every module's state above the platform as at program start: the plan with
// its switches and path, the rate table, the schedules, the view, the menus and
// each screen's own. (The platform's state, with the backend, is its owner's.)
void reset_program();
// What each working cycle starts afresh, at the start and after "R: 再開始": the
// plan and its working settings. The rest carries over from the cycle before
// (the menu cursor, the path, the switches, the rate table as last read).
void reset_cycle();

// Working cycles (reset_cycle, title, rate table, main menu) until "E: 終了".
void run_cycles();
// The same, the first cycle loading start_plan (when not empty) after the rate table.
void run_cycles_with_plan(const std::string& start_plan);

void mdashi();
// The main menu: -1 for "R: 再開始", 1 for "E: 終了".
std::int16_t menusel();

}  // namespace screens
