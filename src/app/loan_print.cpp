// SPDX-License-Identifier: GPL-2.0-or-later
// main() of loan-print: renders a printer stream captured with a file sink (FILE.PRN) to a PDF.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/standard_options.h"
#include "platform/files.h"
#include "printer/render.h"

namespace {

constexpr int kBadInput = 2;
// Output that cannot be written fails like bad input, as loan-schedule's does.
constexpr int kCannotWrite = 2;

constexpr const char* kHelp =
    "Usage: loan-print [--pins 24|9] FILE.PRN OUT.pdf\n"
    "       loan-print -h | --help | --version\n"
    "Renders a printer stream captured by the loan program (LOAN_PRINTER=FILE.PRN)\n"
    "to a PDF, as the pdf: printer sink does: kanji-mode text, line spacing, form\n"
    "feeds and bit-image hard copies, one PDF page per printer page. OUT.pdf \"-\" is\n"
    "standard output; the output may not be the input stream itself.\n"
    "\n"
    "Options:\n"
    "  --pins 24|9   the printer model: a 24-pin kanji printer (the default) or a\n"
    "                9-pin one (1/216-inch feeds, 1/72-inch bit-image rows);\n"
    "                also written --pins=9\n"
    "  -h, --help    show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the PDF was written\n"
    "  1  the PDF could not be made\n"
    "  2  wrong arguments, the stream cannot be read (not a regular file, over\n"
    "     64 MiB), is empty or makes more than 10000 pages, or the output cannot\n"
    "     be written\n"
    "\n"
    "See loan-print(1).\n";

constexpr const char* kUsage = "usage: loan-print [--pins 24|9] FILE.PRN OUT.pdf";

int usage() {
  std::fprintf(stderr, "%s\n", kUsage);
  return kBadInput;
}

// Mended: an option that is not --pins is named, as loan-schedule names one, not read as a file.
int unknown_option(const char* arg) {
  std::fprintf(stderr, "loan-print: unknown option %s; %s\n", arg, kUsage);
  return kBadInput;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = app::standard_options(argc, argv, "loan-print", kHelp)) return *status;
  printer::RenderOptions options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      files.push_back(arg);
      continue;
    }
    // The printer model, 24 pins (the default) or 9: "--pins 9" or "--pins=9".
    const std::size_t eq = arg.find('=');
    if (arg.substr(0, eq) != "--pins") return unknown_option(argv[i]);
    if (eq == std::string::npos) {
      if (i + 1 == argc) return usage();
      arg = argv[++i];
    } else {
      arg.erase(0, eq + 1);
    }
    if (!printer::parse_pins(arg, options.model)) return usage();
  }
  if (files.size() != 2) return usage();
  const std::string in_path = files[0], out_path = files[1];
  std::string stream;
  // Only a regular file of at most 64 MiB is read: a FIFO or a device is refused, not waited on.
  if (const platform::ReadResult r = platform::read_file(in_path, stream, platform::kPrinterStreamBound); !r) {
    std::fprintf(stderr, "loan-print: cannot read %s: %s\n", in_path.c_str(), r.why.c_str());
    return kBadInput;
  }
  if (stream.empty()) {
    std::fprintf(stderr, "loan-print: %s holds no printer data\n", in_path.c_str());
    return kBadInput;
  }
  // Mended: a stream of more pages than the bound is refused before anything
  // is written (memory, time and output stay bounded whatever the stream).
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
  if (printer::count_pages(bytes, stream.size(), printer::kPageBound, options) > printer::kPageBound) {
    std::fprintf(stderr, "loan-print: %s makes more than %d pages; nothing was written\n", in_path.c_str(),
                 printer::kPageBound);
    return kBadInput;
  }
  // "-" is standard output. The output is never the input itself (by any
  // name or link): replacing it would destroy the captured stream.
  const bool to_stdout = out_path == "-";
  struct stat in_st {
  }, out_st{};
  const bool in_known = ::stat(in_path.c_str(), &in_st) == 0;
  const bool out_known = to_stdout ? ::fstat(STDOUT_FILENO, &out_st) == 0 : ::stat(out_path.c_str(), &out_st) == 0;
  if (in_known && out_known && same_file(in_st, out_st)) {
    std::fprintf(stderr, "loan-print: the output %s is the input stream itself\n", out_path.c_str());
    return kBadInput;
  }
  platform::FileReplacement file;
  if (!to_stdout && file.open(out_path) != platform::WriteResult::ok) {
    std::fprintf(stderr, "loan-print: cannot write %s\n", out_path.c_str());
    return kCannotWrite;
  }
  // Each page goes into the PDF, and the PDF to its file, as soon as it is
  // finished: memory does not grow with the number of pages.
  printer::PdfWriter pdf([&](const char* data, std::size_t n) {
    return to_stdout ? platform::write_all(STDOUT_FILENO, data, n) : file.write(data, n);
  });
  const printer::RenderResult rendered = printer::render(
      bytes, stream.size(), [&pdf](const printer::Page& page) { return pdf.add_page(page); }, options);
  const bool made = pdf.finish();
  if (!made && !pdf.output_failed()) {
    std::fprintf(stderr, "loan-print: the PDF could not be made\n");
    return 1;
  }
  if (!made || (!to_stdout && file.commit() != platform::WriteResult::ok)) {
    std::fprintf(stderr, "loan-print: cannot write %s\n", to_stdout ? "to standard output" : out_path.c_str());
    return kCannotWrite;
  }
  // A stream cut off inside a command is rendered as far as it goes, and said so.
  if (rendered.cut_short) {
    std::fprintf(stderr, "loan-print: warning: %s ends inside a printer command; the pages hold what came before it\n",
                 in_path.c_str());
  }
  return 0;
}
