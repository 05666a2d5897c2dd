// The interface between the platform services and a presenting backend.
#pragma once
#include <memory>
#include <string>

namespace platform {

class Backend {
 public:
  virtual ~Backend() = default;

  // Delivers pending input into the key queue (push_key) and presents the
  // surface if it changed. With wait_ms > 0 and nothing pending, waits up to
  // that long for an event. A headless backend feeds its key script here.
  virtual void pump(int wait_ms) = 0;
  // Waits ms milliseconds while staying responsive (headless: records it).
  virtual void delay(int ms) = 0;
  virtual void sound(int hz) = 0;
  virtual void nosound() = 0;
};

Backend& backend();
void set_backend(std::unique_ptr<Backend> b);

}  // namespace platform
