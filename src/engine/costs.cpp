// SPDX-License-Identifier: GPL-2.0-or-later
// What a loan costs: its fee, guarantee and insurance, the total paid and the effective annual rate (実質年率).
#include "engine/costs.h"

#include <cmath>
#include <cstdlib>

#include "engine/amount.h"

namespace engine {

int64_t fee_yen(const Fee& fee, int64_t loan_yen) {
  return fee.share_e4 != 0 ? loan_yen * fee.share_e4 / 1'000'000 : fee.yen;
}

double add_rate(double percent, int64_t add_e6) {
  if (add_e6 == 0) return percent;
  const int64_t scaled = std::llround(percent * 1e6) + add_e6;
  // Both operands are exact, so the quotient is the double nearest the decimal
  // rate, as reading its text would give.
  return static_cast<double>(scaled) / 1e6;
}

void add(Flows& sum, const Flows& f) {
  sum.received += f.received;
  if (sum.monthly.size() < f.monthly.size()) sum.monthly.resize(f.monthly.size());
  if (sum.bonus.size() < f.bonus.size()) sum.bonus.resize(f.bonus.size());
  for (size_t n = 0; n < f.monthly.size(); ++n) sum.monthly[n] += f.monthly[n];
  for (size_t n = 0; n < f.bonus.size(); ++n) sum.bonus[n] += f.bonus[n];
}

namespace {

LoanTerms with_add_on(LoanTerms loan, int64_t add_e6) {
  for (RateStage& k : loan.stages) k.percent = add_rate(k.percent, add_e6);
  return loan;
}

int64_t paid_by(const LoanSchedule& s) { return int45(totals(s).total_paid); }

std::vector<double> paid_per_period(const std::vector<Period>& part) {
  std::vector<double> paid;
  paid.reserve(part.size());
  for (const Period& p : part) paid.push_back(p.payment + p.prepaid);
  return paid;
}

}  // namespace

LoanCost loan_cost(const LoanTerms& loan, const std::vector<Prepayment>& prepayments, const CostOptions& o) {
  LoanCost c;
  c.amount = int45(loan.monthly + loan.bonus);
  c.fees = fee_yen(o.fee, c.amount);
  const int64_t lumps = c.fees + o.guarantee_yen;
  LoanTerms borrowed = loan;
  if (o.financed) {
    if (prepays_bonus(loan)) {
      borrowed.bonus += static_cast<double>(lumps);
    } else {
      borrowed.monthly += static_cast<double>(lumps);
    }
  }
  const LoanTerms guaranteed = with_add_on(borrowed, o.guarantee_add_e6);
  const LoanTerms insured = with_add_on(guaranteed, o.insurance_add_e6);
  c.schedule = repay(insured, prepayments);
  c.paid = paid_by(c.schedule);
  const int64_t plain =
      o.guarantee_add_e6 != 0 || o.insurance_add_e6 != 0 ? paid_by(repay(borrowed, prepayments)) : c.paid;
  const int64_t with_guarantee = o.insurance_add_e6 != 0 ? paid_by(repay(guaranteed, prepayments)) : c.paid;
  c.guarantee = o.guarantee_yen + (with_guarantee - plain);
  c.insurance = c.paid - with_guarantee;
  c.total_cost = c.paid + (o.financed ? 0 : lumps);
  c.flows.received = static_cast<double>(c.amount - (o.financed ? 0 : lumps));
  c.flows.monthly = paid_per_period(c.schedule.monthly);
  c.flows.bonus = paid_per_period(c.schedule.bonus);
  return c;
}

std::optional<double> effective_rate(const Flows& f) {
  double paid = 0;
  for (const double v : f.monthly) paid += v;
  for (const double v : f.bonus) paid += v;
  if (!(f.received > 0) || !(paid > 0)) return std::nullopt;
  // The instalments' worth at the rate x: it falls as x rises.
  const auto worth = [&](double x) {
    const long double m = 1 + static_cast<long double>(x) / 1200;
    const long double b = 1 + static_cast<long double>(x) / 200;
    long double sum = 0;
    long double d = 1;
    for (const double v : f.monthly) {
      d /= m;
      sum += v * d;
    }
    d = 1;
    for (const double v : f.bonus) {
      d /= b;
      sum += v * d;
    }
    return sum;
  };
  const long double received = f.received;
  double low = -199;  // a half-year's discount stays above 0
  double high = 100;
  while (worth(high) > received) {
    high *= 2;
    if (high > 1e7) return std::nullopt;
  }
  if (worth(low) < received) return std::nullopt;
  for (int step = 0; step < 200 && high - low > 1e-10; ++step) {
    const double mid = (low + high) / 2;
    if (worth(mid) > received) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return (low + high) / 2;
}

std::string rate_text3(double percent) {
  const int64_t thousandths = std::llround(percent * 1000);  // halves away from zero
  const int64_t magnitude = std::llabs(thousandths);
  std::string frac = std::to_string(magnitude % 1000);
  frac.insert(0, 3 - frac.size(), '0');
  return std::string(thousandths < 0 ? "-" : "") + std::to_string(magnitude / 1000) + "." + frac;
}

}  // namespace engine
