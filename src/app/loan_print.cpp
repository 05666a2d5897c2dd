// main() of loan-print: renders a printer stream captured with a file sink (FILE.PRN) to a PDF.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "printer/render.h"

namespace {

constexpr int kBadInput = 2;
// Output that cannot be written fails like bad input, as loan-schedule's does.
constexpr int kCannotWrite = 2;

int usage() {
  std::fprintf(stderr, "usage: loan-print FILE.PRN OUT.pdf\n");
  return kBadInput;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool write_stdout(const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(STDOUT_FILENO, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  const std::string in_path = argv[1], out_path = argv[2];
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
  // "-" is standard output. The output is never the input itself (by any
  // name or link): replacing it would destroy the captured stream.
  const bool to_stdout = out_path == "-";
  struct stat in_st {}, out_st {};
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
  printer::PdfWriter pdf([&](const char* data, std::size_t n) { return to_stdout ? write_stdout(data, n) : file.write(data, n); });
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
  const printer::RenderResult rendered =
      printer::render(bytes, stream.size(), [&pdf](const printer::Page& page) { return pdf.add_page(page); });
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
