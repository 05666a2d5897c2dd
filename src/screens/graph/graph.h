// The repayment graphs: principal, interest and repayment lines of all loans or of one loan.
#pragma once
#include <cstdint>

namespace graph {

// Scale of the current graph, recomputed by bscl() for slot ni.
extern double ktw;     // years between ticks of the year axis
extern double ktn;     // number of year ticks
extern double kt;      // length of the year axis, years
extern double kt1;     // room left of the amount axis, years
extern double hgokei;  // total repayment of the loan, 万
extern double kngkw;   // amount between ticks of the amount axis, 万
extern double kngkn;   // number of amount ticks
extern double kww;     // first steps per tick, keeping 12 ticks or fewer
extern double kngk;    // length of the amount axis, 万
extern double kngk1;   // room below the year axis, 万

// Layout of the current screen (one loan or all loans).
extern double rw1;   // room left of the amount axis as a fraction of kt
extern double rk1;   // room below the year axis as a fraction of kngk
extern double vwx;   // x of the loan's title as a fraction of kt
extern double vwy;   // y of the loan's title as a fraction of kngk, down from pixel row 8
extern double vw20;  // world y of the bottom edge of the year-axis title

// Line colours of the four quantities.
inline constexpr std::int16_t kBalanceColour = 4;      // 元金残
inline constexpr std::int16_t kInterestColour = 2;     // 利息累計
inline constexpr std::int16_t kYearlyColour = 5;       // 年償還額
inline constexpr std::int16_t kCumulativeColour = 14;  // 償還累計

void agraph();                // the graph screen and its menu loop
void bgrha();                 // all loans, one cell each
void bgrhn(std::int16_t k);   // loan k - 1 over the whole screen
void bscl();                  // the scale of slot ni
void bgrhini();               // axes, ticks, numbers and titles of slot ni in the current window
void bgraph();                // the four lines of slot ni in the current window
void aview(std::int16_t slot);  // selects and frames the cell of a slot
void nview();                 // clears the whole screen
void vwreset();               // whole-screen viewport and window, then clears the screen

// Program-start state, for the test harness.
void reset();

}  // namespace graph
