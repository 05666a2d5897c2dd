// SPDX-License-Identifier: GPL-2.0-or-later
// --help and --version of the executables: the text on standard output, status 0 (1 when it cannot be written).
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "loan_version.h"

namespace app {

// Writes text to standard output; the status is 1, after a line on standard
// error, when it cannot all be written (a full disk, a closed pipe).
inline int print_text(std::string_view program, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written) {
    std::fprintf(stderr, "%.*s: cannot write the output\n", static_cast<int>(program.size()), program.data());
    return 1;
  }
  return 0;
}

// The status of "--help" (or "-h") or "--version" when one of them is among
// the arguments (the first wins), otherwise nothing: the program then reads
// its arguments as before. With an empty help text "--help" and "-h" are left
// to the program's own argument parsing.
inline std::optional<int> standard_options(int argc, char** argv, std::string_view program, std::string_view help) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if ((a == "--help" || a == "-h") && !help.empty()) return print_text(program, help);
    if (a == "--version") {
      std::string text(program);
      text += " " LOAN_VERSION "\n";
      return print_text(program, text);
    }
  }
  return std::nullopt;
}

}  // namespace app
