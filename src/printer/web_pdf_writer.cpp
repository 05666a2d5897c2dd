// SPDX-License-Identifier: GPL-2.0-or-later
// The document sink's PDF in the WebAssembly build: the plain writer stands where cairo's does natively.
#include "printer/plain_pdf.h"

namespace printer {

platform::Result<std::string> write_pdf(const std::vector<Page>& pages) { return write_plain_pdf(pages); }

platform::Result<std::string> render_pdf(const std::vector<std::uint8_t>& stream, const RenderOptions& options) {
  return render_plain_pdf(stream, options);
}

}  // namespace printer
