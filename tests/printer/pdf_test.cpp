// Tests of the PDF printer: documents per print command, numbering, the default sink, the pictures, loan-print.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/printer_port.h"
#include "platform/surface.h"
#include "printer/channel.h"
#include "printer/hardcopy.h"
#include "printer/render.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The objects of type /Page (not /Pages) in a PDF.
int page_count(const std::string& pdf) {
  int pages = 0;
  for (std::size_t at = pdf.find("/Type"); at != std::string::npos; at = pdf.find("/Type", at + 1)) {
    std::size_t i = at + 5;
    while (i < pdf.size() && std::isspace(static_cast<unsigned char>(pdf[i]))) ++i;
    if (pdf.compare(i, 5, "/Page") == 0 && i + 5 < pdf.size() && pdf[i + 5] != 's') ++pages;
  }
  return pages;
}

bool looks_like_pdf(const std::string& pdf) {
  return pdf.rfind("%PDF-", 0) == 0 && pdf.find("%%EOF") != std::string::npos;
}

// A program of the host, or empty when it is not installed.
fs::path host_program(const char* name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const fs::path p = fs::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

class Pdf : public ::testing::Test {
 protected:
  void SetUp() override {
    support::reset_platform();
    platform::printer_reset();
    printer::reset();
  }
  void TearDown() override {
    platform::printer_reset();
    support::reset_platform();
  }
  static void draw_screen() {
    platform::Surface& s = platform::surface();
    for (int y = 40; y < 440; ++y)
      for (int x = 40; x < 600; ++x)
        if ((x / 10 + y / 10) % 2 == 0 || x == y) s.set(x, y, static_cast<std::uint8_t>(1 + (x + y) % 15));
  }
};

TEST_F(Pdf, EachPrintCommandBecomesTheNextNumberedDocument) {
  support::TempDir dir;
  support::write_bytes(dir / "HC-1.pdf", "someone else's");
  platform::set_printer_sink(platform::make_printer_sink("pdf:" + (dir / "HC-%n.pdf").string()));
  draw_screen();
  support::run_headless(printer::hard_copy, "y");
  EXPECT_EQ(platform::printer_last_document(), (dir / "HC-2.pdf").string());
  support::run_headless(
      [] {
        printer::pr_status();
        printer::pr_text("年間A\r\n\x0c" "B");
        printer::pr_end();
      },
      "");
  EXPECT_EQ(platform::printer_last_document(), (dir / "HC-3.pdf").string());
  EXPECT_EQ(support::read_bytes(dir / "HC-1.pdf"), "someone else's");
  const std::string hard_copy = support::read_bytes(dir / "HC-2.pdf");
  const std::string text = support::read_bytes(dir / "HC-3.pdf");
  EXPECT_TRUE(looks_like_pdf(hard_copy));
  EXPECT_TRUE(looks_like_pdf(text));
  EXPECT_EQ(page_count(hard_copy), 1);
  EXPECT_EQ(page_count(text), 2);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 3) << "no temporary file is left behind";
}

TEST_F(Pdf, ByDefaultDocumentsGoToTheCurrentDirectory) {
  support::TempDir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  ::unsetenv("LOAN_PRINTER");
  platform::printer_reset();
  support::run_headless(printer::hard_copy, "y");
  support::run_headless(printer::hard_copy, "y");
  fs::current_path(before);
  EXPECT_TRUE(looks_like_pdf(support::read_bytes(dir / "LOAN-1.pdf")));
  EXPECT_TRUE(looks_like_pdf(support::read_bytes(dir / "LOAN-2.pdf")));
}

// Renders a PDF's pages at 360 dpi with pdftoppm and counts, page by page,
// the dots that differ from the pages it was made of.
std::vector<int> dots_differing(const fs::path& pdftoppm, const std::string& pdf, const std::vector<printer::Page>& pages) {
  support::TempDir dir;
  support::write_bytes(dir / "p.pdf", pdf);
  const auto r = support::run_process(
      pdftoppm, {{"-r", "360", "-mono", (dir / "p.pdf").string(), (dir / "p").string()}, {}, {}});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<fs::path> pbms;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().extension() == ".pbm") pbms.push_back(e.path());
  std::sort(pbms.begin(), pbms.end());
  EXPECT_EQ(pbms.size(), pages.size());
  std::vector<int> out;
  for (std::size_t p = 0; p < pbms.size() && p < pages.size(); ++p) {
    const std::string img = support::read_bytes(pbms[p]);
    const std::string head = "P4\n" + std::to_string(printer::kPageWidthDots) + " " + std::to_string(printer::kPageHeightDots) + "\n";
    EXPECT_EQ(img.substr(0, head.size()), head);
    const std::size_t stride = (printer::kPageWidthDots + 7) / 8;
    EXPECT_EQ(img.size(), head.size() + stride * printer::kPageHeightDots);
    if (img.size() != head.size() + stride * printer::kPageHeightDots) return {};
    int differ = 0;
    for (int y = 0; y < printer::kPageHeightDots; ++y)
      for (int x = 0; x < printer::kPageWidthDots; ++x) {
        const bool black = (static_cast<std::uint8_t>(img[head.size() + y * stride + x / 8]) & (0x80 >> (x % 8))) != 0;
        differ += black != pages[p].dot(x, y);
      }
    out.push_back(differ);
  }
  return out;
}

TEST_F(Pdf, ThePageAsAPictureHasTheRenderedDots) {
  const fs::path pdftoppm = host_program("pdftoppm");
  if (pdftoppm.empty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  draw_screen();
  platform::printer_use_memory();
  printer::hcopy(30, 0, 0, 639, 479);
  platform::printer_end();
  const std::vector<printer::Page> pages = printer::render(platform::printer_recorded());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(dots_differing(pdftoppm, printer::write_pdf(pages), pages), std::vector<int>{0});
}

// Only the rows that hold dots become a page's image; wherever they stand, the
// picture is the same: a line in mid-page, a blank page, a bit image at the top
// margin, a page of text that runs onto the next.
TEST_F(Pdf, PartlyPrintedPagesHaveTheRenderedDotsToo) {
  const fs::path pdftoppm = host_program("pdftoppm");
  if (pdftoppm.empty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  using namespace std::string_literals;
  std::string s = "\n\n\n\nMid-page line 1,234,567\r\n\x0c"s;  // page 2: blank
  s += "\x0c\x1b*\x01\x03\x00\xff\x81\x01\x0c"s;             // page 3: a bit image at the top margin
  for (int i = 0; i < 70; ++i) s += "Row " + std::to_string(i) + "\r\n";  // page 4 runs onto page 5
  s += "\x1b*\x01\x02\x00\x80\x80"s;
  const Bytes stream(s.begin(), s.end());
  const std::vector<printer::Page> pages = printer::render(stream);
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_TRUE(pages[1].blank());
  EXPECT_EQ(dots_differing(pdftoppm, printer::render_pdf(stream), pages), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(Pdf, LoanPrintRendersACapturedStreamAndRefusesBadInput) {
  support::TempDir dir;
  platform::set_printer_sink(platform::make_printer_sink((dir / "LOAN.PRN").string()));
  draw_screen();
  support::run_headless(printer::hard_copy, "y");
  support::run_headless(printer::hard_copy, "y");
  const fs::path tool = LOAN_PRINT_EXECUTABLE;
  const auto ok = support::run_process(tool, {{(dir / "LOAN.PRN").string(), (dir / "out.pdf").string()}, {}, {}});
  EXPECT_EQ(ok.status, 0) << ok.err;
  const std::string pdf = support::read_bytes(dir / "out.pdf");
  EXPECT_TRUE(looks_like_pdf(pdf));
  EXPECT_EQ(page_count(pdf), 2) << "two copies, two form feeds";

  support::write_bytes(dir / "empty.prn", "");
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"no arguments", {}},
      {"one argument", {(dir / "LOAN.PRN").string()}},
      {"missing input", {(dir / "none.prn").string(), (dir / "x.pdf").string()}},
      {"empty input", {(dir / "empty.prn").string(), (dir / "x.pdf").string()}},
  };
  for (const Case& c : cases) {
    const auto r = support::run_process(tool, {c.args, {}, {}});
    EXPECT_EQ(r.status, 2) << "case=" << c.name;
    EXPECT_FALSE(r.err.empty()) << "case=" << c.name;
    EXPECT_FALSE(fs::exists(dir / "x.pdf")) << "case=" << c.name;
  }
}

}  // namespace
