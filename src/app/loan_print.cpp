// main() of loan-print: renders a printer stream captured with a file sink (FILE.PRN) to a PDF.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "printer/render.h"

namespace {

constexpr int kBadInput = 2;

int usage() {
  std::fprintf(stderr, "usage: loan-print [--pins 24|9] FILE.PRN OUT.pdf\n");
  return kBadInput;
}

}  // namespace

int main(int argc, char** argv) {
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
