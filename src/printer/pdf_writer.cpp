// SPDX-License-Identifier: GPL-2.0-or-later
// Pages of dots written as a PDF document through cairo, one 1-bit image per page.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "printer/render.h"

namespace printer {

namespace {

constexpr double kPointsPerInch = 72.0;

cairo_status_t write_bytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* stream = static_cast<PdfWriter::Stream*>(closure);
  if (stream->failed || !stream->output(reinterpret_cast<const char*>(data), length)) {
    stream->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

PdfWriter::Output append_to(std::string& out) {
  return [&out](const char* data, std::size_t n) {
    out.append(data, n);
    return true;
  };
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

bool blank_row(const Page& page, int y) {
  static const std::array<std::uint8_t, Page::stride()> kBlank{};
  return std::memcmp(&page.bits()[static_cast<std::size_t>(y) * Page::stride()], kBlank.data(), kBlank.size()) == 0;
}

// The rows first..last of the page's dots as a cairo A1 surface (pixels
// packed in 32-bit words in the machine's bit order).
cairo_surface_t* dots_surface(const Page& page, int first, int last) {
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_A1, kPageWidthDots, last - first + 1);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) return img;
  cairo_surface_flush(img);
  unsigned char* data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  const auto& bits = page.bits();
  for (int y = first; y <= last; ++y) {
    unsigned char* out = data + static_cast<std::ptrdiff_t>(y - first) * stride;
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

PdfWriter::PdfWriter(Output output) : stream_{std::move(output)} {
  const double width_pt = kPageWidthDots * kPointsPerInch / kDotsPerInch;
  const double height_pt = kPageHeightDots * kPointsPerInch / kDotsPerInch;
  surface_ = cairo_pdf_surface_create_for_stream(write_bytes, &stream_, width_pt, height_pt);
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "loan-print");
  cr_ = cairo_create(surface_);
  ok_ = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

PdfWriter::~PdfWriter() {
  if (!finished_) finish();
}

bool PdfWriter::add_page(const Page& page) {
  if (!ok_ || finished_) return false;
  // A blank page is an empty sheet; a page with dots has at least one inked row.
  if (!page.blank()) {
    // Only the band of rows that holds dots becomes an image: a page with a
    // line or two is not compressed as a whole sheet (time and size of a long stream).
    int first = 0, last = kPageHeightDots - 1;
    while (first < last && blank_row(page, first)) ++first;
    while (last > first && blank_row(page, last)) --last;
    // The band starts and ends on whole points (5 dots) with a blank point
    // above and below, so that it lands on the same device pixels as the whole
    // sheet would and a viewer's rounding of its edges shows only blank rows.
    constexpr int kDotsPerPoint = kDotsPerInch / 72;
    first = std::max(0, first - first % kDotsPerPoint - kDotsPerPoint);
    last = std::min(kPageHeightDots - 1, last + 2 * kDotsPerPoint - 1 - last % kDotsPerPoint);
    cairo_surface_t* img = dots_surface(page, first, last);
    ok_ = cairo_surface_status(img) == CAIRO_STATUS_SUCCESS;
    if (ok_) {
      cairo_save(cr_);
      cairo_scale(cr_, kPointsPerInch / kDotsPerInch, kPointsPerInch / kDotsPerInch);
      cairo_translate(cr_, 0, first);
      cairo_set_source_rgb(cr_, 0, 0, 0);
      cairo_pattern_t* mask = cairo_pattern_create_for_surface(img);
      cairo_pattern_set_filter(mask, CAIRO_FILTER_NEAREST);  // dots stay square at any zoom
      cairo_mask(cr_, mask);
      cairo_pattern_destroy(mask);
      cairo_restore(cr_);
    }
    cairo_surface_destroy(img);
  }
  cairo_show_page(cr_);
  ok_ = ok_ && cairo_status(cr_) == CAIRO_STATUS_SUCCESS && !stream_.failed;
  return ok_;
}

bool PdfWriter::finish() {
  if (finished_) return ok_;
  finished_ = true;
  cairo_destroy(cr_);
  cairo_surface_finish(surface_);
  ok_ = ok_ && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && !stream_.failed;
  cairo_surface_destroy(surface_);
  cr_ = nullptr;
  surface_ = nullptr;
  return ok_;
}

platform::Result<std::string> write_pdf(const std::vector<Page>& pages) {
  std::string out;
  PdfWriter writer(append_to(out));
  for (const Page& page : pages) {
    if (!writer.add_page(page)) break;  // finish() then reports the failure
  }
  if (!writer.finish()) return platform::Failure{"the PDF could not be made"};
  return out;
}

// Page by page: one page is held at a time, whatever the length of the stream.
platform::Result<std::string> render_pdf(const std::vector<std::uint8_t>& stream, const RenderOptions& options) {
  if (count_pages(stream.data(), stream.size(), kPageBound, options) > kPageBound) {
    return platform::Failure{"more than " + std::to_string(kPageBound) + " pages"};
  }
  std::string out;
  PdfWriter writer(append_to(out));
  render(
      stream.data(), stream.size(), [&writer](const Page& page) { return writer.add_page(page); }, options);
  if (!writer.finish()) return platform::Failure{"the PDF could not be made"};
  return out;
}

}  // namespace printer
