// SPDX-License-Identifier: GPL-2.0-or-later
// The loan plan record: five lender slots, name tables, working settings and the entry cursor.
#pragma once

#include <cstdint>
#include <string>

namespace plan {

inline constexpr int kSlots = 5;   // lender slots 0-4
inline constexpr int kStages = 3;  // rate stages 0-2

// Name tables (UTF-8).
extern const char* const tnam[8];   // lender categories, tnam[nam - 1]
extern const char* const tmhd1[3];  // methods, tmhd1[mthod1 - 1]
extern const char* const tmhd2[3];  // step options, tmhd2[mthod2 - 1]
extern const char* const tren[5];   // slot numerals "１".."５"
extern const char* const tyus[5];   // slot titles "融資先 １".."融資先 ５"
extern const char* const my[2];     // listing unit: my[mysw], "月" / "年"
extern const char* const kak1;      // "（"
extern const char* const kak2;      // "）"

// The module's state, in one struct: a reset is an assignment, and the starting
// values below are the only ones. The program uses the fields by their names,
// references into `state` declared after it.
struct Working {
  // Plan fields, one element per lender slot; stage arrays are [stage][slot].
  // Amounts are in units of 10,000 yen.
  int16_t iexist[kSlots] = {};         // 1 when the slot is in use
  int16_t nam[kSlots] = {};            // lender category 1-8, 0 = not chosen
  double rentl[kSlots] = {};           // loan amount
  double rentm[kSlots] = {};           // part repaid by monthly instalments
  double rentb[kSlots] = {};           // part repaid by bonus instalments (rentl - rentm)
  int16_t kterm[kSlots] = {};          // repayment term in years, 1-35
  int16_t mthod1[kSlots] = {};         // 1 level, 2 equal principal, 3 graduated
  int16_t mthod2[kSlots] = {};         // 1 none, 2 step, 3 "yutori"
  int16_t ktrm[kStages][kSlots] = {};  // length of each rate stage in years
  double ritu[kStages][kSlots] = {};   // annual rate of each stage in percent

  // Working settings.
  int16_t man = 10000;  // yen per entered unit (10000)
  int16_t mth = 1200;   // annual percent -> monthly rate divisor (1200)
  int16_t bou = 200;    // annual percent -> bonus-period rate divisor (200)
  double dinc = 1.0;    // graduated loan: first-year payment / first month's interest
  int16_t ns = 1;       // listing start year / year whose months are shown (1-based)
  int16_t mysw = 1;     // listing unit: 1 yearly, 0 monthly
  int16_t gcf = 15;     // lender table text colour
  int16_t gcr = 2;      // colour of the heading numeral of the slot being edited
  int16_t gcy = 14;     // field cursor colour
  int16_t gcb = 0;      // background colour
};

struct State {
  Working working;  // the plan and the working settings, started afresh by linit()

  // Settings fixed for the whole run.
  int16_t no_color = 16;   // 16, or 8 after "-8"
  int16_t prt_type = 256;  // 256, or 512 after "-nm"
  int16_t extended = 0;    // 1 after "-x": the extended mode
  std::string path;        // current directory with its "*.*" pattern

  // Entry cursor.
  int16_t ni = 0;      // current lender slot 0-4
  int16_t nl = 0;      // text row of the field being edited
  int16_t nr = 0;      // nam[ni] - 1, category index into the rate table
  int16_t cancel = 0;  // 1 after the user backed out with "."
};

extern State state;

inline int16_t (&iexist)[kSlots] = state.working.iexist;
inline int16_t (&nam)[kSlots] = state.working.nam;
inline double (&rentl)[kSlots] = state.working.rentl;
inline double (&rentm)[kSlots] = state.working.rentm;
inline double (&rentb)[kSlots] = state.working.rentb;
inline int16_t (&kterm)[kSlots] = state.working.kterm;
inline int16_t (&mthod1)[kSlots] = state.working.mthod1;
inline int16_t (&mthod2)[kSlots] = state.working.mthod2;
inline int16_t (&ktrm)[kStages][kSlots] = state.working.ktrm;
inline double (&ritu)[kStages][kSlots] = state.working.ritu;
inline int16_t& man = state.working.man;
inline int16_t& mth = state.working.mth;
inline int16_t& bou = state.working.bou;
inline double& dinc = state.working.dinc;
inline int16_t& ns = state.working.ns;
inline int16_t& mysw = state.working.mysw;
inline int16_t& gcf = state.working.gcf;
inline int16_t& gcr = state.working.gcr;
inline int16_t& gcy = state.working.gcy;
inline int16_t& gcb = state.working.gcb;
inline int16_t& no_color = state.no_color;
inline int16_t& prt_type = state.prt_type;
inline int16_t& extended = state.extended;
inline std::string& path = state.path;
inline int16_t& ni = state.ni;
inline int16_t& nl = state.nl;
inline int16_t& nr = state.nr;
inline int16_t& cancel = state.cancel;

// The directory pattern of the plan-file commands for a directory.
std::string directory_pattern(const std::string& dir);

// Resets the plan and the working settings (start of a working cycle).
// Leaves the entry cursor, the fixed settings and path alone.
void linit();

// Program-start state of everything in this module (for the test harness).
void reset();

}  // namespace plan
