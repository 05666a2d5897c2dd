// SPDX-License-Identifier: GPL-2.0-or-later
// The program's entry and its working cycle: title, rate table, main menu.
#include "screens/main_loop.h"

#include <cstring>
#include <filesystem>

#include "display/draw.h"
#include "display/text.h"
#include "display/view.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "plan/plan_format.h"
#include "plan/rate_table.h"
#include "platform/exit.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "screens/entry/lender_table.h"
#include "screens/entry/rate_stages.h"
#include "screens/extended/extended.h"
#include "screens/files/chooser.h"
#include "screens/files/plan_commands.h"
#include "screens/graph/graph.h"
#include "screens/hardcopy/hardcopy.h"
#include "screens/listing/listing.h"
#include "screens/ratetable/editor.h"
#include "ui/kept_screen.h"
#include "ui/menu.h"

namespace screens {

namespace {

const char* const kMainMenu[] = {
    "［メニュ］",    " ",         "1: デ－タ入力", "2: 一覧表出力", "3: グラフ",
    "4: 金利表更新", "R: 再開始", "H: ﾊｰﾄﾞｺﾋﾟｰ",   "E: 終了",
};
// The extended mode's main menu: the same with "5: 拡張機能" before "R: 再開始".
const char* const kMainMenuExtended[] = {
    "［メニュ］",    " ",           "1: デ－タ入力", "2: 一覧表出力", "3: グラフ",
    "4: 金利表更新", "5: 拡張機能", "R: 再開始",     "H: ﾊｰﾄﾞｺﾋﾟｰ",   "E: 終了",
};

// Extended mode: the window closed while the plan has changes asks first;
// after "." the program goes on where it was, its screen as it was.
void ask_before_closing() {
  if (!plan::plan_changed()) throw platform::ProgramExit{0};
  const ui::KeptScreen kept;
  if (files::save_before_leaving()) throw platform::ProgramExit{0};
}

const char* const kTitle = "（ ホ　ミ　ナ　　ケ　ト　ラ 　Ver2.0 94/5/21）";

}  // namespace

void reset_program() {
  plan::reset();
  plan::reset_rate_table();
  engine::reset();
  display::reset();
  ui::reset();
  hardcopy::reset();
  entry::reset();
  files::reset();
  listing::reset();
  graph::reset();
}

void reset_cycle() { plan::linit(); }

void read_switches(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "-8") == 0 || std::strcmp(a, "/8") == 0) plan::no_color = 8;
    if (std::strcmp(a, "-nm") == 0 || std::strcmp(a, "/nm") == 0) plan::prt_type = 512;
    if (std::strcmp(a, "-x") == 0 || std::strcmp(a, "/x") == 0) plan::extended = 1;
  }
}

void set_path() {
  // Any length of directory is held; only a directory that cannot be read fails.
  const auto cwd = platform::current_directory();
  if (!cwd) {
    ui::errmsg("ｶﾚﾝﾄ･ﾊﾟｽerr");
    plan::path = "*.*";
    return;
  }
  plan::path = plan::directory_pattern(*cwd);
}

void mdashi() {
  display::cls(3);
  display::locate(10, 8);
  display::dsptext(kTitle);
}

std::int16_t menusel() {
  platform::set_close_handler(plan::extended == 1 ? &ask_before_closing : nullptr);
  for (;;) {
    if (plan::extended == 1) {
      ui::menu_disp(10, kMainMenuExtended);
    } else {
      ui::menu_disp(9, kMainMenu);
    }
    switch (ui::inmenu()) {
      case '1':
        entry::adatain();
        break;
      case '2':
        listing::aprt();
        break;
      case '3':
        graph::agraph();
        break;
      case '4':
        ratetable::akinri();
        break;
      case '5':
        if (plan::extended == 1) extended::aextend();
        break;
      case 'H':
        hardcopy::hard_copy();
        break;
      case 'R':
        if (files::save_before_leaving()) return -1;
        break;
      case 'E':
        if (files::save_before_leaving()) return 1;
        break;
      default:
        break;
    }
  }
}

void run_cycles_with_plan(const std::string& start_plan) {
  bool first = true;
  for (;;) {
    reset_cycle();
    mdashi();
    ratetable::dskin();
    // A plan named on the command line is loaded once, after the rate table, as "L" would.
    if (first && !start_plan.empty()) files::load_plan(start_plan, std::filesystem::path(start_plan).stem().string());
    first = false;
    if (menusel() != -1) return;
  }
}

void run_cycles() { run_cycles_with_plan({}); }

int main(int argc, char** argv, const std::string& start_plan) {
  read_switches(argc, argv);
  display::ginit();
  display::screen();
  display::cls(2);
  set_path();
  run_cycles_with_plan(start_plan);
  display::cls(3);
  display::gterm();
  return 0;
}

}  // namespace screens
