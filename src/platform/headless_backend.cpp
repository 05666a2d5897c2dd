// The headless backend: script-fed keys, virtual time, recorded sounds and delays, shots.
#include "platform/headless_backend.h"

#include <cstdio>

#include "platform/exit.h"
#include "platform/headless_script.h"
#include "platform/keyboard.h"
#include "platform/shot.h"

namespace platform::headless {

namespace {

struct State {
  std::vector<ScriptItem> script;
  std::size_t next = 0;
  std::string shots_dir;
  bool end_at_script_end = false;
  std::int64_t now = 0;
  std::vector<SoundEvent> sounds;
  std::vector<DelayRecord> waits;
  std::vector<ShotRecord> taken;
};

State state;

void take_shot(const std::string& name) {
  state.taken.push_back(ShotRecord{name, surface()});
  if (state.shots_dir.empty()) return;
  const std::string error = write_shot(state.shots_dir, name, surface());
  if (!error.empty()) {
    // A run whose pictures cannot be written has failed; it must not pass for a good one.
    std::fprintf(stderr, "ERROR : %s\n", error.c_str());
    throw ProgramExit{1};
  }
}

class HeadlessBackend final : public Backend {
 public:
  void pump(int wait_ms) override {
    if (keys_queued() > 0) return;
    while (state.next < state.script.size()) {
      const ScriptItem& item = state.script[state.next++];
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
    state.now += ms;
  }

  void sound(int hz) override { state.sounds.push_back(SoundEvent{state.now, hz}); }

  void nosound() override { state.sounds.push_back(SoundEvent{state.now, 0}); }
};

}  // namespace

std::string start(const Options& options) {
  Script parsed = parse_script(options.keys);
  if (!parsed.error.empty()) return parsed.error;
  reset();
  state.script = std::move(parsed.items);
  state.shots_dir = options.shots_dir;
  state.end_at_script_end = options.end_at_script_end;
  set_backend(std::make_unique<HeadlessBackend>());
  return "";
}

std::unique_ptr<Backend> make_idle_backend() { return std::make_unique<HeadlessBackend>(); }

void reset() { state = State{}; }

const std::vector<SoundEvent>& sound_events() { return state.sounds; }
const std::vector<DelayRecord>& delays() { return state.waits; }
const std::vector<ShotRecord>& shots() { return state.taken; }
std::int64_t now_ms() { return state.now; }
std::size_t script_left() { return state.script.size() - state.next; }

}  // namespace platform::headless
