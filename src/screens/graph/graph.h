// SPDX-License-Identifier: GPL-2.0-or-later
// The repayment graphs: principal, interest and repayment lines of all loans or of one loan.
#pragma once
#include <cstdint>

namespace graph {

// The graph state. The scale and the layout of the current graph, in one
// struct: reset() assigns it afresh, and the starting values below are the
// only ones; the names below the struct are references into it.
struct GraphState {
  // Scale of the current graph, recomputed by bscl() for slot ni.
  double ktw = 0;     // years between ticks of the year axis
  double ktn = 0;     // number of year ticks
  double kt = 0;      // length of the year axis, years
  double kt1 = 0;     // room left of the amount axis, years
  double hgokei = 0;  // total repayment of the loan, 万
  double kngkw = 0;   // amount between ticks of the amount axis, 万
  double kngkn = 0;   // number of amount ticks
  double kww = 0;     // first steps per tick, keeping 12 ticks or fewer
  double kngk = 0;    // length of the amount axis, 万
  double kngk1 = 0;   // room below the year axis, 万

  // Layout of the current screen (one loan or all loans).
  double rw1 = 0;   // room left of the amount axis as a fraction of kt
  double rk1 = 0;   // room below the year axis as a fraction of kngk
  double vwx = 0;   // x of the loan's title as a fraction of kt
  double vwy = 0;   // y of the loan's title as a fraction of kngk, down from pixel row 8
  double vw20 = 0;  // world y of the bottom edge of the year-axis title
};

extern GraphState graph_state;

inline double& ktw = graph_state.ktw;
inline double& ktn = graph_state.ktn;
inline double& kt = graph_state.kt;
inline double& kt1 = graph_state.kt1;
inline double& hgokei = graph_state.hgokei;
inline double& kngkw = graph_state.kngkw;
inline double& kngkn = graph_state.kngkn;
inline double& kww = graph_state.kww;
inline double& kngk = graph_state.kngk;
inline double& kngk1 = graph_state.kngk1;
inline double& rw1 = graph_state.rw1;
inline double& rk1 = graph_state.rk1;
inline double& vwx = graph_state.vwx;
inline double& vwy = graph_state.vwy;
inline double& vw20 = graph_state.vw20;

// Line colours of the four quantities.
inline constexpr std::int16_t kBalanceColour = 4;      // 元金残
inline constexpr std::int16_t kInterestColour = 2;     // 利息累計
inline constexpr std::int16_t kYearlyColour = 5;       // 年償還額
inline constexpr std::int16_t kCumulativeColour = 14;  // 償還累計

void agraph();                  // the graph screen and its menu loop
void bgrha();                   // all loans, one cell each
void bgrhn(std::int16_t k);     // loan k - 1 over the whole screen
void bscl();                    // the scale of slot ni
void bgrhini();                 // axes, ticks, numbers and titles of slot ni in the current window
void bgraph();                  // the four lines of slot ni in the current window
void aview(std::int16_t slot);  // selects and frames the cell of a slot
void nview();                   // clears the whole screen
void vwreset();                 // whole-screen viewport and window, then clears the screen

// Program-start state, for the test harness.
void reset();

}  // namespace graph
