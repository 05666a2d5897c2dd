// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the PDF printer: documents per print command, numbering, the default sink, the pictures, loan-print.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/printer_port.h"
#include "platform/surface.h"
#include "printer/channel.h"
#include "printer/plain_pdf.h"
#include "printer/render.h"
#include "printer/screen_frame_test.h"
#include "screens/hardcopy/hardcopy.h"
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
    hardcopy::reset();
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
  support::run_headless(hardcopy::hard_copy, "y");
  EXPECT_EQ(platform::printer_last_document(), (dir / "HC-2.pdf").string());
  support::run_headless(
      [] {
        printer::pr_status();
        printer::pr_text(
            "年間A\r\n\x0c"
            "B");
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
  {
    const support::CurrentDirectory in_dir(dir.path());
    ::unsetenv("LOAN_PRINTER");
    platform::printer_reset();
    support::run_headless(hardcopy::hard_copy, "y");
    support::run_headless(hardcopy::hard_copy, "y");
  }
  EXPECT_TRUE(looks_like_pdf(support::read_bytes(dir / "LOAN-1.pdf")));
  EXPECT_TRUE(looks_like_pdf(support::read_bytes(dir / "LOAN-2.pdf")));
}

// Renders a PDF's pages at 360 dpi with pdftoppm and counts, page by page,
// the dots that differ from the pages it was made of.
std::vector<int> dots_differing(const fs::path& pdftoppm, const std::string& pdf,
                                const std::vector<printer::Page>& pages) {
  support::TempDir dir;
  support::write_bytes(dir / "p.pdf", pdf);
  const auto r =
      support::run_process(pdftoppm, {{"-r", "360", "-mono", (dir / "p.pdf").string(), (dir / "p").string()}, {}, {}});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<fs::path> pbms;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().extension() == ".pbm") pbms.push_back(e.path());
  std::sort(pbms.begin(), pbms.end());
  EXPECT_EQ(pbms.size(), pages.size());
  std::vector<int> out;
  for (std::size_t p = 0; p < pbms.size() && p < pages.size(); ++p) {
    const std::string img = support::read_bytes(pbms[p]);
    const std::string head =
        "P4\n" + std::to_string(printer::kPageWidthDots) + " " + std::to_string(printer::kPageHeightDots) + "\n";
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
  hardcopy::hcopy(30, 0, 0, 639, 479);
  platform::printer_end();
  const std::vector<printer::Page> pages = printer::render(platform::printer_recorded());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(dots_differing(pdftoppm, *printer::write_pdf(pages), pages), std::vector<int>{0});
}

// Only the rows that hold dots become a page's image; wherever they stand, the
// picture is the same: a line in mid-page, a blank page, a bit image at the top
// margin, a page of text that runs onto the next.
TEST_F(Pdf, PartlyPrintedPagesHaveTheRenderedDotsToo) {
  const fs::path pdftoppm = host_program("pdftoppm");
  if (pdftoppm.empty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  using namespace std::string_literals;
  std::string s = "\n\n\n\nMid-page line 1,234,567\r\n\x0c"s;             // page 2: blank
  s += "\x0c\x1b*\x01\x03\x00\xff\x81\x01\x0c"s;                          // page 3: a bit image at the top margin
  for (int i = 0; i < 70; ++i) s += "Row " + std::to_string(i) + "\r\n";  // page 4 runs onto page 5
  s += "\x1b*\x01\x02\x00\x80\x80"s;
  const Bytes stream(s.begin(), s.end());
  const std::vector<printer::Page> pages = printer::render(stream);
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_TRUE(pages[1].blank());
  EXPECT_EQ(dots_differing(pdftoppm, *printer::render_pdf(stream), pages), (std::vector<int>{0, 0, 0, 0, 0}));
}

// The writer without cairo (the browser's) gives the same dots: a hard copy,
// a blank page, a bit image at the top margin, text running onto a next page.
TEST_F(Pdf, ThePlainWriterHasTheRenderedDotsOfEveryPage) {
  const fs::path pdftoppm = host_program("pdftoppm");
  if (pdftoppm.empty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  using namespace std::string_literals;
  draw_screen();
  platform::printer_use_memory();
  hardcopy::hcopy(30, 0, 0, 639, 479);
  platform::printer_end();
  Bytes stream = platform::printer_recorded();
  std::string s = "\x0c\x0c\x1b*\x01\x03\x00\xff\x81\x01\x0c"s;
  for (int i = 0; i < 70; ++i) s += "Row " + std::to_string(i) + " 年間\r\n";
  stream.insert(stream.end(), s.begin(), s.end());
  const std::vector<printer::Page> pages = printer::render(stream);
  ASSERT_EQ(pages.size(), 6u);  // the hard copy, a blank sheet, the bit image, three of text
  EXPECT_TRUE(pages[1].blank());
  EXPECT_EQ(dots_differing(pdftoppm, printer::render_plain_pdf(stream), pages), std::vector<int>(6, 0));
  EXPECT_EQ(page_count(printer::write_plain_pdf(pages)), 6);
}

TEST_F(Pdf, LoanPrintRendersACapturedStreamAndRefusesBadInput) {
  support::TempDir dir;
  platform::set_printer_sink(platform::make_printer_sink((dir / "LOAN.PRN").string()));
  draw_screen();
  support::run_headless(hardcopy::hard_copy, "y");
  support::run_headless(hardcopy::hard_copy, "y");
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
  const auto r =
      support::run_process(pdftoppm, {{"-r", "360", "-mono", "-singlefile", pdf.string(), out.string()}, {}, {}});
  if (r.status != 0) return -1;
  const std::string img = support::read_bytes(out.string() + ".pbm");
  const std::string head =
      "P4\n" + std::to_string(printer::kPageWidthDots) + " " + std::to_string(printer::kPageHeightDots) + "\n";
  const std::size_t stride = (printer::kPageWidthDots + 7) / 8;
  if (img.compare(0, head.size(), head) != 0 || img.size() != head.size() + stride * printer::kPageHeightDots)
    return -1;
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

TEST_F(Pdf, LoanPrintAndTheDocumentSinkPrintOnThe24PinHeadOrOnA9PinOneWhenAsked) {
  const fs::path pdftoppm = host_program("pdftoppm");
  if (pdftoppm.empty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  support::TempDir dir;
  printer_test::draw_frame();
  platform::set_printer_sink(platform::make_printer_sink((dir / "HC.PRN").string()));
  support::run_headless(hardcopy::hard_copy, "y");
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
      {"--pins=24", {"--pins=24"}, k24},
      {"--pins=9", {"--pins=9"}, k9},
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
    const auto r =
        support::run_process(tool, {{(dir / "HC.PRN").string(), (dir / "after.pdf").string(), "--pins", "9"}, {}, {}});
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
    support::run_headless(hardcopy::hard_copy, "y");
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
      {"--pins=7", (dir / "in.prn").string(), (dir / "x.pdf").string()},
      {"--pins=", (dir / "in.prn").string(), (dir / "x.pdf").string()},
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

// An option loan-print does not know is named, not read as a file, as loan-schedule names one.
TEST_F(Pdf, LoanPrintNamesAnOptionItDoesNotKnow) {
  support::TempDir dir;
  support::write_bytes(dir / "in.prn", "A\r\n");
  const fs::path tool = LOAN_PRINT_EXECUTABLE;
  const std::string in = (dir / "in.prn").string(), out = (dir / "x.pdf").string();
  const std::vector<std::vector<std::string>> cases = {
      {"--pin", "9", in, out}, {"--pins9", in, out}, {in, out, "--colour"}, {"--pin=9", in, out}, {"--", in, out}};
  for (const auto& args : cases) {
    const std::string& option = args[0].rfind("--", 0) == 0 ? args[0] : args[2];
    const auto r = support::run_process(tool, {args, {}, {}});
    EXPECT_EQ(r.status, 2) << option;
    EXPECT_EQ(r.err, "loan-print: unknown option " + option + "; usage: loan-print [--pins 24|9] FILE.PRN OUT.pdf\n");
    EXPECT_FALSE(fs::exists(out)) << option;
  }
}

// The output is never the input: by the same name, another name of the same
// file or a link to it, the stream stays as it was. "-" is standard output.
TEST_F(Pdf, LoanPrintRefusesToWriteOverItsInputAndWritesToStandardOutput) {
  support::TempDir dir;
  const fs::path tool = LOAN_PRINT_EXECUTABLE;
  const std::string stream = "Hello\r\n\x0cSecond page\r\n";
  support::write_bytes(dir / "IN.PRN", stream);
  fs::create_hard_link(dir / "IN.PRN", dir / "other.pdf");
  fs::create_symlink("IN.PRN", dir / "link.pdf");
  for (const char* out : {"IN.PRN", "./IN.PRN", "other.pdf", "link.pdf"}) {
    const auto r = support::run_process(tool, {{"IN.PRN", out}, {}, dir.path()});
    EXPECT_EQ(r.status, 2) << out;
    EXPECT_NE(r.err.find("is the input stream itself"), std::string::npos) << out << ": " << r.err;
    EXPECT_EQ(support::read_bytes(dir / "IN.PRN"), stream) << out;
  }
  const auto r = support::run_process(tool, {{"IN.PRN", "-"}, {}, dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(looks_like_pdf(r.out));
  EXPECT_EQ(page_count(r.out), 2);
  EXPECT_FALSE(fs::exists(dir / "-"));
}

// A PDF that cannot be written fails with status 2, as loan-schedule's
// output does, and leaves an old output file as it was and no temporary file.
TEST_F(Pdf, LoanPrintWriteFailuresExitTwo) {
  support::TempDir dir;
  const fs::path tool = LOAN_PRINT_EXECUTABLE;
  std::string stream;
  for (int i = 0; i < 40; ++i) stream += "Page " + std::to_string(i) + " of a long listing\r\n\x0c";
  support::write_bytes(dir / "IN.PRN", stream);
  support::write_bytes(dir / "old.pdf", "old document");
  {
    support::FileSizeLimit limit(4096);  // the disk fills up (the tool inherits the limit)
    const auto r = support::run_process(tool, {{"IN.PRN", "old.pdf"}, {}, dir.path()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write old.pdf"), std::string::npos) << r.err;
  }
  EXPECT_EQ(support::read_bytes(dir / "old.pdf"), "old document");
  const auto missing = support::run_process(tool, {{"IN.PRN", "nosuch/out.pdf"}, {}, dir.path()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot write nosuch/out.pdf"), std::string::npos) << missing.err;
  fs::create_directory(dir / "out.pdf");
  const auto directory = support::run_process(tool, {{"IN.PRN", "out.pdf"}, {}, dir.path()});
  EXPECT_EQ(directory.status, 2);
  EXPECT_EQ(support::names_in(dir.path()), (std::vector<std::string>{"IN.PRN", "old.pdf", "out.pdf"}));
}

// Inputs that are no printer stream on disk are refused at once with the
// reason and status 2: a FIFO, a link to a device, a file beyond 64 MiB.
TEST_F(Pdf, LoanPrintRefusesSpecialAndHugeInputs) {
  support::TempDir dir;
  const fs::path tool = LOAN_PRINT_EXECUTABLE;
  ASSERT_EQ(::mkfifo((dir / "fifo.prn").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "zero.prn");
  support::write_bytes(dir / "big.prn", "");
  fs::resize_file(dir / "big.prn", (std::uintmax_t{64} << 20) + 1);
  struct Case {
    const char* input;
    const char* why;
  };
  const Case cases[] = {
      {"fifo.prn", "not a regular file"}, {"zero.prn", "not a regular file"}, {"big.prn", "larger than 64 MiB"}};
  for (const Case& c : cases) {
    const auto r = support::run_process(tool, {{c.input, "out.pdf"}, {}, dir.path()});
    EXPECT_EQ(r.status, 2) << c.input;
    EXPECT_EQ(r.err, std::string("loan-print: cannot read ") + c.input + ": " + c.why + "\n");
    EXPECT_FALSE(fs::exists(dir / "out.pdf")) << c.input;
  }
}

// A stream cut off inside a command renders what it holds, and says so.
TEST_F(Pdf, LoanPrintWarnsOfAStreamEndingInsideACommand) {
  support::TempDir dir;
  const fs::path tool = LOAN_PRINT_EXECUTABLE;
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string stream;
    bool warned;
  };
  const Case cases[] = {
      {"whole", "Text\r\n\x0cMore\r\n"s, false},
      {"bit image cut", "Text\r\n\x0cMore\x1b*\x01\x10\x00\xff\xff"s, true},
      {"line spacing cut",
       "Text\r\n\x0cMore\x1b"
       "3"s,
       true},
      {"lone ESC", "Text\r\n\x0cMore\x1b"s, true},
  };
  for (const Case& c : cases) {
    support::write_bytes(dir / "IN.PRN", c.stream);
    fs::remove(dir / "out.pdf");
    const auto r = support::run_process(tool, {{"IN.PRN", "out.pdf"}, {}, dir.path()});
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(page_count(support::read_bytes(dir / "out.pdf")), 2) << c.name;
    EXPECT_EQ(r.err,
              c.warned
                  ? "loan-print: warning: IN.PRN ends inside a printer command; the pages hold what came before it\n"
                  : "")
        << c.name;
  }
}

// Thousands of pages go through page by page (their memory is measured in
// make bench): every page is in the document.
TEST_F(Pdf, LoanPrintRendersEveryPageOfALongStream) {
  support::TempDir dir;
  std::string stream;
  for (int i = 0; i < 3000; ++i) stream += "Page " + std::to_string(i) + "\r\n\x0c";
  support::write_bytes(dir / "IN.PRN", stream);
  const auto r = support::run_process(LOAN_PRINT_EXECUTABLE, {{"IN.PRN", "out.pdf"}, {}, dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(page_count(support::read_bytes(dir / "out.pdf")), 3000);
}

// The peak memory (in KiB) of a run of loan-print, and its status.
std::pair<long, int> loan_print_peak(const std::vector<std::string>& args, const fs::path& cwd) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv{const_cast<char*>(LOAN_PRINT_EXECUTABLE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(LOAN_PRINT_EXECUTABLE, argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  return {usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A stream is held once, not twice: loan-print's peak is the stream plus
// what one page and the PDF writer take, whatever the stream's size.
TEST_F(Pdf, LoanPrintHoldsTheStreamOnceWhateverItsSize) {
  support::TempDir dir;
  support::write_bytes(dir / "SMALL.PRN", "A\r\n");
  // One long line (one page), written a piece at a time: the peak of a child
  // counts the memory of this process when it forked.
  constexpr std::size_t kStream = std::size_t{48} << 20;
  {
    std::ofstream big(dir / "BIG.PRN", std::ios::binary);
    const std::string piece(std::size_t{1} << 20, 'A');
    for (std::size_t n = 0; n < kStream; n += piece.size()) big << piece;
  }
  const auto [small_peak, small_status] = loan_print_peak({"SMALL.PRN", "small.pdf"}, dir.path());
  const auto [big_peak, big_status] = loan_print_peak({"BIG.PRN", "big.pdf"}, dir.path());
  EXPECT_EQ(small_status, 0);
  EXPECT_EQ(big_status, 0);
  const long stream_kib = static_cast<long>(kStream / 1024);
  EXPECT_LT(big_peak - small_peak, stream_kib + 8 * 1024)
      << "peak " << big_peak << " KiB for a stream of " << stream_kib;
}

// At most kPageBound pages: a stream of more is refused before anything is
// written, by loan-print (with its message) and by the pdf: sink alike.
TEST_F(Pdf, AStreamOfMorePagesThanTheBoundIsRefused) {
  support::TempDir dir;
  const std::string at_bound(printer::kPageBound, '\x0c');  // each form feed ejects one sheet
  const std::string past_bound = at_bound + "X";
  support::write_bytes(dir / "AT.PRN", at_bound);
  support::write_bytes(dir / "PAST.PRN", past_bound);
  support::write_bytes(dir / "FLOOD.PRN", std::string(std::size_t{16} << 20, '\x0c'));
  const auto ok = support::run_process(LOAN_PRINT_EXECUTABLE, {{"AT.PRN", "at.pdf"}, {}, dir.path()});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(page_count(support::read_bytes(dir / "at.pdf")), printer::kPageBound);
  for (const char* in : {"PAST.PRN", "FLOOD.PRN"}) {
    for (const char* out : {"past.pdf", "-"}) {
      const auto r = support::run_process(LOAN_PRINT_EXECUTABLE, {{in, out}, {}, dir.path()});
      EXPECT_EQ(r.status, 2) << in << " " << out;
      EXPECT_EQ(r.err, std::string("loan-print: ") + in + " makes more than 10000 pages; nothing was written\n");
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_FALSE(fs::exists(dir / "past.pdf"));
  EXPECT_EQ(printer::kPageBound, 10'000);
  EXPECT_FALSE(printer::render_pdf(Bytes(past_bound.begin(), past_bound.end())));
}

}  // namespace
