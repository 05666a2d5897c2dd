// SPDX-License-Identifier: GPL-2.0-or-later
// The stream interpreter: text, kanji, feeds, positions and 8-dot bit images onto pages of dots.
#include "printer/render.h"

#include <algorithm>

#include "printer/glyphs.h"

namespace printer {

Page::Page() = default;

bool Page::dot(int x, int y) const {
  if (bits_.empty() || x < 0 || y < 0 || x >= kPageWidthDots || y >= kPageHeightDots) return false;
  const std::size_t i = static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x / 8);
  return (bits_[i] & (0x80 >> (x % 8))) != 0;
}

void Page::set(int x, int y) { fill(x, y, 1, 1); }

void Page::fill(int x, int y, int w, int h) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, kPageWidthDots), y1 = std::min(y + h, kPageHeightDots);
  if (x0 >= x1 || y0 >= y1) return;
  if (bits_.empty()) bits_.assign(static_cast<std::size_t>(stride()) * kPageHeightDots, 0);
  for (int yy = y0; yy < y1; ++yy) {
    std::uint8_t* row = &bits_[static_cast<std::size_t>(yy) * stride()];
    for (int xx = x0; xx < x1; ++xx) row[xx / 8] = static_cast<std::uint8_t>(row[xx / 8] | (0x80 >> (xx % 8)));
  }
}

namespace {

constexpr std::uint8_t ESC = 0x1B;
// Vertical positions are kept in 1/1080 inch, which holds the feeds (1/180
// and 1/216), the pin rows (1/60 and 1/72) and the dots (1/360) exactly.
constexpr int kVUnitsPerInch = 1080;
constexpr int kVUnitsPerDot = kVUnitsPerInch / kDotsPerInch;
constexpr int kTopV = kVUnitsPerInch / 2;
constexpr int kBottomV = 11 * kVUnitsPerInch - kVUnitsPerInch / 2;
constexpr int kDotsPer60 = kDotsPerInch / 60;
constexpr int kDefaultLineV = kDefaultLineDots * kVUnitsPerDot;
// A glyph pixel of the screen font becomes a block of at most 4 dots across
// (as many as the cell holds) and 3 down: an 8 x 16 character fills 32 x 48
// dots of its 36-dot column, a 16 x 16 kanji 48 x 48 dots of its 54-dot cell,
// centred across, inside a 60-dot line.
constexpr int kGlyphDotsX = 4;
constexpr int kGlyphDotsY = 3;

class Interpreter {
 public:
  // With no sink the pages are only counted, up to limit + 1 (nothing is drawn).
  Interpreter(const RenderOptions& options, const PageSink* sink, int limit = 0)
      : options_(options),
        sink_(sink),
        limit_(limit),
        feed_v_(kVUnitsPerInch / (options.model == Model::pins9 ? 216 : 180)),
        pin_row_dots_(kDotsPerInch / (options.model == Model::pins9 ? 72 : 60)) {}

  RenderResult result() const { return result_; }

  void run(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    // True while the stream holds k more bytes; a command cut short ends it.
    auto need = [&](std::size_t k) {
      if (i + k <= n) return true;
      result_.cut_short = true;
      return false;
    };
    while (i < n && !result_.stopped) {
      const std::uint8_t b = p[i];
      if (b == ESC) {
        if (!need(2)) break;
        const std::uint8_t c = p[i + 1];
        i += 2;
        switch (c) {
          case 'K':
            kanji_ = true;
            pending_ = -1;
            break;
          case 'H':
            kanji_ = false;
            pending_ = -1;
            break;
          case '2':
            line_v_ = kDefaultLineV;
            break;  // 1/6 inch on every model
          case '3':
            if (!need(1)) return finish();
            line_v_ = p[i++] * feed_v_;  // held until the next ESC 2 or ESC 3
            break;
          case 'J':
            if (!need(1)) return finish();
            feed(p[i++] * feed_v_);
            break;
          case '$': {
            if (!need(2)) return finish();
            const int pos = kMarginDots + (p[i] + 256 * p[i + 1]) * kDotsPer60;
            i += 2;
            if (pos < kPageWidthDots) h_ = pos;  // a position off the paper is ignored
            break;
          }
          case '*': {
            if (!need(3)) return finish();
            const int mode = p[i];
            const std::size_t columns = static_cast<std::size_t>(p[i + 1] + 256 * p[i + 2]);
            i += 3;
            const std::size_t per_column = mode < 32 ? 1 : mode < 64 ? 3 : 6;
            const std::size_t bytes = columns * per_column;
            if (mode == 1) bit_image(p + i, std::min(bytes, n - i));
            if (!need(bytes)) return finish();
            i += bytes;  // other densities are not ours: their data is passed over
            break;
          }
          default:
            break;  // an unknown command: skipped
        }
        continue;
      }
      ++i;
      // In kanji mode every byte but ESC and the line controls is half of a
      // code pair (the channel sends an invalid code as two zero bytes).
      const bool line_control = b == 0x0D || b == 0x0A || b == 0x0C;
      if (kanji_ && !line_control) {
        if (pending_ < 0) {
          pending_ = b;
        } else {
          kanji(static_cast<std::uint8_t>(pending_), b);
          pending_ = -1;
        }
        continue;
      }
      pending_ = -1;
      switch (b) {
        case 0x0D:
          h_ = kMarginDots;
          break;
        case 0x0A:
          h_ = kMarginDots;
          feed(line_v_);
          break;
        case 0x0C:
          eject();
          break;
        default:
          if ((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF)) single(b);
          break;  // other control codes and bytes: skipped
      }
    }
    return finish();
  }

 private:
  int top_dot() const { return v_ / kVUnitsPerDot; }

  void feed(int units) {
    v_ += units;
    if (v_ >= kBottomV) next_page();  // the bottom margin reached: on to the next sheet
  }

  // Each finished page goes to the sink and is freed: one page is held at a time.
  void emit() {
    ++result_.pages;
    if (sink_ == nullptr) {
      if (result_.pages > limit_) result_.stopped = true;
    } else if (!result_.stopped && !(*sink_)(page_)) {
      result_.stopped = true;
    }
    page_ = Page();
    inked_ = false;
  }

  // Strikes the dots of the rectangle; only notes that the page is not blank
  // when pages are counted.
  void mark(int x, int y, int w, int h) {
    if (sink_ != nullptr) {
      page_.fill(x, y, w, h);
    } else if (std::max(x, 0) < std::min(x + w, kPageWidthDots) && std::max(y, 0) < std::min(y + h, kPageHeightDots)) {
      inked_ = true;
    }
  }

  bool blank() const { return page_.blank() && !inked_; }

  // Mended: the print position stops at the right edge of the sheet, where
  // nothing more is printed, so a line of any length cannot overflow it.
  void advance(long long dots) { h_ = static_cast<int>(std::min<long long>(h_ + dots, kPageWidthDots)); }

  // Nothing can land on the sheet from here (past its right edge), or nothing
  // more needs to when pages are only counted and this one is inked.
  bool nothing_to_draw() const { return h_ >= kPageWidthDots || (sink_ == nullptr && inked_); }

  void next_page() {
    emit();
    v_ = kTopV;
    h_ = kMarginDots;
  }

  void eject() { next_page(); }

  void finish() {
    if (!blank() || result_.pages == 0) emit();
  }

  void draw_glyph(const platform::font::Glyph& g, int cell_width) {
    if (g.bits == nullptr || nothing_to_draw()) return;  // no such character: the cell stays blank
    const int sx = std::min(kGlyphDotsX, std::max(1, cell_width / g.width));
    const int left = h_ + (cell_width - g.width * sx) / 2;
    const int top = top_dot();
    for (int y = 0; y < platform::font::kGlyphHeight; ++y) {
      for (int x = 0; x < g.width; ++x) {
        if (g.ink(x, y)) mark(left + x * sx, top + y * kGlyphDotsY, sx, kGlyphDotsY);
      }
    }
  }

  void single(std::uint8_t b) {
    draw_glyph(single_byte_glyph(b), kColumnDots);
    advance(kColumnDots);
  }

  void kanji(std::uint8_t j1, std::uint8_t j2) {
    draw_glyph(jis_glyph(j1, j2), options_.kanji_width_dots);
    advance(options_.kanji_width_dots);
  }

  // Mode 1: one byte a column, bit 7 the top pin.
  void bit_image(const std::uint8_t* data, std::size_t columns) {
    const int top = top_dot();
    for (std::size_t c = 0; c < columns && !nothing_to_draw(); ++c) {
      const int x = h_ + static_cast<int>(c) * kImageColumnDots;
      if (x >= kPageWidthDots) break;
      for (int pin = 0; pin < 8; ++pin) {
        if ((data[c] & (0x80 >> pin)) != 0) mark(x, top + pin * pin_row_dots_, kImageColumnDots, pin_row_dots_);
      }
    }
    advance(static_cast<long long>(columns) * kImageColumnDots);
  }

  RenderOptions options_;
  const PageSink* sink_;
  int limit_;
  int feed_v_;        // one unit of ESC 3 and ESC J
  int pin_row_dots_;  // from one pin's row to the next in a bit image
  RenderResult result_;
  Page page_;
  int v_ = kTopV;        // 1/1080 inch from the top of the sheet
  int h_ = kMarginDots;  // dots from the left edge of the sheet
  int line_v_ = kDefaultLineV;
  bool kanji_ = false;
  int pending_ = -1;    // first byte of a kanji code pair
  bool inked_ = false;  // counting: something lands on this page
};

}  // namespace

bool parse_pins(std::string_view pins, Model& model) {
  if (pins == "24") {
    model = Model::pins24;
  } else if (pins == "9") {
    model = Model::pins9;
  } else {
    return false;
  }
  return true;
}

RenderResult render(const std::uint8_t* data, std::size_t n, const PageSink& sink, const RenderOptions& options) {
  Interpreter interpreter(options, &sink);
  interpreter.run(data, n);
  return interpreter.result();
}

int count_pages(const std::uint8_t* data, std::size_t n, int limit, const RenderOptions& options) {
  Interpreter interpreter(options, nullptr, limit);
  interpreter.run(data, n);
  return interpreter.result().pages;
}

std::vector<Page> render(const std::uint8_t* data, std::size_t n, const RenderOptions& options) {
  std::vector<Page> pages;
  render(
      data, n,
      [&pages](const Page& page) {
        pages.push_back(page);
        return true;
      },
      options);
  return pages;
}

std::vector<Page> render(const std::vector<std::uint8_t>& stream, const RenderOptions& options) {
  return render(stream.data(), stream.size(), options);
}

}  // namespace printer
