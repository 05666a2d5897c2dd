// SPDX-License-Identifier: GPL-2.0-or-later
// The headless backend: script-fed keys, virtual time, recorded sounds and delays, shots.
#include "platform/headless_backend.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/exit.h"
#include "platform/files.h"
#include "platform/headless_script.h"
#include "platform/keyboard.h"
#include "platform/shot.h"

namespace platform::headless {

namespace {

// The run's log (LOAN_LOG): appended line by line, so that what a person saw only
// for a moment is on record even when the run is cut short.
class RunLog {
 public:
  ~RunLog() { close(); }
  bool open(const std::string& path) {
    close();
    path_ = path;
    // Mended: opened without waiting, so a FIFO nobody reads is an unwritable log, not a hang.
    const int fd = open_for_writing(path, true);
    if (fd < 0) return false;
    file_ = ::fdopen(fd, "ab");
    if (file_ == nullptr) ::close(fd);
    return file_ != nullptr;
  }
  void close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
  }
  void line(const std::string& text) {
    if (file_ == nullptr) return;
    const bool written = std::fputs(text.c_str(), file_) >= 0 && std::fputc('\n', file_) != EOF;
    if (std::fflush(file_) != 0 || !written) {
      // A run whose log is lost (a full disk) has failed, as one whose shots cannot be written.
      close();
      std::fprintf(stderr, "ERROR : cannot write the log %s\n", path_.c_str());
      throw ProgramExit{1};
    }
  }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

struct State {
  std::vector<ScriptItem> script;
  std::size_t next = 0;
  std::string shots_dir;
  bool end_at_script_end = false;
  std::int64_t now = 0;
  std::vector<SoundEvent> sounds;
  std::vector<DelayRecord> waits;
  std::vector<ShotRecord> taken;
  int tone_hz = 0;  // the tone sounding now (0: none) and when it began
  std::int64_t tone_start = 0;
};

State state;
RunLog run_log;

// The tone sounding so far goes into the log with its length.
void end_tone() {
  if (state.tone_hz != 0) {
    run_log.line("tone " + std::to_string(state.tone_hz) + " " + std::to_string(state.now - state.tone_start));
  }
  state.tone_hz = 0;
}

void take_shot(const std::string& name) {
  state.taken.push_back(ShotRecord{name, surface()});
  if (state.shots_dir.empty()) return;
  if (const auto failure = write_shot(state.shots_dir, name, surface())) {
    // A run whose pictures cannot be written has failed; it must not pass for a good one.
    std::fprintf(stderr, "ERROR : %s\n", failure->reason.c_str());
    throw ProgramExit{1};
  }
}

class HeadlessBackend final : public Backend {
 public:
  void pump(int wait_ms) override {
    if (keys_queued() > 0) return;
    while (state.next < state.script.size()) {
      const ScriptItem& item = state.script[state.next++];
      if (item.close) {
        window_closed();
        return;
      }
      if (item.click) {
        push_click(*item.click);
        return;
      }
      if (item.shot.empty()) {
        push_key(item.key);
        return;
      }
      take_shot(item.shot);
    }
    if (state.end_at_script_end || wait_ms == kWaitForKey) {
      take_shot("final");
      throw ProgramExit{3};
    }
  }

  void delay(int ms) override {
    state.waits.push_back(DelayRecord{state.now, ms});
    // A wait while a tone sounds is the tone's length; a wait of 0 only keeps the screen drawn.
    if (ms > 0 && state.tone_hz == 0) run_log.line("pause " + std::to_string(ms));
    state.now += ms;
  }

  void sound(int hz) override {
    state.sounds.push_back(SoundEvent{state.now, hz});
    end_tone();
    state.tone_hz = hz;
    state.tone_start = state.now;
  }

  void nosound() override {
    state.sounds.push_back(SoundEvent{state.now, 0});
    end_tone();
  }

  void message(int colour, std::string_view text) override {
    run_log.line("msg " + std::to_string(colour) + " " + std::string(text));
  }
};

}  // namespace

Outcome start(const Options& options) {
  Script parsed = parse_script(options.keys);
  if (!parsed.error.empty()) return Failure{parsed.error};
  reset();
  state.script = std::move(parsed.items);
  state.shots_dir = options.shots_dir;
  state.end_at_script_end = options.end_at_script_end;
  set_backend(std::make_unique<HeadlessBackend>());
  return std::nullopt;
}

Outcome open_log(const std::string& path) {
  if (!run_log.open(path)) return Failure{"cannot write the log " + path};
  return std::nullopt;
}

std::unique_ptr<Backend> make_idle_backend() { return std::make_unique<HeadlessBackend>(); }

void reset() {
  state = State{};
  run_log.close();
}

const std::vector<SoundEvent>& sound_events() { return state.sounds; }
const std::vector<DelayRecord>& delays() { return state.waits; }
const std::vector<ShotRecord>& shots() { return state.taken; }
std::int64_t now_ms() { return state.now; }
std::size_t script_left() { return state.script.size() - state.next; }

}  // namespace platform::headless
