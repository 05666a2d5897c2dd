// SPDX-License-Identifier: GPL-2.0-or-later
// The printer as the program's stream sees it: ESC/P text, kanji frames and bit images onto pages of dots.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

// cairo's own types, which the PDF writer holds.
struct _cairo;
struct _cairo_surface;

namespace printer {

// The page's dot grid: 360 dots per inch both ways. It holds 10 cpi text
// (36 dots a column), 0.15-inch kanji (54 dots), 1/60-inch positions and pin
// rows (6 dots), 1/180-inch feeds (2 dots), 120-dpi bit-image columns
// (3 dots) and the 9-pin model's 1/72-inch pin rows (5 dots) exactly; its
// feeds in 1/216 inch are kept exactly and placed on the nearest dot row above.
inline constexpr int kDotsPerInch = 360;
// Continuous form paper, 8 x 11 inches, half-inch margins all round.
inline constexpr int kPageWidthDots = 8 * kDotsPerInch;
inline constexpr int kPageHeightDots = 11 * kDotsPerInch;
inline constexpr int kMarginDots = kDotsPerInch / 2;
// One column of 10 cpi text.
inline constexpr int kColumnDots = kDotsPerInch / 10;
// The pitch of a full-width kanji, 0.15 inch: the 24-dot character and its
// 3 dots of spacing of a 180-dpi kanji printer. A kanji advances one and a
// half columns, so the listings' kanji headings stand over their figures.
inline constexpr int kKanjiDots = kDotsPerInch * 15 / 100;
// One bit-image column (120 dpi).
inline constexpr int kImageColumnDots = kDotsPerInch / 120;
// Default line spacing, 1/6 inch.
inline constexpr int kDefaultLineDots = kDotsPerInch / 6;

// One sheet of paper: a dot is where the printer struck.
class Page {
 public:
  Page();
  bool dot(int x, int y) const;
  void set(int x, int y);
  // Sets the dots of the rectangle, clipped to the sheet.
  void fill(int x, int y, int w, int h);
  bool blank() const { return bits_.empty(); }
  // Rows of stride() bytes, the leftmost dot in bit 7 of the first byte; empty when blank.
  const std::vector<std::uint8_t>& bits() const { return bits_; }
  static constexpr int stride() { return (kPageWidthDots + 7) / 8; }

 private:
  std::vector<std::uint8_t> bits_;
};

// The printer's head: it sets the unit of the feeds and the rows of a bit
// image; both print text at the same pitches.
enum class Model {
  // A 180-dpi 24-pin kanji printer, the one the stream was made for:
  // ESC 3 n and ESC J n are n/180 inch, and a mode-1 bit image is 120 dpi
  // across with its 8 dots 1/60 inch apart, so a hard copy's pixels are square.
  pins24,
  // A 9-pin printer: n/216 inch, and the 8 dots 1/72 inch apart.
  pins9,
};

// "24" or "9": the model with that many pins; false for anything else.
bool parse_pins(std::string_view pins, Model& model);

struct RenderOptions {
  // Pitch of a kanji: 0.15 inch (54 dots). The 16-dot glyph is drawn 3 dots a
  // pixel across (48 dots, centred) and 3 dots a pixel down, as tall as the
  // single-byte characters.
  int kanji_width_dots = kKanjiDots;
  Model model = Model::pins24;
};

// Interprets a printer stream. Known: printable bytes (ASCII and half-width
// katakana) at 10 cpi; ESC K ... ESC H kanji mode (JIS code pairs, each one
// kanji_width_dots wide); CR; LF; FF; ESC 2; ESC 3 n; ESC $ nL nH; ESC * 1 nL nH
// with its column bytes; ESC J n (the feeds and images as the model has them).
// Other bytes and commands are skipped; a command cut short ends the stream.
// Every page ejected by FF or by running past the bottom margin is returned,
// and the last one when something is printed on it; at least one page.
std::vector<Page> render(const std::uint8_t* data, std::size_t n, const RenderOptions& options = {});

// The same, page by page: each page goes to sink as soon as it is finished
// and is then dropped, so memory does not grow with the number of pages. A
// sink that returns false stops the rendering (its output failed).
using PageSink = std::function<bool(const Page&)>;
struct RenderResult {
  int pages = 0;           // pages handed to the sink
  bool cut_short = false;  // the stream ended inside a command
  bool stopped = false;    // the sink asked to stop
};
RenderResult render(const std::uint8_t* data, std::size_t n, const PageSink& sink, const RenderOptions& options = {});
std::vector<Page> render(const std::vector<std::uint8_t>& stream, const RenderOptions& options = {});

// The most pages one stream is rendered to: far above any print of the
// program (a long listing is a few dozen pages), low enough that a stream of
// form feeds cannot make hours of work and gigabytes of PDF.
inline constexpr int kPageBound = 10'000;

// The pages render() would hand on, counted without drawing them: fast, and
// stopping at limit + 1, so a stream past the limit is found at once.
int count_pages(const std::uint8_t* data, std::size_t n, int limit, const RenderOptions& options = {});

// A PDF document written as its pages come, each page's dots as a 1-bit
// image at 360 dpi; its bytes go to the output as they are made.
class PdfWriter {
 public:
  // Takes bytes of the document; false when they could not be written.
  using Output = std::function<bool(const char* data, std::size_t n)>;
  explicit PdfWriter(Output output);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;
  // False once cairo or the output failed.
  bool add_page(const Page& page);
  // Ends the document; false when cairo or the output failed on the way.
  bool finish();
  // The output refused bytes (as opposed to cairo failing).
  bool output_failed() const { return stream_.failed; }

  // Where cairo's bytes go.
  struct Stream {
    Output output;
    bool failed = false;
  };

 private:
  Stream stream_;
  _cairo_surface* surface_ = nullptr;
  _cairo* cr_ = nullptr;
  bool ok_ = false;
  bool finished_ = false;
};

// The pages as a PDF document, or why not (cairo failed).
platform::Result<std::string> write_pdf(const std::vector<Page>& pages);

// render() then write_pdf(): the document sink's renderer. Refused also for a
// stream of more than kPageBound pages.
platform::Result<std::string> render_pdf(const std::vector<std::uint8_t>& stream, const RenderOptions& options = {});

}  // namespace printer
