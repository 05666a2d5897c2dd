// Tests of the PDF printer: documents per print command, numbering, the default sink, the pictures, loan-print.
#include <gtest/gtest.h>
#include <unistd.h>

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

TEST_F(Pdf, ThePageAsAPictureHasTheRenderedDots) {
  const fs::path pdftoppm = host_program("pdftoppm");
  if (pdftoppm.empty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  draw_screen();
  platform::printer_use_memory();
  printer::hcopy(30, 0, 0, 639, 479);
  platform::printer_end();
  const std::vector<printer::Page> pages = printer::render(platform::printer_recorded());
  ASSERT_EQ(pages.size(), 1u);
  support::TempDir dir;
  support::write_bytes(dir / "hc.pdf", printer::write_pdf(pages));
  const auto r = support::run_process(
      pdftoppm, {{"-r", "360", "-mono", (dir / "hc.pdf").string(), (dir / "hc").string()}, {}, {}});
  ASSERT_EQ(r.status, 0) << r.err;
  fs::path pbm;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().extension() == ".pbm") pbm = e.path();
  ASSERT_FALSE(pbm.empty());
  const std::string img = support::read_bytes(pbm);
  const std::string head = "P4\n" + std::to_string(printer::kPageWidthDots) + " " + std::to_string(printer::kPageHeightDots) + "\n";
  ASSERT_EQ(img.substr(0, head.size()), head);
  const std::size_t stride = (printer::kPageWidthDots + 7) / 8;
  ASSERT_EQ(img.size(), head.size() + stride * printer::kPageHeightDots);
  int differ = 0;
  for (int y = 0; y < printer::kPageHeightDots; ++y)
    for (int x = 0; x < printer::kPageWidthDots; ++x) {
      const bool black = (static_cast<std::uint8_t>(img[head.size() + y * stride + x / 8]) & (0x80 >> (x % 8))) != 0;
      differ += black != pages[0].dot(x, y);
    }
  EXPECT_EQ(differ, 0);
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
