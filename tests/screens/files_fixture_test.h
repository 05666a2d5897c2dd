// SPDX-License-Identifier: GPL-2.0-or-later
// Shared set-up of the plan-file and rate-table scenario tests: program state reset, shots, plan files in a temporary
// directory.
#pragma once
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "display/view.h"
#include "engine/amount.h"
#include "engine/schedule.h"
#include "plan/plan.h"
#include "plan/rate_table.h"
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/headless_backend.h"
#include "platform/headless_script.h"
#include "platform/keyboard.h"
#include "platform/screen_text.h"
#include "screens/entry/rate_stages.h"
#include "screens/files/chooser.h"
#include "screens/main_loop.h"
#include "support/harness.h"
#include "ui/menu.h"

namespace files_test {

// Everything the file commands and the rate-table screen touch, as at program start.
inline void reset_all() {
  support::reset_platform();
  screens::reset_program();
}

// The screen of a shot taken with {Shot NAME}; an empty screen when there is none.
inline const platform::Surface& shot(const std::string& name) {
  for (const auto& s : platform::headless::shots())
    if (s.name == name) return s.screen;
  static const platform::Surface blank{};
  return blank;
}

// Cells col.. of one row of a shot (or of the screen now), trailing spaces cut.
inline std::string cells(int col, int row, int cols, const platform::Surface& s = platform::surface()) {
  std::string text = platform::screen_cells(col, row, cols, 1, s);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The rows of the menu column (from column 67) of a screen, trailing spaces cut.
inline std::vector<std::string> menu_rows(const platform::Surface& s, int rows = 25) {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) out.push_back(cells(67, r, 13, s));
  return out;
}

// The lower and upper guide rows, spaces around cut. A message too long for
// the menu column starts further left, so the rows are read from column 64.
inline std::string guide_row(int row, const platform::Surface& s) {
  std::string text = cells(64, row, 16, s);
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}
inline std::string guide_lower(const platform::Surface& s = platform::surface()) { return guide_row(24, s); }
inline std::string guide_upper(const platform::Surface& s = platform::surface()) { return guide_row(23, s); }

// Beeps of the bell (2000 Hz tones) heard so far.
inline int beeps() {
  int n = 0;
  for (const auto& t : support::tones())
    if (t.hz == 2000) ++n;
  return n;
}

// A backend that has the whole key script typed ahead and keeps a copy of the
// screen at every wait of a second (that of an error message), so that a
// message erased right after its wait can still be read.
class WaitRecorder : public platform::Backend {
 public:
  std::vector<platform::Surface> at_wait;
  int tones = 0;
  void pump(int) override {
    if (platform::keys_queued() == 0) throw platform::ProgramExit{3};
  }
  void delay(int ms) override {
    if (ms >= 1000) at_wait.push_back(platform::surface());
  }
  void sound(int hz) override {
    if (hz == 2000) ++tones;
  }
  void nosound() override {}
};

struct Recorded {
  std::optional<int> status;          // 3 when the keys ran out, nothing when fn returned
  std::vector<std::string> messages;  // the lower guide row at each one-second wait
  std::vector<std::string> uppers;    // the upper guide row then
  int beeps = 0;
};

// Runs fn with the keys of a script (headless script syntax; shots are ignored).
inline Recorded run_recorded(const std::function<void()>& fn, std::string_view keys) {
  platform::clear_keys();
  auto recorder = std::make_unique<WaitRecorder>();
  WaitRecorder* rec = recorder.get();
  platform::set_backend(std::move(recorder));
  for (const auto& item : platform::headless::parse_script(keys).items)
    if (item.shot.empty()) platform::push_key(item.key);
  Recorded out;
  try {
    fn();
  } catch (const platform::ProgramExit& e) {
    out.status = e.status;
  }
  for (const auto& s : rec->at_wait) {
    out.messages.push_back(guide_lower(s));
    out.uppers.push_back(guide_upper(s));
  }
  out.beeps = rec->tones;
  platform::clear_keys();
  platform::reset_backend();
  return out;
}

// While it lives, no file may grow beyond a size (a full disk, for root too).
using support::FileSizeLimit;

// Names in a directory other than those given (temporary files left behind).
inline std::vector<std::string> other_names(const std::filesystem::path& dir, const std::vector<std::string>& known) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    bool is_known = false;
    for (const auto& k : known) is_known = is_known || n == k;
    if (!is_known) out.push_back(n);
  }
  return out;
}

// A temporary directory that is also the directory of plan::path (and, while
// the object lives, the current directory, for the rate table file).
class PlanDir {
 public:
  PlanDir() { plan::path = plan::directory_pattern(dir_.path().string()); }
  PlanDir(const PlanDir&) = delete;
  PlanDir& operator=(const PlanDir&) = delete;

  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_.path() / name; }
  void write(const std::string& name, const std::string& bytes) const { support::write_bytes(dir_ / name, bytes); }
  std::string read(const std::string& name) const { return support::read_bytes(dir_ / name); }
  void mkdir(const std::string& name) const { std::filesystem::create_directories(dir_ / name); }

 private:
  support::TempDir dir_;
  support::CurrentDirectory in_dir_{dir_.path()};
};

// The plan fields of one slot, to compare plans field by field.
struct Slot {
  std::int16_t iexist, nam;
  double rentl, rentm, rentb;
  std::int16_t kterm, mthod1, mthod2;
  std::int16_t ktrm[3];
  double ritu[3];
  friend bool operator==(const Slot&, const Slot&) = default;
};

inline Slot slot(int i) {
  return {plan::iexist[i],
          plan::nam[i],
          plan::rentl[i],
          plan::rentm[i],
          plan::rentb[i],
          plan::kterm[i],
          plan::mthod1[i],
          plan::mthod2[i],
          {plan::ktrm[0][i], plan::ktrm[1][i], plan::ktrm[2][i]},
          {plan::ritu[0][i], plan::ritu[1][i], plan::ritu[2][i]}};
}

inline void put_slot(int i, const Slot& s) {
  plan::iexist[i] = s.iexist;
  plan::nam[i] = s.nam;
  plan::rentl[i] = s.rentl;
  plan::rentm[i] = s.rentm;
  plan::rentb[i] = s.rentb;
  plan::kterm[i] = s.kterm;
  plan::mthod1[i] = s.mthod1;
  plan::mthod2[i] = s.mthod2;
  for (int k = 0; k < 3; ++k) {
    plan::ktrm[k][i] = s.ktrm[k];
    plan::ritu[k][i] = s.ritu[k];
  }
}

inline std::ostream& operator<<(std::ostream& os, const Slot& s) {
  os << "{" << s.iexist << " " << s.nam << " " << s.rentl << " " << s.rentm << " " << s.rentb << " " << s.kterm << " "
     << s.mthod1 << " " << s.mthod2 << " [" << s.ktrm[0] << " " << s.ktrm[1] << " " << s.ktrm[2] << "] [" << s.ritu[0]
     << " " << s.ritu[1] << " " << s.ritu[2] << "]}";
  return os;
}

}  // namespace files_test
