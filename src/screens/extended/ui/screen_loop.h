// SPDX-License-Identifier: GPL-2.0-or-later
// The loop of the extended screens: their conditions asked, their figures shown page by page, then their menu.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

#include "screens/hardcopy/hardcopy.h"
#include "ui/menu.h"

namespace extended_ui {

// The loop of every extended screen. ask(last) gives the conditions (empty when "." backed
// out), show(conditions, first) draws the figures from row `first` (1-based) of a page of
// `page` rows, rows(conditions) counts them. In the menu, "1" asks again, each question
// offering its answer of the conditions shown (`last`; null the first time), whose figures stay
// when that is backed out of; "N" and "B" turn the page (a screen of one page has page 0 and no
// such entries); "H" copies the screen to the printer and "." goes back. Any other key is the
// screen's own: other(key, conditions shown).
template <std::size_t N, typename Ask, typename Show, typename Rows, typename Other>
void paged_screen(const char* const (&menu)[N], Ask ask, Show show, Rows rows, int page, Other other) {
  auto shown = ask(nullptr);
  if (!shown) return;
  int first = 1;
  show(*shown, first);
  for (;;) {
    ui::menu_disp(static_cast<std::uint8_t>(N), menu);
    const int key = ui::inmenu();
    switch (key) {
      case '1':
        if (auto again = ask(&*shown)) {
          shown = std::move(again);
          first = 1;
          show(*shown, first);
        }
        break;
      case 'N':
        if (page > 0 && first + page <= rows(*shown)) show(*shown, first += page);
        break;
      case 'B':
        if (page > 0 && first > 1) show(*shown, first -= page);
        break;
      case 'H':
        hardcopy::hard_copy();
        break;
      case '.':
        return;
      default:
        other(key, *shown);
        break;
    }
  }
}

template <std::size_t N, typename Ask, typename Show, typename Rows>
void paged_screen(const char* const (&menu)[N], Ask ask, Show show, Rows rows, int page) {
  paged_screen(menu, ask, show, rows, page, [](int, auto&) {});
}

// A screen of one page: show(conditions) draws all its figures; other(key, conditions) takes its own keys.
template <std::size_t N, typename Ask, typename Show, typename Other>
void conditions_screen(const char* const (&menu)[N], Ask ask, Show show, Other other) {
  paged_screen(
      menu, ask, [&](const auto& conditions, int) { show(conditions); }, [](const auto&) { return 1; }, 0, other);
}

template <std::size_t N, typename Ask, typename Show>
void conditions_screen(const char* const (&menu)[N], Ask ask, Show show) {
  conditions_screen(menu, ask, show, [](int, auto&) {});
}

}  // namespace extended_ui
