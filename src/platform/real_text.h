// SPDX-License-Identifier: GPL-2.0-or-later
// Decimal text of doubles, exact and the same on every target: the one reader and writer of real numbers.
//
// The C++ library of the WebAssembly build has no floating-point
// std::from_chars or std::to_chars; these give their results with the C
// library's correctly rounded conversions (the program never changes the C
// locale, so the point is always ".").
#pragma once
#include <string>
#include <system_error>

namespace platform {

struct RealRead {
  const char* ptr;  // the first character not read
  std::errc ec;     // {} / invalid_argument (nothing read) / result_out_of_range
};

// As std::from_chars(first, last, value) for a double in the general format:
// an optional "-", digits with an optional point and exponent, or inf,
// infinity, nan, nan(...); no leading space or "+". Rounded to nearest. When
// nothing is read, or the value is beyond a double (ec result_out_of_range,
// ptr past the number), value is left as it was.
RealRead read_real(const char* first, const char* last, double& value);

// As std::to_chars(first, last, value): the shortest text that reads back as
// value, in fixed notation unless scientific is shorter.
std::string real_text(double value);

}  // namespace platform
