// SPDX-License-Identifier: GPL-2.0-or-later
// A question put over whatever the screen shows, and the screen given back as it was.
#include "ui/kept_screen.h"

#include "display/view.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/surface.h"
#include "ui/menu.h"

namespace ui {

namespace gfx = platform::gfx;

struct KeptScreen::State {
  platform::Surface surface;
  gfx::ViewPort viewport;
  int x = 0, y = 0;
  int colour = 15, bk_colour = 0;
  gfx::LineSettings line;
  gfx::FillSettings fill;
  gfx::TextSettings text;
  int xasp = 10000, yasp = 10000;
  double vx1, vy1, vx2, vy2, wx1, wy1, wx2, wy2, factx, facty, lpx, lpy;
  std::int16_t wkx1, wky1, wkx2, wky2, curcolor;
  gfx::LineSettings info;
  int console_column = 1, console_row = 1;
  GuideRecord guide;
};

KeptScreen::KeptScreen() : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.surface = platform::surface();
  s.viewport = gfx::get_viewport();
  s.x = gfx::get_x();
  s.y = gfx::get_y();
  s.colour = gfx::get_color();
  s.bk_colour = gfx::get_bk_color();
  s.line = gfx::get_line_settings();
  s.fill = gfx::get_fill_settings();
  s.text = gfx::get_text_settings();
  gfx::get_aspect_ratio(s.xasp, s.yasp);
  s.vx1 = display::VX1, s.vy1 = display::VY1, s.vx2 = display::VX2, s.vy2 = display::VY2;
  s.wx1 = display::WX1, s.wy1 = display::WY1, s.wx2 = display::WX2, s.wy2 = display::WY2;
  s.factx = display::FACTX, s.facty = display::FACTY, s.lpx = display::LPX, s.lpy = display::LPY;
  s.wkx1 = display::WKX1, s.wky1 = display::WKY1, s.wkx2 = display::WKX2, s.wky2 = display::WKY2;
  s.curcolor = display::CURCOLOR;
  s.info = display::INFO;
  s.console_column = platform::console_column();
  s.console_row = platform::console_row();
  s.guide = guide_record();
}

KeptScreen::~KeptScreen() {
  const State& s = *state_;
  platform::Surface& screen = platform::surface();
  const std::uint64_t generation = screen.generation;
  screen = s.surface;
  screen.generation = generation + 1;  // shown again, as any drawing would be
  gfx::set_viewport(s.viewport.left, s.viewport.top, s.viewport.right, s.viewport.bottom, s.viewport.clip);
  gfx::move_to(s.x, s.y);
  gfx::set_color(s.colour);
  gfx::set_bk_color(s.bk_colour);
  gfx::set_line_style(s.line.style, s.line.pattern, s.line.thickness);
  gfx::set_fill_style(s.fill.pattern, s.fill.color);
  gfx::set_text_style(s.text.font, s.text.direction, s.text.size);
  gfx::set_text_justify(s.text.horiz, s.text.vert);
  gfx::set_aspect_ratio(s.xasp, s.yasp);
  display::VX1 = s.vx1, display::VY1 = s.vy1, display::VX2 = s.vx2, display::VY2 = s.vy2;
  display::WX1 = s.wx1, display::WY1 = s.wy1, display::WX2 = s.wx2, display::WY2 = s.wy2;
  display::FACTX = s.factx, display::FACTY = s.facty, display::LPX = s.lpx, display::LPY = s.lpy;
  display::WKX1 = s.wkx1, display::WKY1 = s.wky1, display::WKX2 = s.wkx2, display::WKY2 = s.wky2;
  display::CURCOLOR = s.curcolor;
  display::INFO = s.info;
  platform::console_locate(s.console_column, s.console_row);
  restore_guide_record(s.guide);
}

}  // namespace ui
