// SPDX-License-Identifier: GPL-2.0-or-later
// The PDF writer of the WebAssembly build: objects, run-length encoded image masks and the cross-reference table.
#include "printer/plain_pdf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace printer {

namespace {

constexpr int kPointsPerInch = 72;
constexpr int kDotsPerPoint = kDotsPerInch / kPointsPerInch;

bool blank_row(const Page& page, int y) {
  const std::uint8_t* row = &page.bits()[static_cast<std::size_t>(y) * Page::stride()];
  return std::all_of(row, row + Page::stride(), [](std::uint8_t b) { return b == 0; });
}

// PDF's RunLengthDecode: a length byte 0-127 is followed by that many + 1
// bytes as they stand, 129-255 by one byte repeated 257 - length times; 128 ends.
void run_length(const std::uint8_t* data, std::size_t n, std::string& out) {
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < 128 && data[i + run] == data[i]) ++run;
    if (run >= 2) {
      out += static_cast<char>(257 - run);
      out += static_cast<char>(data[i]);
      i += run;
      continue;
    }
    // Bytes as they stand, up to the next pair of equal bytes.
    std::size_t lit = 1;
    while (i + lit < n && lit < 128 && !(i + lit + 1 < n && data[i + lit] == data[i + lit + 1])) ++lit;
    out += static_cast<char>(lit - 1);
    out.append(reinterpret_cast<const char*>(data + i), lit);
    i += lit;
  }
  out += static_cast<char>(128);
}

std::string format(const char* pattern, auto... values) {
  char buf[256];
  std::snprintf(buf, sizeof buf, pattern, values...);
  return buf;
}

class Document {
 public:
  void add_page(const Page& page) {
    const int page_object = next_object();
    const int content_object = next_object();
    page_objects_.push_back(page_object);
    std::string content;
    std::string resources;
    if (!page.blank()) {
      // Only the band of rows that holds dots is an image, on whole points with
      // a blank point above and below (the edges of the band land on blank rows).
      int first = 0, last = kPageHeightDots - 1;
      while (first < last && blank_row(page, first)) ++first;
      while (last > first && blank_row(page, last)) --last;
      first = std::max(0, first - first % kDotsPerPoint - kDotsPerPoint);
      last = std::min(kPageHeightDots - 1, last + 2 * kDotsPerPoint - 1 - last % kDotsPerPoint);
      const int rows = last - first + 1;
      const int image_object = next_object();
      std::string data;
      run_length(&page.bits()[static_cast<std::size_t>(first) * Page::stride()],
                 static_cast<std::size_t>(rows) * Page::stride(), data);
      // Sample 1 is a dot, painted black (the default mask paints 0).
      add(image_object, format("<< /Type /XObject /Subtype /Image /Width %d /Height %d /ImageMask true "
                               "/BitsPerComponent 1 /Decode [1 0] /Filter /RunLengthDecode /Length %zu >>\nstream\n",
                               kPageWidthDots, rows, data.size()) +
                            data + "\nendstream");
      resources = format("/Resources << /XObject << /Im %d 0 R >> >> ", image_object);
      // The band in points, from the bottom of the sheet (PDF's origin).
      const double width = static_cast<double>(kPageWidthDots) / kDotsPerPoint;
      const double height = static_cast<double>(rows) / kDotsPerPoint;
      const double bottom = static_cast<double>(kPageHeightDots - 1 - last) / kDotsPerPoint;
      content = format("q 0 g %.1f 0 0 %.1f 0 %.1f cm /Im Do Q\n", width, height, bottom);
    }
    add(content_object, format("<< /Length %zu >>\nstream\n", content.size()) + content + "endstream");
    add(page_object,
        format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] %s/Contents %d 0 R >>",
               kPageWidthDots / kDotsPerPoint, kPageHeightDots / kDotsPerPoint, resources.c_str(), content_object));
  }

  std::string finish() {
    add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (const int p : page_objects_) kids += format("%d 0 R ", p);
    add(2, format("<< /Type /Pages /Count %zu /Kids [", page_objects_.size()) + kids + "] >>");
    add(info_, "<< /Creator (loan) /Producer (loan) >>");
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets(objects_.size() + 1, 0);
    for (std::size_t i = 1; i < objects_.size(); ++i) {
      offsets[i] = out.size();
      out += format("%zu 0 obj\n", i) + objects_[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += format("xref\n0 %zu\n0000000000 65535 f \n", objects_.size());
    for (std::size_t i = 1; i < objects_.size(); ++i) out += format("%010zu 00000 n \n", offsets[i]);
    out += format("trailer\n<< /Size %zu /Root 1 0 R /Info %d 0 R >>\nstartxref\n%zu\n%%%%EOF\n", objects_.size(),
                  info_, xref);
    return out;
  }

 private:
  int next_object() {
    objects_.emplace_back();
    return static_cast<int>(objects_.size()) - 1;
  }
  void add(int object, std::string body) { objects_[static_cast<std::size_t>(object)] = std::move(body); }

  // Object 0 is the free head of the table; 1 the catalog, 2 the page tree, 3 the document's information.
  std::vector<std::string> objects_ = std::vector<std::string>(4);
  std::vector<int> page_objects_;
  int info_ = 3;
};

}  // namespace

std::string write_plain_pdf(const std::vector<Page>& pages) {
  Document doc;
  for (const Page& page : pages) doc.add_page(page);
  return doc.finish();
}

std::string render_plain_pdf(const std::vector<std::uint8_t>& stream, const RenderOptions& options) {
  Document doc;
  render(
      stream.data(), stream.size(),
      [&doc](const Page& page) {
        doc.add_page(page);
        return true;
      },
      options);
  return doc.finish();
}

}  // namespace printer
