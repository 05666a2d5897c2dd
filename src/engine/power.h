// SPDX-License-Identifier: GPL-2.0-or-later
// x^y with the same bits on every target.
#pragma once

namespace engine {

// x^y as glibc's pow gives it on x86-64 (its FMA build), computed here so that a target
// with another C library (musl in WebAssembly) gets the same last bit: the growth-rate
// solver and the level instalment turn a last bit of (1 + r)^n into a yen now and then.
// Not always the correctly rounded power (nor is glibc's); the same one everywhere.
double power(double x, double y);

}  // namespace engine
