// SPDX-License-Identifier: GPL-2.0-or-later
// A question put over whatever the screen shows, and the screen given back as it was.
#pragma once
#include <memory>

namespace ui {

// While it lives, questions may be drawn over the screen (guide line, line
// input, messages); when it ends, the pixels, the drawing settings, the view,
// the console cursor and the guide rows' record are as they were, so that the
// program goes on where it was interrupted.
class KeptScreen {
 public:
  KeptScreen();
  ~KeptScreen();
  KeptScreen(const KeptScreen&) = delete;
  KeptScreen& operator=(const KeptScreen&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ui
