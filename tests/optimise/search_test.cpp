// SPDX-License-Identifier: GPL-2.0-or-later
// The optimiser's search against every plan of a small grid repaid by the ordinary band (the plan's
// slots repaid by session::repay_slot over engine::band_figures' paths): the same best plan, the
// same top 5, the same figures; the same result on any number of threads; cancel and progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <tuple>

#include "engine/amount.h"
#include "engine/band.h"
#include "engine/plan_summary.h"
#include "engine/rate_model.h"
#include "optimise/optimise.h"
#include "optimise/query.h"
#include "plan/plan.h"
#include "session/products.h"

namespace {

using optimise::Candidate;
using optimise::Plan;
using optimise::Query;

// A model whose rate moves a step a month or so and rises on balance from today's 2.875 %.
engine::RateModel model() { return {250'000, 1'375'000, 60'000, 10'000, 4'000'000, 50'000}; }
constexpr engine::RateE6 kToday = 2'875'000;
constexpr uint64_t kSeed = 7;
constexpr int kPaths = 60;

Candidate candidate(std::string lender, session::LoanProduct::Kind kind, engine::RateE6 rate,
                    engine::Review review = engine::Review::five_year_cap) {
  Candidate c;
  c.lender = std::move(lender);
  c.product = kind == session::LoanProduct::Kind::fixed ? "fixed" : "variable";
  c.sold.kind = kind;
  c.sold.review = review;
  c.rate = rate;
  return c;
}

// Two lenders at a variable rate (one with the 125 % rule, one reviewing at every change) and a fixed one;
// screening bands and fees as the rows give them.
Query small_grid() {
  Query q;
  q.need_yen = 30'000'000;
  q.income_yen = 6'000'000;
  q.savings_yen = 2'000'000;
  Candidate a = candidate("A銀行", session::LoanProduct::Kind::variable, 775'000);
  a.screening = 3'500'000;
  a.burden = {{0, 35'000'000}, {400, 40'000'000}};
  a.fee_share = 2'200'000;
  a.fee_yen = 33'000;
  Candidate b = candidate("B銀行", session::LoanProduct::Kind::variable, 650'000, engine::Review::every);
  b.screening = 3'000'000;
  Candidate f = candidate("F機構", session::LoanProduct::Kind::fixed, 1'900'000);
  f.burden = {{0, 30'000'000}, {400, 35'000'000}};
  q.candidates = {a, b, f};
  q.terms = {22, 27, 35};
  q.bonus_shares = {0, 20};
  q.fixed_shares = {0, 50, 100};
  q.prepay_years = {5, 11};
  q.burden_limit_e4 = 200'000;  // 20 %
  q.risk_e4 = 150'000;
  for (int p = 0; p < kPaths; ++p) {
    auto path = std::make_shared<engine::PathScenario>();
    path->moves = engine::moves_of(engine::model_rate_path(model(), kToday, kSeed, static_cast<uint32_t>(p), 35 * 12));
    q.paths.push_back(std::move(path));
  }
  return q;
}

// The plan's parts put into slots 1 and 2 of the plan, as a plan file would hold them.
void put_slots(const Query& q, const Plan& p, std::vector<session::LoanProduct>& products, int16_t& prepaid) {
  optimise::put_loans(q, p);  // the plan's slots, in the order of its parts
  int16_t slot = 0;
  for (const optimise::Part& part : p.parts) {
    if (part.candidate < 0) continue;
    products.push_back(q.candidates[static_cast<size_t>(part.candidate)].sold);
    if (part.prepaid) prepaid = slot;
    ++slot;
  }
}

// A plan's figures as the ordinary band gives them: its slots repaid as sold over the model's paths.
struct Ordinary {
  int64_t sum = 0, p90 = 0, peak_p90 = 0, over = 0;
};

Ordinary ordinary(const Query& q, const Plan& p) {
  std::vector<session::LoanProduct> products;
  int16_t prepaid = -1;
  put_slots(q, p, products, prepaid);
  engine::BandQuery band;
  band.model = model();
  band.today = kToday;
  band.seed = kSeed;
  band.paths = kPaths;
  for (size_t k = 0; k < products.size(); ++k) band.terms.push_back(p.term);
  engine::VariableRules rules;
  band.repay = [&](size_t k, const std::shared_ptr<const engine::PathScenario>& path) {
    rules.scenario = path;
    std::vector<engine::Prepayment> pre;
    if (static_cast<int16_t>(k) == prepaid) {
      pre.push_back({p.prepay_year, 1, static_cast<double>(p.prepay_yen), engine::PrepayMode::shorten});
    }
    return session::repay_slot(static_cast<int16_t>(k), products[k], rules, pre);
  };
  engine::BandFigures f = engine::band_figures(band);
  // The fees the plan's rows give.
  int64_t fees = 0;
  for (const optimise::Part& part : p.parts) {
    if (part.candidate < 0) continue;
    const Candidate& c = q.candidates[static_cast<size_t>(part.candidate)];
    if (c.fee_share) fees += part.amount_yen * *c.fee_share / 100'000'000;
    fees += c.fee_yen;
  }
  Ordinary o;
  std::vector<int64_t> totals = f.total_paid;
  for (int64_t& t : totals) t += fees;
  for (const int64_t t : totals) o.sum += t;
  std::sort(totals.begin(), totals.end());
  o.p90 = engine::nearest_rank(totals, 90);
  for (const int64_t y : f.peak_year) o.over += y * 1'000'000 > *q.burden_limit_e4 * q.income_yen ? 1 : 0;
  std::sort(f.peak_year.begin(), f.peak_year.end());
  o.peak_p90 = engine::nearest_rank(f.peak_year, 90);
  return o;
}

TEST(OptimiseSearch, FindsTheBestPlansOfEveryPlanRepaidByTheOrdinaryBand) {
  for (const optimise::Objective objective : {optimise::Objective::mean, optimise::Objective::p90}) {
    Query q = small_grid();
    q.objective = objective;
    const std::vector<Plan> plans = optimise::grid_plans(q);
    ASSERT_EQ(plans.size(), 3u * 2 * (2 + 2 * 1 + 1) * 2) << "3 terms, 2 bonus shares, 2+2+1 lender choices, 2 years";
    // Every plan that passes the screening and keeps within the risk, ranked by the objective, then the other
    // figure, then the grid's order.
    std::vector<std::tuple<int64_t, int64_t, size_t, Ordinary>> ranked;
    for (size_t i = 0; i < plans.size(); ++i) {
      if (optimise::screening_fails(q, plans[i])) continue;
      const Ordinary o = ordinary(q, plans[i]);
      if (o.over * 1'000'000 > q.risk_e4 * kPaths) continue;
      ranked.emplace_back(objective == optimise::Objective::mean ? o.sum : o.p90,
                          objective == optimise::Objective::mean ? o.p90 : o.sum, i, o);
    }
    std::sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) {
      return std::tie(std::get<0>(x), std::get<1>(x), std::get<2>(x)) <
             std::tie(std::get<0>(y), std::get<1>(y), std::get<2>(y));
    });
    ASSERT_GE(ranked.size(), 5u);
    ASSERT_LT(ranked.size(), plans.size()) << "the limits hold some plans back";

    const optimise::Result found = optimise::search(q);
    ASSERT_EQ(found.plans.size(), 5u);
    for (size_t n = 0; n < 5; ++n) {
      const auto& [first, second, index, o] = ranked[n];
      const optimise::Ranked& r = found.plans[n];
      const Plan& want = plans[index];
      SCOPED_TRACE("rank " + std::to_string(n + 1));
      EXPECT_EQ(r.plan.term, want.term);
      EXPECT_EQ(r.plan.bonus_share, want.bonus_share);
      EXPECT_EQ(r.plan.fixed_share, want.fixed_share);
      EXPECT_EQ(r.plan.prepay_year, want.prepay_year);
      EXPECT_EQ(r.plan.parts[0].candidate, want.parts[0].candidate);
      EXPECT_EQ(r.plan.parts[1].candidate, want.parts[1].candidate);
      EXPECT_EQ(r.figures.total_sum, o.sum);
      EXPECT_EQ(r.figures.total_mean, (2 * o.sum + kPaths) / (2 * kPaths));
      EXPECT_EQ(r.figures.total_p90, o.p90);
      EXPECT_EQ(r.figures.peak_year_p90, o.peak_p90);
      EXPECT_EQ(r.figures.over_limit, o.over);
    }
    // The exhaustive search agrees.
    const optimise::Result all = optimise::exhaustive(q);
    ASSERT_EQ(all.plans.size(), 5u);
    for (size_t n = 0; n < 5; ++n) EXPECT_EQ(all.plans[n].figures.total_sum, found.plans[n].figures.total_sum);
  }
}

// The bounds the search takes (docs/optimise.md): over the paths, total paid does not fall as the term grows
// (T) or as the amount grows with the same prepayment (A), and without a prepayment not per yen borrowed (S),
// each within 980 yen a path.
TEST(OptimiseSearch, TheBoundsHoldOverTermsAndAmounts) {
  constexpr int64_t kSlack = 2 * 14 * 35;
  const std::vector<int> terms = {15, 22, 30, 35};
  const std::vector<int64_t> amounts = {10'000'000, 25'000'000, 40'000'000};
  for (const bool prepaid : {false, true}) {
    for (size_t c = 0; c < 2; ++c) {
      for (const int bonus : {0, 20}) {
        // figures[a][t]: the sum over the paths and the 90th percentile of one part lending amounts[a].
        std::vector<std::vector<optimise::Figures>> figures(amounts.size());
        for (size_t a = 0; a < amounts.size(); ++a) {
          for (const int term : terms) {
            Query q = small_grid();
            q.candidates[c].fee_share.reset();
            q.candidates[c].fee_yen = 0;
            q.candidates = {q.candidates[c]};
            q.need_yen = amounts[a];
            q.terms = {term};
            q.bonus_shares = {bonus};
            q.fixed_shares = {0};
            q.savings_yen = prepaid ? 3'000'000 : 0;
            q.prepay_years = {6};
            const std::vector<Plan> plans = optimise::grid_plans(q);
            ASSERT_EQ(plans.size(), 1u);
            figures[a].push_back(optimise::figures_of(q, plans[0]));
          }
        }
        const std::string which =
            "candidate " + std::to_string(c) + ", bonus " + std::to_string(bonus) + (prepaid ? ", prepaid" : "");
        for (size_t a = 0; a < amounts.size(); ++a) {
          for (size_t t = 1; t < terms.size(); ++t) {
            EXPECT_GE(figures[a][t].total_sum, figures[a][t - 1].total_sum - kSlack * kPaths) << which << ": T";
            EXPECT_GE(figures[a][t].total_p90, figures[a][t - 1].total_p90 - kSlack) << which << ": T";
          }
          if (a == 0) continue;
          for (size_t t = 0; t < terms.size(); ++t) {
            const optimise::Figures& more = figures[a][t];
            const optimise::Figures& less = figures[a - 1][t];
            const int64_t scaled_sum =
                prepaid ? less.total_sum : less.total_sum * (amounts[a] / 10'000) / (amounts[a - 1] / 10'000);
            const int64_t scaled_p90 = prepaid ? less.total_p90 : less.total_p90 * amounts[a] / amounts[a - 1];
            EXPECT_GE(more.total_sum, scaled_sum - kSlack * kPaths) << which << (prepaid ? ": A" : ": S");
            EXPECT_GE(more.total_p90, scaled_p90 - kSlack) << which << (prepaid ? ": A" : ": S");
          }
        }
      }
    }
  }
}

// And on every path: the interest paid by a year's end does not fall as the term grows (T), and a part
// prepaid in year y pays at least its amount and the interest the same part without the prepayment paid by
// the end of year y - 1 (P), each within 980 yen.
TEST(OptimiseSearch, TheBoundsOfThePrepaymentHoldOnEveryPath) {
  constexpr int64_t kSlack = 2 * 14 * 35;
  constexpr int kYear = 6;
  const Query q = small_grid();
  const auto cumulative = [](const engine::LoanSchedule& s, int year) {
    const double monthly = s.monthly.empty() ? 0 : s.monthly[static_cast<size_t>(year * 12 - 1)].cumulative;
    const double bonus = s.bonus.empty() ? 0 : s.bonus[static_cast<size_t>(year * 2 - 1)].cumulative;
    return engine::int45(monthly + bonus);
  };
  for (size_t c = 0; c < 2; ++c) {
    for (const int64_t bonus : {int64_t{0}, int64_t{6'000'000}}) {
      std::vector<int64_t> before(static_cast<size_t>(kPaths) * 35, 0);  // year-end interest of the shorter term
      int shorter = 0;
      for (const int term : {15, 22, 30, 35}) {
        Plan p;
        p.term = term;
        p.parts[0] = {static_cast<int>(c), 30'000'000, bonus, false};
        const engine::LoanTerms terms = optimise::part_terms(q, p, p.parts[0]);
        for (size_t k = 0; k < q.paths.size(); ++k) {
          engine::VariableRules rules;
          rules.scenario = q.paths[k];
          const engine::LoanSchedule plain = session::repay_terms(terms, q.candidates[c].sold, rules, {}).figures;
          const engine::LoanSchedule prepaid =
              session::repay_terms(terms, q.candidates[c].sold, rules,
                                   {{kYear, 1, 3'000'000.0, engine::PrepayMode::shorten}})
                  .figures;
          const std::string which = "candidate " + std::to_string(c) + ", bonus " + std::to_string(bonus) + ", term " +
                                    std::to_string(term) + ", path " + std::to_string(k);
          EXPECT_GE(engine::int45(engine::totals(prepaid).total_paid),
                    30'000'000 + cumulative(plain, kYear - 1) - kSlack)
              << which << ": P";
          for (int y = 1; y <= term; ++y) {
            const int64_t now = cumulative(plain, y);
            if (y <= shorter) {
              EXPECT_GE(now, before[k * 35 + static_cast<size_t>(y - 1)] - kSlack) << which << ": T";
            }
            before[k * 35 + static_cast<size_t>(y - 1)] = now;
          }
        }
        shorter = term;
      }
    }
  }
}

TEST(OptimiseSearch, GivesTheSameResultOnAnyNumberOfThreads) {
  Query q = small_grid();
  const optimise::Result one = optimise::search(q);
  q.jobs = 5;
  const optimise::Result five = optimise::search(q);
  ASSERT_EQ(one.plans.size(), five.plans.size());
  for (size_t n = 0; n < one.plans.size(); ++n) {
    EXPECT_EQ(one.plans[n].figures.total_sum, five.plans[n].figures.total_sum);
    EXPECT_EQ(one.plans[n].figures.total_p90, five.plans[n].figures.total_p90);
    EXPECT_EQ(one.plans[n].figures.over_limit, five.plans[n].figures.over_limit);
    EXPECT_EQ(one.plans[n].binding, five.plans[n].binding);
  }
  EXPECT_EQ(one.evaluated, five.evaluated);
}

TEST(OptimiseSearch, ReportsProgressAndStopsWhenCancelled) {
  const Query q = small_grid();
  int64_t calls = 0, last = 0, most = 0;
  const optimise::Result r = optimise::search(q, [&](int64_t done, int64_t of) {
    ++calls;
    last = done;
    most = of;
  });
  EXPECT_EQ(last, r.evaluated);
  EXPECT_EQ(calls, r.evaluated);
  EXPECT_EQ(most, r.exhaustive);
  std::atomic<bool> cancel{true};
  const optimise::Result stopped = optimise::search(q, {}, &cancel);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_TRUE(stopped.plans.empty());
  EXPECT_TRUE(stopped.nothing.empty()) << "a cancelled search says nothing of the limits";
}

TEST(OptimiseSearch, SaysWhichConstraintLeftNothing) {
  Query q = small_grid();
  q.need_yen = 200'000'000;  // 2億 on 600万: every part of a lender with burden bands fails the screening
  q.candidates.erase(q.candidates.begin() + 1);
  optimise::Result r = optimise::search(q);
  EXPECT_TRUE(r.plans.empty());
  EXPECT_EQ(r.nothing, "no plan passes the lenders' screening (the first refused: screening at 3.5 %)");
  q = small_grid();
  q.risk_e4 = 0;
  q.burden_limit_e4 = 50'000;  // 5 %
  r = optimise::search(q);
  EXPECT_TRUE(r.plans.empty());
  EXPECT_EQ(r.nothing.rfind("no plan meets the limits: burden p100 at 5 %", 0), 0u) << r.nothing;
}

// The rows' and messages' English, from the codes the search gives.
TEST(OptimiseSearch, ItsCodesAreWordedAsTheRowsSayThem) {
  using Kind = optimise::Binding::Kind;
  const std::pair<optimise::Binding, const char*> bindings[] = {
      {{Kind::shortest_term, 20}, "terms from 20"},
      {{Kind::screening, 3'500'000}, "screening at 3.5 %"},
      {{Kind::burden, 350'000, 90}, "burden p90 at 35 %"},
      {{}, ""},
  };
  for (const auto& [b, text] : bindings) EXPECT_EQ(optimise::binding_text(b), text) << text;
  using Why = optimise::Nothing::Why;
  EXPECT_EQ(optimise::nothing_text({Why::empty_grid, {}}), "the grid holds no plan");
  EXPECT_EQ(optimise::nothing_text({Why::screening, {Kind::screening, 3'500'000}}),
            "no plan passes the lenders' screening (the first refused: screening at 3.5 %)");
  EXPECT_EQ(
      optimise::nothing_text({Why::limits, {Kind::burden, 50'000, 100}}),
      "no plan meets the limits: burden p100 at 5 % (the burden over the limit on more than --risk of the paths)");
  EXPECT_EQ(optimise::nothing_text({}), "");
  // A search's result carries both.
  Query q = small_grid();
  q.risk_e4 = 0;
  q.burden_limit_e4 = 50'000;
  const optimise::Result r = optimise::search(q);
  EXPECT_EQ(r.why_nothing.why, Why::limits);
  EXPECT_EQ(r.nothing, optimise::nothing_text(r.why_nothing));
  const optimise::Result found = optimise::search(small_grid());
  ASSERT_FALSE(found.plans.empty());
  for (const optimise::Ranked& p : found.plans) EXPECT_EQ(p.binding, optimise::binding_text(p.constraint));
}

}  // namespace
