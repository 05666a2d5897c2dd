// SPDX-License-Identifier: GPL-2.0-or-later
// PDF documents of printed pages without cairo: each page's dots as one 1-bit image mask.
//
// The WebAssembly build has no cairo; this writer needs nothing but the C++
// library, so the browser's prints are the same pages as loan-print's without
// a PDF library to ship in the page.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "printer/render.h"

namespace printer {

// The pages as a PDF document (PDF 1.4, 8 x 11 inch sheets, the inked band of
// each page as an image mask at 360 dpi, run-length encoded).
std::string write_plain_pdf(const std::vector<Page>& pages);

// render() then write_plain_pdf(), page by page.
std::string render_plain_pdf(const std::vector<std::uint8_t>& stream, const RenderOptions& options = {});

}  // namespace printer
