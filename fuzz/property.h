// SPDX-License-Identifier: GPL-2.0-or-later
// The property checks of the fuzz targets: a property that fails says which, and stops with a report of its own.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz

#define CHECK(cond) ((cond) ? (void)0 : fuzz::fail(#cond))
