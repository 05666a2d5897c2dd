// The loan plan record: five lender slots, name tables, working settings and the entry cursor.
#pragma once

#include <cstdint>
#include <string>

namespace plan {

inline constexpr int kSlots = 5;   // lender slots 0-4
inline constexpr int kStages = 3;  // rate stages 0-2

// Plan fields, one element per lender slot; stage arrays are [stage][slot].
// Amounts are in units of 10,000 yen.
extern int16_t iexist[kSlots];        // 1 when the slot is in use
extern int16_t nam[kSlots];           // lender category 1-8, 0 = not chosen
extern double rentl[kSlots];          // loan amount
extern double rentm[kSlots];          // part repaid by monthly instalments
extern double rentb[kSlots];          // part repaid by bonus instalments (rentl - rentm)
extern int16_t kterm[kSlots];         // repayment term in years, 1-35
extern int16_t mthod1[kSlots];        // 1 level, 2 equal principal, 3 graduated
extern int16_t mthod2[kSlots];        // 1 none, 2 step, 3 "yutori"
extern int16_t ktrm[kStages][kSlots]; // length of each rate stage in years
extern double ritu[kStages][kSlots];  // annual rate of each stage in percent

// Name tables (UTF-8).
extern const char* const tnam[8];   // lender categories, tnam[nam - 1]
extern const char* const tmhd1[3];  // methods, tmhd1[mthod1 - 1]
extern const char* const tmhd2[3];  // step options, tmhd2[mthod2 - 1]
extern const char* const tren[5];   // slot numerals "１".."５"
extern const char* const tyus[5];   // slot titles "融資先 １".."融資先 ５"
extern const char* const my[2];     // listing unit: my[mysw], "月" / "年"
extern const char* const kak1;      // "（"
extern const char* const kak2;      // "）"

// Working settings, reset at the start of every working cycle by linit().
extern int16_t man;   // yen per entered unit (10000)
extern int16_t mth;   // annual percent -> monthly rate divisor (1200)
extern int16_t bou;   // annual percent -> bonus-period rate divisor (200)
extern double dinc;   // graduated loan: first-year payment / first month's interest
extern int16_t ns;    // listing start year / year whose months are shown (1-based)
extern int16_t mysw;  // listing unit: 1 yearly, 0 monthly
extern int16_t gcf;   // lender table text colour
extern int16_t gcr;   // colour of the heading numeral of the slot being edited
extern int16_t gcy;   // field cursor colour
extern int16_t gcb;   // background colour

// Settings fixed for the whole run.
extern int16_t no_color;  // 16, or 8 after "-8"
extern int16_t prt_type;  // 256, or 512 after "-nm"
extern int16_t extended;  // 1 after "-x": the extended mode
extern std::string path;  // current directory with its "*.*" pattern
// The directory pattern of the plan-file commands for a directory.
std::string directory_pattern(const std::string& dir);

// Entry cursor.
extern int16_t ni;      // current lender slot 0-4
extern int16_t nl;      // text row of the field being edited
extern int16_t nr;      // nam[ni] - 1, category index into the rate table
extern int16_t cancel;  // 1 after the user backed out with "."

// Resets the plan and the working settings (start of a working cycle).
// Leaves the entry cursor, the fixed settings and path alone.
void linit();

// Program-start state of everything in this module (for the test harness).
void reset();

}  // namespace plan
