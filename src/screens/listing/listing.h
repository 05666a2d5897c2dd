// SPDX-License-Identifier: GPL-2.0-or-later
// The listing screen: one loan's schedule as a yearly or monthly table, its menu, paging and loan header.
#pragma once
#include <cstdint>

namespace listing {

inline constexpr int kMenuRows = 16;
inline constexpr int kMenuRowBytes = 48;  // room for 16 CP932 bytes written as UTF-8

// Listing state. The start year `ns` and the unit `mysw` live with the plan
// settings (plan/plan.h), the current slot `ni` with the entry cursor.
struct ListingState {
  std::int16_t ne = 0;   // last year of the yearly page
  std::int16_t nsw = 0;  // ns before a paging step
  std::int16_t ms = 0;   // number of the first month of year ns, counted from the loan's first month
  char amenu[kMenuRows][kMenuRowBytes] = {};  // the menu rows; rows 4 and 6 show the start year and unit
  std::int16_t PRN = 0;                       // printer status read at the start of the last print command
};
// The listing state is one struct: reset() assigns it afresh, and the starting values below are
// the only ones; the names below the struct are references into it.
extern ListingState listing_state;

inline std::int16_t& ne = listing_state.ne;
inline std::int16_t& nsw = listing_state.nsw;
inline std::int16_t& ms = listing_state.ms;
inline char (&amenu)[kMenuRows][kMenuRowBytes] = listing_state.amenu;
inline std::int16_t& PRN = listing_state.PRN;

// The listing screen; returns when the user chooses END (ns is then 1 again).
void aprt();

// Screen half (listing/screen.cpp).
void nenchk();               // clamps ns to the term, rewrites menu row 4, sets ne
void mthchk();               // clamps ns to the term, rewrites menu row 4, sets ms
void ymprt();                // the table of slot ni in the current unit, if the slot is in use
void bprt1(std::int16_t k);  // makes slot k - 1 current and draws its table
void bprt2();                // asks for the start year
void bprt3();                // switches between yearly and monthly
void nprt();                 // next page
void bprt();                 // previous page
void n1prt();                // next page of the yearly table
void b1prt();                // previous page of the yearly table

// Tables (listing/tables.cpp).
void spcprt(std::int16_t first, std::int16_t last);  // blanks text rows first..last (columns 0-78)
void yprt();                                         // the yearly table from ns
void mprt();                                         // the monthly table of year ns
void hdrprt();                                       // the loan header of slot ni, rows 0-2 (the graphs reuse it)
void hdrprt1();                                      // headings of the yearly table
void hdrprt2();                                      // heading of the monthly table
void year_rows();                                    // the rows of years ns..ne, from text row 5
void y1prt(std::int16_t a, std::int16_t row);
void m1prt(std::int16_t k);  // month k at the current position
void m2prt(std::int16_t k);  // bonus instalment k at the current position
void m3prt();                // the year's total at the current position

// Year a of slot ni into calc's si, gi, ri, di, tri, with the final-year
// adjustment applied when a is the last year of the term.
void year_figures(std::int16_t a);

// Program-start state, for the test harness.
void reset();

}  // namespace listing
