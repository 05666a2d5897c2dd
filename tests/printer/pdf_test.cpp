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

// The height in dots (360 dpi) of the ink on the first page of a PDF, as
// poppler draws it; -1 when it cannot be drawn.
int ink_height(const fs::path& pdftoppm, const fs::path& pdf) {
  const fs::path out = pdf.parent_path() / (pdf.stem().string() + "-ink");
  const auto r = support::run_process(pdftoppm, {{"-r", "360", "-mono", "-singlefile", pdf.string(), out.string()}, {}, {}});
  if (r.status != 0) return -1;
  const std::string img = support::read_bytes(out.string() + ".pbm");
  const std::string head = "P4\n" + std::to_string(printer::kPageWidthDots) + " " + std::to_string(printer::kPageHeightDots) + "\n";
  const std::size_t stride = (printer::kPageWidthDots + 7) / 8;
  if (img.compare(0, head.size(), head) != 0 || img.size() != head.size() + stride * printer::kPageHeightDots) return -1;
  int top = -1, bottom = -1;
  for (int y = 0; y < printer::kPageHeightDots; ++y) {
    const auto row = img.begin() + static_cast<std::ptrdiff_t>(head.size() + y * stride);
    if (std::any_of(row, row + static_cast<std::ptrdiff_t>(stride), [](char b) { return b != 0; })) {
      if (top < 0) top = y;
      bottom = y + 1;
    }
  }
  return top < 0 ? 0 : bottom - top;
}

// A screen framed at its edges: its hard copy's ink is the whole screen.
void draw_frame() {
  platform::Surface& s = platform::surface();
  for (int x = 0; x < 640; ++x) {
    s.set(x, 0, 7);
    s.set(x, 479, 7);
  }
  for (int y = 0; y < 480; ++y) {
    s.set(0, y, 7);
    s.set(639, y, 7);
  }
}

TEST_F(Pdf, LoanPrintAndTheDocumentSinkPrintOnThe24PinHeadOrOnA9PinOneWhenAsked) {
  const fs::path pdftoppm = host_program("pdftoppm");
  if (pdftoppm.empty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  support::TempDir dir;
  draw_frame();
  platform::set_printer_sink(platform::make_printer_sink((dir / "HC.PRN").string()));
  support::run_headless(printer::hard_copy, "y");
  // 240 dot rows of 1/60 inch (the screen's 4:3), or of 1/72 on 9 pins.
  constexpr int k24 = 1440, k9 = 1200;
  const fs::path tool = LOAN_PRINT_EXECUTABLE;
  struct ToolCase {
    const char* name;
    std::vector<std::string> options;
    int height;
  };
  const ToolCase tool_cases[] = {
      {"default", {}, k24},
      {"--pins 24", {"--pins", "24"}, k24},
      {"--pins 9", {"--pins", "9"}, k9},
  };
  int n = 0;
  for (const ToolCase& c : tool_cases) {
    const fs::path out = dir / ("tool-" + std::to_string(++n) + ".pdf");
    std::vector<std::string> args = c.options;
    args.push_back((dir / "HC.PRN").string());
    args.push_back(out.string());
    const auto r = support::run_process(tool, {args, {}, {}});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(ink_height(pdftoppm, out), c.height) << c.name;
  }
  {
    // The option may also stand after the files.
    const auto r = support::run_process(
        tool, {{(dir / "HC.PRN").string(), (dir / "after.pdf").string(), "--pins", "9"}, {}, {}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ink_height(pdftoppm, dir / "after.pdf"), k9);
  }
  struct SinkCase {
    const char* prefix;
    int height;
  };
  const SinkCase sink_cases[] = {{"pdf:", k24}, {"pdf,pins=24:", k24}, {"pdf,pins=9:", k9}};
  for (const SinkCase& c : sink_cases) {
    platform::set_printer_sink(platform::make_printer_sink(c.prefix + (dir / "sink-%n.pdf").string()));
    support::run_headless(printer::hard_copy, "y");
    ASSERT_FALSE(platform::printer_last_document().empty()) << c.prefix;
    EXPECT_EQ(ink_height(pdftoppm, platform::printer_last_document()), c.height) << c.prefix;
  }
}

TEST_F(Pdf, AModelThatIsNotKnownIsRefused) {
  support::TempDir dir;
  support::write_bytes(dir / "in.prn", "A\r\n");
  const fs::path tool = LOAN_PRINT_EXECUTABLE;
  const std::vector<std::vector<std::string>> bad_args = {
      {"--pins", "7", (dir / "in.prn").string(), (dir / "x.pdf").string()},
      {"--pins", "", (dir / "in.prn").string(), (dir / "x.pdf").string()},
      {(dir / "in.prn").string(), (dir / "x.pdf").string(), "--pins"},
      {"--pins", "9", (dir / "in.prn").string()},
  };
  for (const auto& args : bad_args) {
    const auto r = support::run_process(tool, {args, {}, {}});
    EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
    EXPECT_NE(r.err.find("usage: loan-print [--pins 24|9]"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "x.pdf"));
  }
  // A document sink with an option it does not know is a printer that is not
  // ready: nothing is printed on a model that was not asked for.
  for (const std::string prefix : {"pdf,pins=7:", "pdf,:", "pdf,pins=9,colour:", "pdf,pins9:"}) {
    platform::set_printer_sink(platform::make_printer_sink(prefix + (dir / "s-%n.pdf").string()));
    EXPECT_FALSE(printer::pr_ready(printer::pr_status())) << prefix;
    platform::printer_end();
  }
  platform::set_printer_sink(platform::make_printer_sink("pdf,pins=9"));
  EXPECT_FALSE(printer::pr_ready(printer::pr_status())) << "no path";
  platform::printer_end();
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "only the input";
}

}  // namespace
