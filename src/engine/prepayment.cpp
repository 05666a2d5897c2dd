// SPDX-License-Identifier: GPL-2.0-or-later
// Schedules period by period as values, with one-off prepayments that shorten the term or lower the instalments.
#include "engine/prepayment.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/amount.h"
#include "engine/schedule.h"
#include "plan/plan.h"

namespace engine {

namespace {

double level_over(double balance, double rate, int periods, Rounding rounding) {
  return level_instalment_over(balance, rate, static_cast<double>(periods), rounding);
}

// A prepayment as it falls on one period of one part.
struct PartPrepayment {
  int period = 0;
  double amount = 0;
  PrepayMode mode = PrepayMode::shorten;
};

// One part (monthly or bonus) of a loan, repaid period by period.
class Part {
 public:
  Part(Method method, double principal, int per_year, int divisor, int term, std::vector<RateStage> stages,
       double first_payment, double growth, Rounding rounding)
      : method_(method),
        rounding_(rounding),
        per_year_(per_year),
        divisor_(divisor),
        last_(term * per_year),
        end_(last_),
        stages_(std::move(stages)),
        first_payment_(first_payment),
        growth_(growth),
        balance_(principal),
        principal_(principal) {}

  std::vector<Period> run(const std::vector<PartPrepayment>& prepayments) {
    // A shortening in a step option's first stage is settled at the next stage with
    // the instalment in force there without the shortenings: the plan's own, or after
    // a reduce the reduced one (a shortening keeps it). That schedule is run first.
    const auto shortens = [](const PartPrepayment& x) { return x.mode == PrepayMode::shorten; };
    if (method_ == Method::level && std::any_of(prepayments.begin(), prepayments.end(), shortens)) {
      std::vector<PartPrepayment> reductions;
      std::copy_if(prepayments.begin(), prepayments.end(), std::back_inserter(reductions),
                   [&](const PartPrepayment& x) { return !shortens(x); });
      Part without_shortening = *this;
      without_shortening.run(reductions);
      plan_stage_instalments_ = std::move(without_shortening.stage_instalments_);
    }
    std::vector<Period> out(static_cast<size_t>(last_));
    for (int p = 1; p <= last_; ++p) {
      Period& row = out[static_cast<size_t>(p - 1)];
      if (ended_) {
        row.cumulative = cumulative_;
        continue;
      }
      begin_period(p);
      instalment(p, row);
      for (const PartPrepayment& x : prepayments) {
        if (x.period == p) prepay(p, x, row);
      }
    }
    return out;
  }

 private:
  int year_of(int p) const { return (p - 1) / per_year_ + 1; }
  bool first_of_year(int p) const { return (p - 1) % per_year_ == 0; }

  double graduated(int year) const { return graduated_instalment(first_payment_, growth_, year, factor_, rounding_); }

  // Sets the rate and the instalment in force from period p on.
  void begin_period(int p) {
    if (p == 1) {
      rate_ = rate_per_period(stages_.front().percent, divisor_);
      if (method_ == Method::equal_principal) {
        repaid_ = equal_share(principal_, static_cast<double>(last_), rounding_);
      }
    }
    if (!first_of_year(p)) return;
    const int year = year_of(p);
    if (method_ == Method::graduated) {
      instalment_ = graduated(year);
    } else if (method_ == Method::level && next_stage_ < stages_.size() && stages_[next_stage_].first_year == year) {
      // A new rate stage: the level instalment of the balance over the stage's
      // years, less the periods a shortening has cut from the end.
      const size_t index = next_stage_++;
      const RateStage& k = stages_[index];
      rate_ = rate_per_period(k.percent, divisor_);
      stage_last_ = std::min(k.last_year * per_year_, last_);
      if (shorten_pending_ && index < plan_stage_instalments_.size()) {
        // After a shortening in a step option's first stage this stage pays the
        // instalment it pays without the shortenings, and the end moves to where
        // that repays the balance: no instalment rises above it to catch up.
        shorten_pending_ = false;
        instalment_ = plan_stage_instalments_[index];
        const int n = periods_to_repay(p - 1, end_ - (p - 1), instalment_);
        if (n <= end_ - (p - 1)) end_ = p - 1 + n;
        basis_end_ = end_;
      } else {
        const int periods = k.basis_years * per_year_ - (last_ - end_);
        basis_end_ = p + periods - 1;
        instalment_ = level_over(balance_, rate_, periods, rounding_);
      }
      stage_instalments_.push_back(instalment_);
    }
  }

  // The regular principal of a period with the given balance and interest.
  double due(double interest) const { return method_ == Method::equal_principal ? repaid_ : instalment_ - interest; }

  void instalment(int p, Period& row) {
    const double interest = period_interest(balance_, rate_, rounding_);
    double principal = due(interest);
    // The last period of the (possibly shortened) term settles the balance, and so does
    // the period whose principal reaches it: no instalment goes negative.
    if (p == end_ || repays(balance_, principal)) {
      principal = balance_;
      ended_ = true;
    }
    balance_ -= principal;
    if (ended_) balance_ = 0;
    cumulative_ += interest;
    row.payment = principal + interest;
    row.principal = principal;
    row.interest = interest;
    row.balance = balance_;
    row.cumulative = cumulative_;
  }

  void prepay(int p, const PartPrepayment& x, Period& row) {
    const double before = balance_;
    if (!(pay_prepayment(x.amount, balance_, row) > 0)) return;
    if (balance_ <= 0) {
      ended_ = true;
      return;
    }
    const int basis_end = method_ == Method::level ? basis_end_ : end_;
    if (x.mode == PrepayMode::shorten) {
      shorten(p, basis_end, before);
    } else {
      reduce(p, basis_end, before);
    }
  }

  // Periods after p that the instalments in force need to repay the balance
  // (level: the given instalment); limit + 1 when they need more than limit.
  int periods_to_repay(int p, int limit, double level) const {
    double balance = balance_;
    double instalment = method_ == Method::level ? level : instalment_;
    for (int n = 1; n <= limit; ++n) {
      const int q = p + n;
      if (method_ == Method::graduated && first_of_year(q)) instalment = graduated(year_of(q));
      const double interest = period_interest(balance, rate_, rounding_);
      const double principal = method_ == Method::equal_principal ? repaid_ : instalment - interest;
      if (principal >= balance) return n;
      // A level or equal-principal instalment that does not cover the interest
      // never repays; a graduated one may still grow enough.
      if (!(principal > 0) && method_ != Method::graduated) break;
      balance -= principal;
    }
    return limit + 1;
  }

  void shorten(int p, int basis_end, double before) {
    const int left = end_ - p;
    if (basis_end == end_) {
      // The instalment in force is computed to the end: it stays, and the end
      // moves to the period in which it repays the balance.
      const int n = periods_to_repay(p, left, instalment_);
      if (n <= left) end_ = basis_end_ = p + n;
      return;
    }
    // The first stage of a step option computes its instalment over 50 or 75
    // years. That instalment stays to the end of the stage (the balance may be
    // repaid within it); the next stage then pays the plan's instalment and
    // the end moves to where that repays the balance.
    if (next_stage_ < stages_.size()) {
      shorten_pending_ = true;
      return;
    }
    // A step option with no later stage: the end moves as far as the
    // prepayment moves it for the level instalment of the balance over the
    // periods left; never to before the stage's own instalment would repay the
    // balance within the stage.
    const int n = periods_to_repay(p, left, level_over(before, rate_, left, rounding_));
    if (n > left) return;
    const int within = periods_to_repay(p, stage_last_ + 1 - p, instalment_);
    end_ = std::min(end_, std::max(p + n, std::min(p + within, stage_last_ + 1)));
  }

  void reduce(int p, int basis_end, double before) {
    const int periods = std::max(basis_end - p, 1);
    switch (method_) {
      case Method::level:
        instalment_ = level_over(balance_, rate_, periods, rounding_);
        break;
      case Method::equal_principal:
        repaid_ = equal_share(balance_, periods, rounding_);
        break;
      case Method::graduated:
        factor_ *= static_cast<x87_real>(balance_) / before;
        if (!first_of_year(p + 1)) instalment_ = graduated(year_of(p));
        break;
    }
  }

  Method method_;
  Rounding rounding_;
  int per_year_;
  int divisor_;
  int last_;  // the last period of the term
  int end_;   // the last period, after any shortening
  std::vector<RateStage> stages_;
  double first_payment_;
  double growth_;
  double balance_;
  double principal_;
  double cumulative_ = 0;
  double rate_ = 0;        // rate of one period in force
  double instalment_ = 0;  // level and graduated instalment in force
  double repaid_ = 0;      // equal principal: principal of each period
  x87_real factor_ = 1;    // graduated: product of the reductions
  size_t next_stage_ = 0;
  int basis_end_ = 0;       // level: the period the stage's instalment is computed to end in
                            // (the end, but for a step option's first stage)
  int stage_last_ = last_;  // level: the last period of the stage in force
  bool ended_ = false;
  bool shorten_pending_ = false;                // level: a step first stage was shortened
  std::vector<double> stage_instalments_;       // level: the instalment each stage began with
  std::vector<double> plan_stage_instalments_;  // the same without the shortenings
};

}  // namespace

double pay_prepayment(double amount, double& balance, Period& row) {
  const double paid = std::min(amount, std::max(balance, 0.0));
  if (!(paid > 0)) return 0;
  balance -= paid;
  if (balance <= 0) balance = 0;
  row.prepaid += paid;
  row.balance = balance;
  return paid;
}

// The monthly part unless it has no principal to take a prepayment.
bool prepays_bonus(const LoanTerms& loan) { return !(loan.monthly > 0) && loan.bonus > 0; }

LoanSchedule repay(const LoanTerms& loan, const std::vector<Prepayment>& prepayments) {
  const double rate = loan.stages.empty() ? 0 : loan.stages.front().percent;
  const std::vector<RateStage> whole_term{RateStage{1, loan.term, loan.term, rate}};

  const bool on_bonus = prepays_bonus(loan);
  std::vector<PartPrepayment> monthly_pre, bonus_pre;
  for (const Prepayment& x : prepayments) {
    if (on_bonus) {
      bonus_pre.push_back({(x.year - 1) * 2 + (x.month <= 6 ? 1 : 2), x.amount, x.mode});
    } else {
      monthly_pre.push_back({(x.year - 1) * 12 + x.month, x.amount, x.mode});
    }
  }

  // Equal principal and graduated loans repay at the first stage's rate over the whole
  // term; the bonus part of a graduated loan by level instalments.
  const std::vector<RateStage>& stages =
      loan.method == Method::level && !loan.stages.empty() ? loan.stages : whole_term;
  const Method bonus_method = loan.method == Method::graduated ? Method::level : loan.method;
  LoanSchedule s;
  s.monthly =
      Part(loan.method, loan.monthly, 12, plan::mth, loan.term, stages, loan.first_payment, loan.growth, loan.rounding)
          .run(monthly_pre);
  s.bonus = Part(bonus_method, loan.bonus, 2, plan::bou, loan.term, stages, 0, 0, loan.rounding).run(bonus_pre);
  return s;
}

Period year_figures(const LoanSchedule& s, int year) {
  Period y;
  const auto add = [&](const std::vector<Period>& part, int per_year) {
    const int from = (year - 1) * per_year;
    const int to = std::min<int>(year * per_year, static_cast<int>(part.size()));
    for (int n = from; n < to; ++n) {
      y.payment += part[static_cast<size_t>(n)].payment;
      y.principal += part[static_cast<size_t>(n)].principal;
      y.interest += part[static_cast<size_t>(n)].interest;
      y.prepaid += part[static_cast<size_t>(n)].prepaid;
    }
    if (to > 0 && to > from) {
      y.balance += part[static_cast<size_t>(to - 1)].balance;
      y.cumulative += part[static_cast<size_t>(to - 1)].cumulative;
    }
  };
  add(s.monthly, 12);
  add(s.bonus, 2);
  return y;
}

LoanTotals totals(const LoanSchedule& s) {
  LoanTotals t;
  if (!s.monthly.empty()) t.first_monthly = s.monthly.front().payment;
  if (!s.bonus.empty()) t.first_bonus = s.bonus.front().payment;
  t.first_year_total = year_figures(s, 1).payment;
  const auto add = [&](const std::vector<Period>& part, int per_year, bool count_months) {
    for (size_t n = 0; n < part.size(); ++n) {
      const Period& p = part[n];
      t.total_paid += p.payment + p.prepaid;
      t.total_interest += p.interest;
      if (count_months && p.payment != 0) ++t.months;
      if (p.payment != 0 || p.prepaid != 0) {
        t.last_year = std::max(t.last_year, static_cast<int>(n) / per_year + 1);
        t.last_month = std::max(t.last_month, (static_cast<int>(n) + 1) * (12 / per_year));
      }
    }
  };
  add(s.monthly, 12, true);
  add(s.bonus, 2, false);
  return t;
}

namespace {

// The stages of the current slot's stage table (ntabl) with years in the term, in order.
std::vector<RateStage> table_stages(int term) {
  const int16_t i = plan::ni;
  std::vector<RateStage> stages;
  for (int k = 0; k <= mxt[i]; ++k) {
    const int from = std::max<int>(kfr[k], 1);
    const int to = std::min<int>(kto[k], term);
    if (from <= to) stages.push_back(RateStage{from, to, knt[k], plan::ritu[k][i]});
  }
  return stages;
}

}  // namespace

LoanTerms slot_terms(int16_t i) {
  const int16_t current = plan::ni;
  plan::ni = i;
  ntabl();
  LoanTerms t;
  switch (plan::mthod1[i]) {
    case 2:
      t.method = Method::equal_principal;
      break;
    case 3:
      t.method = Method::graduated;
      break;
    default:
      t.method = Method::level;
      break;
  }
  t.term = plan::kterm[i];
  t.monthly = man_to_yen(plan::rentm[i]);
  t.bonus = man_to_yen(plan::rentb[i]);
  if (t.method == Method::level) t.stages = table_stages(t.term);
  if (t.stages.empty()) t.stages.push_back(RateStage{1, t.term, t.term, plan::ritu[0][i]});
  t.first_payment = sm[i];
  t.growth = pr[i];
  plan::ni = current;
  return t;
}

std::vector<RateStage> slot_stages(int16_t i) {
  const int16_t current = plan::ni;
  plan::ni = i;
  ntabl();
  std::vector<RateStage> stages = table_stages(plan::kterm[i]);
  plan::ni = current;
  return stages;
}

}  // namespace engine
