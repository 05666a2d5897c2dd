// Pages of dots written as a PDF document through cairo, one 1-bit image per page.
#include <array>
#include <bit>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cstring>

#include "printer/render.h"

namespace printer {

namespace {

constexpr double kPointsPerInch = 72.0;

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

constexpr auto kReversed = [] {
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int bit = 0; bit < 8; ++bit) r |= ((i >> bit) & 1) << (7 - bit);
    t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(r);
  }
  return t;
}();

// The page's dots as a cairo A1 surface (pixels packed in 32-bit words in
// the machine's bit order).
cairo_surface_t* dots_surface(const Page& page) {
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_A1, kPageWidthDots, kPageHeightDots);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) return img;
  cairo_surface_flush(img);
  unsigned char* data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  const auto& bits = page.bits();
  for (int y = 0; y < kPageHeightDots; ++y) {
    unsigned char* out = data + static_cast<std::ptrdiff_t>(y) * stride;
    std::memset(out, 0, static_cast<std::size_t>(stride));
    const std::uint8_t* in = &bits[static_cast<std::size_t>(y) * Page::stride()];
    for (int i = 0; i < Page::stride(); ++i) {
      std::uint8_t b = in[i];
      if (b == 0) continue;
      // Our bytes keep the leftmost dot in bit 7; a little-endian cairo wants it in bit 0.
      if constexpr (std::endian::native == std::endian::little) b = kReversed[b];
      out[i] = b;
    }
  }
  cairo_surface_mark_dirty(img);
  return img;
}

}  // namespace

std::string write_pdf(const std::vector<Page>& pages) {
  std::string out;
  const double width_pt = kPageWidthDots * kPointsPerInch / kDotsPerInch;
  const double height_pt = kPageHeightDots * kPointsPerInch / kDotsPerInch;
  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(append_bytes, &out, width_pt, height_pt);
  cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATOR, "loan-print");
  cairo_t* cr = cairo_create(pdf);
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  for (const Page& page : pages) {
    if (!ok) break;
    if (!page.blank()) {
      cairo_surface_t* img = dots_surface(page);
      ok = cairo_surface_status(img) == CAIRO_STATUS_SUCCESS;
      if (ok) {
        cairo_save(cr);
        cairo_scale(cr, kPointsPerInch / kDotsPerInch, kPointsPerInch / kDotsPerInch);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_pattern_t* mask = cairo_pattern_create_for_surface(img);
        cairo_pattern_set_filter(mask, CAIRO_FILTER_NEAREST);  // dots stay square at any zoom
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
        cairo_restore(cr);
      }
      cairo_surface_destroy(img);
    }
    cairo_show_page(cr);
    ok = ok && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  }
  cairo_destroy(cr);
  cairo_surface_finish(pdf);
  ok = ok && cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf);
  if (!ok) out.clear();
  return out;
}

std::string render_pdf(const std::vector<std::uint8_t>& stream, const RenderOptions& options) {
  return write_pdf(render(stream, options));
}

}  // namespace printer
