// SPDX-License-Identifier: GPL-2.0-or-later
// Schedules period by period as values, with one-off prepayments that shorten the term or lower the instalments.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/rounding.h"
#include "engine/schedule.h"

namespace engine {

// How a prepayment is used: the instalment stays and the loan ends sooner, or
// the end stays and the instalments are lowered.
enum class PrepayMode { shorten, reduce };

// A one-off repayment made together with the regular instalment of month
// `month` (1-12) of loan year `year` (1-based), in yen.
struct Prepayment {
  int year = 0;
  int month = 0;
  double amount = 0;
  PrepayMode mode = PrepayMode::shorten;
};

// The prepayments of each plan slot (slot i's at i), each slot repaid with its own.
using SlotPrepayments = std::array<std::vector<Prepayment>, kSlots>;

enum class Method { level, equal_principal, graduated };

// A rate stage as the stage table gives it: the years it covers and the years
// over which its instalment is computed (the term left, or a step option's 50
// or 75 years).
struct RateStage {
  int first_year = 1;
  int last_year = 1;
  int basis_years = 1;
  double percent = 0;
};

// One loan of a plan as the schedules repay it. Level loans use every stage
// (the stages cover years 1 to the term in order); equal principal and
// graduated loans use the first stage's rate for the whole term.
struct LoanTerms {
  Method method = Method::level;
  int term = 1;        // years, 1-35
  double monthly = 0;  // principal of the monthly-repaid part, yen
  double bonus = 0;    // principal of the bonus-repaid part, yen
  std::vector<RateStage> stages;
  double first_payment = 0;                // graduated: monthly instalment of year 1
  double growth = 0;                       // graduated: yearly growth of the monthly instalment
  Rounding rounding = Rounding::truncate;  // how interest and instalments become whole yen
};

// One instalment: payment = principal + interest; prepaid is paid on top of it;
// balance and cumulative interest are those after both.
struct Period {
  double payment = 0;
  double principal = 0;
  double interest = 0;
  double balance = 0;
  double cumulative = 0;
  double prepaid = 0;
};

// Every period of the term of both parts: 12 a year for the monthly part, 2 a
// year for the bonus part (entry 0 is period 1). Periods after a part has been
// repaid are zero, with the balance 0 and the cumulative interest kept.
struct LoanSchedule {
  std::vector<Period> monthly;
  std::vector<Period> bonus;
};

// The loan repaid with the given prepayments (whose years must lie within the
// term and whose months must be distinct; at most one falls on an instalment).
// Without prepayments this is the schedule the yearly and monthly tables show,
// the last instalment of the term settling the balance.
//
// A prepayment goes wholly to the principal of the monthly part, or to the
// bonus part when the monthly part's principal is not above 0; on the bonus
// part it is made with bonus instalment 1 of its year for months 1-6 and with
// bonus instalment 2 for months 7-12. It is paid after the regular instalment
// and is held to the balance left after it, so an amount above the balance
// repays the rest and no more, and a prepayment after its part has been
// repaid repays nothing. The period in which the regular principal reaches the
// balance is the last of its part and pays the balance and its interest.
//
// shorten: the instalment stays (a graduated loan keeps its growing
// instalments). The part's end moves to the period in which the instalment
// repays the balance at the rate in force; a later rate stage keeps its years
// and computes its instalment to end there. In the first stage of a step
// option, whose instalment is that of a 50- or 75-year loan, the instalment
// stays to the end of the stage; the next stage pays the instalment it pays
// without the shortenings (the plan's own, or after a reduce the reduced one)
// and the end moves to the period in which that repays the balance, so no
// later instalment rises above it to catch up.
// reduce: the end stays. From the next period, level instalments are the
// level instalment of the balance over the periods left (for the first stage
// of a step option: left of its 50- or 75-year basis), equal principal repays
// the balance over the periods left (balance / periods, truncated), and every
// later graduated instalment is scaled by the ratio of the balance after to
// the balance before the prepayment.
LoanSchedule repay(const LoanTerms& loan, const std::vector<Prepayment>& prepayments);

// A prepayment paid on top of a period's instalment: held to the balance left, so
// that it repays the rest and no more; balance and the row's prepaid and balance
// follow. What it paid (0 when nothing was left to repay).
double pay_prepayment(double amount, double& balance, Period& row);

// Whether repay puts the loan's prepayments on its bonus part (the monthly
// part's principal is not above 0 and the bonus part's is).
bool prepays_bonus(const LoanTerms& loan);

// The figures of loan year `year` (1-based) of a schedule, both parts together.
Period year_figures(const LoanSchedule& s, int year);

// Totals of a schedule.
struct LoanTotals {
  double first_monthly = 0;     // the instalment of month 1
  double first_bonus = 0;       // bonus instalment 1 of year 1
  double first_year_total = 0;  // the instalments of year 1 (prepayments not counted)
  double total_paid = 0;        // every instalment and prepayment
  double total_interest = 0;
  int months = 0;      // monthly instalments paid (other than 0 yen)
  int last_year = 0;   // the last year in which anything is paid
  int last_month = 0;  // the last month in which anything is paid, counted from the first
                       // instalment (bonus instalment b of a year falls in its month 6b)
};
LoanTotals totals(const LoanSchedule& s);

// The loan of plan slot i: amounts, stages (its stage table is built here), and
// a graduated loan's first-year payment and growth rate, for which a graduated
// slot must have been computed (calc_slot); other slots need not be.
LoanTerms slot_terms(int16_t i);

// The rate stages of plan slot i's stage table whatever its method (slot_terms
// gives them to level loans only, as the planner's other methods use the first rate).
std::vector<RateStage> slot_stages(int16_t i);

}  // namespace engine
