// SPDX-License-Identifier: GPL-2.0-or-later
// The interface between the platform services and a presenting backend, and the current backend.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

// pump()'s wait_ms when the caller blocks until a key arrives (read_key).
inline constexpr int kWaitForKey = -1;

class Backend {
 public:
  virtual ~Backend() = default;

  // Delivers pending input into the key queue (push_key) and presents the
  // surface if it changed. With wait_ms > 0 and no key delivered, waits up to
  // that long for an event; with kWaitForKey the caller will pump again until
  // a key arrives. A headless backend feeds its key script here.
  virtual void pump(int wait_ms) = 0;
  // Waits ms milliseconds while staying responsive (headless: records it).
  virtual void delay(int ms) = 0;
  virtual void sound(int hz) = 0;
  virtual void nosound() = 0;
  // A guide-line message was drawn in a colour (the headless log records it).
  virtual void message(int colour, std::string_view text) {
    (void)colour;
    (void)text;
  }
  // A file of the program's folder was written, replaced or removed (the web
  // backend copies the folder to the browser's storage).
  virtual void files_changed() {}
};

// Reports a guide-line message drawn in colour to the current backend.
void note_message(int colour, std::string_view text);
// Tells the current backend that the program changed a file.
void note_files_changed();

// The current backend. Before any is set, an idle headless backend (no key
// script, nothing written to disk) stands in.
Backend& backend();
void set_backend(std::unique_ptr<Backend> b);
// Drops the current backend for the idle headless one; the registry's reset.
void reset_backend();

// Makes the SDL backend, or says why it could not open.
using BackendFactory = Result<std::unique_ptr<Backend>> (*)();

// The SDL backend lives in its own library; an executable that wants it
// installs its factory (platform::sdl::install()) before open_display().
void set_sdl_factory(BackendFactory factory);
BackendFactory sdl_factory();

}  // namespace platform
