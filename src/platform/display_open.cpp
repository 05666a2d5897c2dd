// SPDX-License-Identifier: GPL-2.0-or-later
// Choosing and opening the backend from the environment (LOAN_VIDEO, LOAN_KEYS, LOAN_SHOTS, LOAN_LOG).
#include "platform/display_open.h"

#include <cstdlib>
#include <string_view>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/headless_backend.h"

namespace platform {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

// The headless backend with the key script of LOAN_KEYS (none: the run ends at
// its first wait for a key), the shots written into LOAN_SHOTS and the log
// appended to LOAN_LOG.
Outcome open_headless() {
  headless::Options options;
  const std::string keys_file = env("LOAN_KEYS");
  if (!keys_file.empty()) {
    if (const ReadResult r = read_file(keys_file, options.keys, kTextFileBound); !r) {
      return Failure{"cannot read the key script " + keys_file};
    }
  }
  const std::string shots = env("LOAN_SHOTS");
  options.shots_dir = shots.empty() ? std::string(".") : shots;
  options.end_at_script_end = true;
  if (auto failure = headless::start(options)) return failure;
  const std::string log = env("LOAN_LOG");
  if (log.empty()) return std::nullopt;
  return headless::open_log(log);
}

// Mended: the one way to run without a window is named where it is needed.
constexpr const char* kHeadlessHint = "\n        LOAN_VIDEO=headless runs the program without a window (see loan(1))";

}  // namespace

Outcome open_display() {
  const std::string video = env("LOAN_VIDEO");
  if (video == "headless") return open_headless();
  if (!video.empty() && video != "sdl") return Failure{"unknown LOAN_VIDEO \"" + video + "\" (sdl or headless)"};
  const BackendFactory make = sdl_factory();
  if (make == nullptr)
    return Failure{std::string("no display (this program was built without the SDL backend)") + kHeadlessHint};
  Result<std::unique_ptr<Backend>> b = make();
  if (!b) {
    if (b.reason().empty() || b.reason() == "no display") return Failure{std::string("no display") + kHeadlessHint};
    return Failure{b.reason()};
  }
  set_backend(std::move(*b));
  return std::nullopt;
}

void close_display() { reset_backend(); }

}  // namespace platform
