// main() of loan-print: renders a printer stream captured with a file sink (FILE.PRN) to a PDF.
#include <cstdio>
#include <string>
#include <vector>

#include "app/standard_options.h"
#include "platform/files.h"
#include "printer/render.h"

namespace {

constexpr int kBadInput = 2;

constexpr const char* kHelp =
    "Usage: loan-print [--pins 24|9] FILE.PRN OUT.pdf\n"
    "       loan-print --help | --version\n"
    "Renders a printer stream captured by the loan program (LOAN_PRINTER=FILE.PRN)\n"
    "to a PDF, as the pdf: printer sink does: kanji-mode text, line spacing, form\n"
    "feeds and bit-image hard copies, one PDF page per printer page.\n"
    "\n"
    "Options:\n"
    "  --pins 24|9   the printer model: a 24-pin kanji printer (the default) or a\n"
    "                9-pin one (1/216-inch feeds, 1/72-inch bit-image rows)\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the PDF was written\n"
    "  1  the PDF could not be made or written\n"
    "  2  wrong arguments, or the stream cannot be read or is empty\n"
    "\n"
    "See loan-print(1).\n";

int usage() {
  std::fprintf(stderr, "usage: loan-print [--pins 24|9] FILE.PRN OUT.pdf\n");
  return kBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = app::standard_options(argc, argv, "loan-print", kHelp)) return *status;
  printer::RenderOptions options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--pins") {
      // The printer model: 24 pins (the default) or 9.
      if (i + 1 == argc || !printer::parse_pins(argv[++i], options.model)) return usage();
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return usage();
  const std::string in_path = files[0], out_path = files[1];
  std::string stream;
  if (!platform::read_file(in_path, stream)) {
    std::fprintf(stderr, "loan-print: cannot read %s\n", in_path.c_str());
    return kBadInput;
  }
  if (stream.empty()) {
    std::fprintf(stderr, "loan-print: %s holds no printer data\n", in_path.c_str());
    return kBadInput;
  }
  const std::vector<std::uint8_t> bytes(stream.begin(), stream.end());
  const std::string pdf = printer::render_pdf(bytes, options);
  if (pdf.empty()) {
    std::fprintf(stderr, "loan-print: the PDF could not be made\n");
    return 1;
  }
  if (platform::replace_file(out_path, pdf) != platform::WriteResult::ok) {
    std::fprintf(stderr, "loan-print: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}
