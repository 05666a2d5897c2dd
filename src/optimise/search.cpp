// SPDX-License-Identifier: GPL-2.0-or-later
// The optimiser's search: the grid's plans, their parts repaid over the paths, the bounds and the ranking.
#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <queue>
#include <system_error>
#include <thread>
#include <tuple>

#include "engine/amount.h"
#include "engine/arith.h"
#include "engine/band.h"
#include "engine/periods.h"
#include "engine/prepayment.h"
#include "optimise/optimise.h"

namespace optimise {

namespace {

constexpr int64_t kYenPerMan = 10'000;

// Products of yen and shares beyond 64 bits.
__extension__ using Wide = __int128;

// A share of an amount of whole 万, to whole 万 (halves up).
int64_t share_of_man(int64_t yen, int percent) {
  const int64_t man = yen / kYenPerMan;
  return (man * percent * 2 + 100) / 200 * kYenPerMan;
}

// A moving part's key: what its schedule on a path depends on.
struct PartKey {
  int candidate = 0, term = 0;
  int64_t amount = 0, bonus = 0;
  int prepay_year = 0;  // 0: none
  int64_t prepay_yen = 0;
  auto tie() const { return std::tie(candidate, term, amount, bonus, prepay_year, prepay_yen); }
  bool operator<(const PartKey& o) const { return tie() < o.tie(); }
};

PartKey key_of(const Plan& p, const Part& part) {
  return {part.candidate,
          p.term,
          part.amount_yen,
          part.bonus_yen,
          part.prepaid ? p.prepay_year : 0,
          part.prepaid ? p.prepay_yen : 0};
}

// A part repaid: each path's total paid and each year's instalments (year y of path k at
// (y - 1) × paths + k); a fixed part's figures are one path's, the same on every path.
struct PartRun {
  int64_t paths = 0;
  std::vector<int64_t> total;
  std::vector<int64_t> years;
  int64_t sum = 0;  // of the totals
  int64_t p90 = 0;  // the totals' nearest-rank 90th percentile
  // Without a prepayment: the interest paid by the end of each year (year y at y - 1), its sum over the
  // paths and its 90th percentile.
  std::vector<int64_t> interest_sum, interest_p90;
};

std::vector<engine::Prepayment> prepayments_of(const Plan& p, const Part& part) {
  if (!part.prepaid || p.prepay_year == 0) return {};
  return {engine::Prepayment{p.prepay_year, 1, static_cast<double>(p.prepay_yen), engine::PrepayMode::shorten}};
}

// Path k's figures of a part into run (the band's own sums: each loan's totals and year instalments to the yen).
void run_path(const Query& q, const Plan& p, const Part& part, size_t k, PartRun& run, std::vector<int64_t>& interest) {
  engine::VariableRules rules = q.rules;
  const Candidate& c = q.candidates[static_cast<size_t>(part.candidate)];
  rules.scenario = c.fixed() ? nullptr : q.paths[k];
  const engine::VariableSchedule s =
      session::repay_terms(part_terms(q, p, part), c.sold, rules, prepayments_of(p, part));
  run.total[k] = engine::int45(engine::totals(s.figures).total_paid);
  // Each year's instalments as year_figures adds them up (the monthly ones, then the bonus ones, in
  // order), in one pass over the periods.
  std::array<double, 36> years{};
  for (size_t n = 0; n < s.figures.monthly.size() && n / 12 < years.size(); ++n)
    years[n / 12] += s.figures.monthly[n].payment;
  for (size_t n = 0; n < s.figures.bonus.size() && n / 2 < years.size(); ++n)
    years[n / 2] += s.figures.bonus[n].payment;
  for (int y = 1; y <= p.term; ++y) {
    run.years[static_cast<size_t>(y - 1) * static_cast<size_t>(run.paths) + k] =
        engine::int45(years[static_cast<size_t>(y - 1)]);
  }
  if (interest.empty()) return;
  for (int y = 1; y <= p.term; ++y) {
    const size_t last = std::min(static_cast<size_t>(y) * 12, s.figures.monthly.size());
    const double monthly = last == 0 ? 0 : s.figures.monthly[last - 1].cumulative;
    const size_t bonus_last = std::min(static_cast<size_t>(y) * 2, s.figures.bonus.size());
    const double bonus = bonus_last == 0 ? 0 : s.figures.bonus[bonus_last - 1].cumulative;
    interest[static_cast<size_t>(y - 1) * static_cast<size_t>(run.paths) + k] = engine::int45(monthly + bonus);
  }
}

PartRun run_part(const Query& q, const Plan& p, const Part& part) {
  PartRun run;
  const bool fixed = q.candidates[static_cast<size_t>(part.candidate)].fixed();
  run.paths = fixed ? 1 : static_cast<int64_t>(q.paths.size());
  const size_t n = static_cast<size_t>(run.paths);
  run.total.assign(n, 0);
  run.years.assign(static_cast<size_t>(p.term) * n, 0);
  // The interest by each year's end, kept of a part without a prepayment (bound P).
  std::vector<int64_t> interest(prepayments_of(p, part).empty() && !fixed ? run.years.size() : 0, 0);
  const size_t jobs = std::min<size_t>(static_cast<size_t>(std::max(q.jobs, 1)), n);
  if (jobs <= 1) {
    for (size_t k = 0; k < n; ++k) run_path(q, p, part, k, run, interest);
  } else {
    // Each thread its own paths; every path's figures are its own, so the result is that of one job.
    std::vector<std::thread> threads;
    for (size_t j = 0; j < jobs; ++j) {
      const auto chunk = [&, j] {
        for (size_t k = j * n / jobs; k < (j + 1) * n / jobs; ++k) run_path(q, p, part, k, run, interest);
      };
      try {
        threads.emplace_back(chunk);
      } catch (const std::system_error&) {
        chunk();  // no thread to be had (the browser build has none): this one repays the paths
      }
    }
    for (std::thread& t : threads) t.join();
  }
  for (const int64_t t : run.total) run.sum += t;
  std::vector<int64_t> sorted = run.total;
  std::sort(sorted.begin(), sorted.end());
  run.p90 = engine::nearest_rank(sorted, 90);
  for (size_t y = 0; !interest.empty() && y < static_cast<size_t>(p.term); ++y) {
    std::vector<int64_t> year(interest.begin() + static_cast<std::ptrdiff_t>(y * n),
                              interest.begin() + static_cast<std::ptrdiff_t>((y + 1) * n));
    int64_t sum = 0;
    for (const int64_t v : year) sum += v;
    std::sort(year.begin(), year.end());
    run.interest_sum.push_back(sum);
    run.interest_p90.push_back(engine::nearest_rank(year, 90));
  }
  return run;
}

int64_t fees_of(const Query& q, const Plan& p) {
  int64_t fees = 0;
  for (const Part& part : p.parts) {
    if (part.candidate < 0) continue;
    const Candidate& c = q.candidates[static_cast<size_t>(part.candidate)];
    // A share of the part in 10^-6 %, truncated to the yen.
    if (c.fee_share) fees += static_cast<int64_t>(static_cast<Wide>(part.amount_yen) * *c.fee_share / 100'000'000);
    fees += c.fee_yen;
  }
  return fees;
}

std::optional<int64_t> credit_of(const Query& q, const Plan& p) {
  if (!q.credit) return std::nullopt;
  std::vector<engine::CreditLoan> loans;
  for (const Part& part : p.parts) {
    if (part.candidate < 0) continue;
    engine::VariableRules rules = q.rules;
    rules.scenario = nullptr;
    const Candidate& c = q.candidates[static_cast<size_t>(part.candidate)];
    loans.emplace_back(session::repay_terms(part_terms(q, p, part), c.sold, rules, prepayments_of(p, part)).figures,
                       p.term);
  }
  const engine::CreditResult r = engine::tax_credit(q.credit->query, q.credit->table, q.credit->start, loans);
  return r.error.empty() ? r.total : 0;
}

// The most the credit can be: every year-end balance the whole need (a balance is never above the
// amount borrowed, and the credit never falls as a balance rises).
int64_t credit_bound(const Query& q) {
  if (!q.credit) return 0;
  const int term = *std::max_element(q.terms.begin(), q.terms.end());
  engine::LoanSchedule flat;
  engine::Period held;
  held.balance = static_cast<double>(q.need_yen);
  flat.monthly.assign(static_cast<size_t>(term) * 12, held);
  const engine::CreditResult r =
      engine::tax_credit(q.credit->query, q.credit->table, q.credit->start, {engine::CreditLoan(flat, term)});
  return r.error.empty() ? r.total : 0;
}

int64_t limit_of(const Query& q, const Plan& p) {
  if (q.burden_limit_e4) return *q.burden_limit_e4;
  std::optional<plan::PercentE6> strictest;
  for (const Part& part : p.parts) {
    if (part.candidate < 0) continue;
    const std::optional<plan::PercentE6> s =
        band_share(q.candidates[static_cast<size_t>(part.candidate)].burden, q.income_yen);
    if (s) strictest = std::min(*s, strictest.value_or(*s));
  }
  return strictest ? *strictest / 100 : 0;
}

// The plan's figures from its parts' runs.
Figures combine(const Query& q, const Plan& p, const PartRun* runs[2], const std::optional<int64_t>& credit) {
  Figures f;
  f.paths = static_cast<int64_t>(q.paths.size());
  f.fees = fees_of(q, p);
  f.credit = credit;
  f.limit_e4 = limit_of(q, p);
  const size_t n = static_cast<size_t>(f.paths);
  std::vector<int64_t> totals(n, f.fees - credit.value_or(0)), peaks(n, 0);
  for (size_t k = 0; k < n; ++k) {
    for (const PartRun* r : {runs[0], runs[1]}) {
      if (r != nullptr) totals[k] += r->total[r->paths == 1 ? 0 : k];
    }
    for (int y = 1; y <= p.term; ++y) {
      int64_t year = 0;
      for (const PartRun* r : {runs[0], runs[1]}) {
        if (r == nullptr) continue;
        year += r->years[static_cast<size_t>(y - 1) * static_cast<size_t>(r->paths) + (r->paths == 1 ? 0 : k)];
      }
      peaks[k] = std::max(peaks[k], year);
    }
  }
  for (const int64_t t : totals) f.total_sum += t;
  f.total_mean = (2 * f.total_sum + f.paths) / (2 * f.paths);
  if (f.limit_e4 != 0) {
    // Over the limit: a year's instalments above limit × income (the limit in 10^-4 %), as the band counts it.
    f.over_limit = std::count_if(peaks.begin(), peaks.end(), [&](int64_t y) {
      return static_cast<Wide>(y) * 1'000'000 > static_cast<Wide>(f.limit_e4) * q.income_yen;
    });
  }
  std::sort(totals.begin(), totals.end());
  std::sort(peaks.begin(), peaks.end());
  f.total_p90 = engine::nearest_rank(totals, 90);
  f.peak_year_p90 = engine::nearest_rank(peaks, 90);
  return f;
}

bool within_risk(const Query& q, const Figures& f) {
  return f.limit_e4 == 0 || static_cast<Wide>(f.over_limit) * 1'000'000 <= static_cast<Wide>(q.risk_e4) * f.paths;
}

// The key plans are ranked by: the objective, then the other figure, then the grid's order.
struct Rank {
  int64_t first = 0, second = 0;
  size_t index = 0;
  auto tie() const { return std::tie(first, second, index); }
  bool operator<(const Rank& o) const { return tie() < o.tie(); }
};

Rank rank_of(const Query& q, const Figures& f, size_t index) {
  return q.objective == Objective::mean ? Rank{f.total_sum, f.total_p90, index} : Rank{f.total_p90, f.total_sum, index};
}

std::string percent_text(int64_t e6) {
  std::string s = std::to_string(e6 / 1'000'000);
  int64_t frac = e6 % 1'000'000;
  if (frac != 0) {
    std::string digits = std::to_string(frac + 1'000'000).substr(1);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    s += "." + digits;
  }
  return s;
}

// The search's state over one query: the plans, their cheap figures, the parts repaid so far.
class Search {
 public:
  Search(const Query& q, const Progress& progress, const std::atomic<bool>* cancel)
      : q_(q), progress_(progress), cancel_(cancel), plans_(grid_plans(q)), credit_most_(credit_bound(q)) {
    result_.grid = static_cast<int64_t>(plans_.size());
  }

  Result run(bool exhaustive) {
    // The smallest bound on top; of equal objectives the shorter term first, whose run bounds the longer
    // terms above it (T).
    struct Entry {
      Rank bound;
      int term = 0;
      auto order() const { return std::tie(bound.first, term, bound.second, bound.index); }
      bool operator<(const Entry& o) const { return o.order() < order(); }
    };
    std::priority_queue<Entry> heap;
    // The plans the screening passes, and their moving parts: those an exhaustive search repays.
    std::vector<size_t> passed;
    for (size_t i = 0; i < plans_.size(); ++i) {
      if (std::optional<Binding> why = screening_fails(q_, plans_[i])) {
        if (screened_out_++ == 0) first_screening_ = *why;
        continue;
      }
      passed.push_back(i);
      index_.emplace(identity(plans_[i]), i);
      for (const Part& part : plans_[i].parts) {
        if (part.candidate >= 0 && !q_.candidates[static_cast<size_t>(part.candidate)].fixed()) {
          moving_.emplace(key_of(plans_[i], part), nullptr);
          users_[key_of(plans_[i], part)].push_back(i);
        }
      }
    }
    result_.exhaustive = static_cast<int64_t>(moving_.size());
    for (const size_t i : passed) heap.push({bound(i), plans_[i].term});
    std::vector<std::pair<Rank, size_t>> best;  // the top found, by rank
    while (!heap.empty()) {
      if (cancel_ != nullptr && cancel_->load()) {
        result_.cancelled = true;
        break;
      }
      const Entry e = heap.top();
      heap.pop();
      const size_t i = e.bound.index;
      // Every plan left is bounded by the top's objective: none can rank above the last of the best.
      if (!exhaustive && static_cast<int>(best.size()) >= q_.top && best.back().first.first < e.bound.first) break;
      const Rank now = bound(i);
      if (e.bound < now) {
        heap.push({now, plans_[i].term});
        continue;
      }
      const Plan& p = plans_[i];
      // A moving part not yet repaid: first a part whose run bounds it, when one may (docs/optimise.md).
      if (!exhaustive) {
        if (const std::optional<PartKey> first = bounding_part(p)) {
          moving_run(*first);
          heap.push({bound(i), p.term});
          continue;
        }
      }
      // The plan's figures: made when its moving part is repaid over the paths, or of its fixed parts alone.
      const Figures f = plan_figures(i);
      if (!within_risk(q_, f)) {
        if (over_risk_++ == 0) first_over_ = burden_of(f);
        continue;
      }
      const Rank r = rank_of(q_, f, i);
      best.insert(std::upper_bound(best.begin(), best.end(), std::make_pair(r, i)), {r, i});
      if (static_cast<int>(best.size()) > q_.top) best.pop_back();
    }
    for (const auto& [r, i] : best) {
      const Binding b = binding(i);
      result_.plans.push_back({plans_[i], figures_.at(i), binding_text(b), b});
    }
    if (best.empty() && !result_.cancelled) {
      result_.why_nothing = nothing();
      result_.nothing = nothing_text(result_.why_nothing);
    }
    return result_;
  }

 private:
  // A lower bound of a plan's rank key. Fixed parts are exact (one path, cheap); a moving part's is
  // its run when repaid, else the bound of the runs of parts below it (docs/optimise.md):
  //   T  total paid does not fall as the term grows (the same prepayment),
  //   A  nor as the amount grows with the same prepayment,
  //   S  and without a prepayment total paid per yen borrowed does not fall as the amount grows,
  // each within 2 yen a period for the rounding of instalments and interest; and at least the
  // principal. The credit is bounded by its most (credit_bound).
  Rank bound(size_t i) {
    const Plan& p = plans_[i];
    const int64_t n = static_cast<int64_t>(q_.paths.size());
    Wide sum = 0, p90 = 0;
    for (const Part& part : p.parts) {
      if (part.candidate < 0) continue;
      if (q_.candidates[static_cast<size_t>(part.candidate)].fixed()) {
        const PartRun& r = fixed_run(p, part);
        sum += static_cast<Wide>(r.total[0]) * n;
        p90 += r.total[0];
        continue;
      }
      const PartKey key = key_of(p, part);
      if (const PartRun* r = moving_.at(key).get()) {
        sum += r->sum;
        p90 += r->p90;
        continue;
      }
      const auto [s, t] = moving_bound(key);
      sum += s;
      p90 += t;
    }
    const int64_t c = fees_of(q_, p) - credit_most_;
    sum += static_cast<Wide>(c) * n;
    p90 += c;
    return q_.objective == Objective::mean ? Rank{static_cast<int64_t>(sum), static_cast<int64_t>(p90), i}
                                           : Rank{static_cast<int64_t>(p90), static_cast<int64_t>(sum), i};
  }

  // The bound of a moving part not yet repaid: (sum over paths, 90th percentile).
  std::pair<Wide, Wide> moving_bound(const PartKey& x) {
    const int64_t n = static_cast<int64_t>(q_.paths.size());
    // 2 yen a period of the longest loan (12 monthly and 2 bonus instalments a year): the same for every
    // term, so that a shorter term's bound is never above a longer one's for the slack alone.
    constexpr int64_t slack = 2 * 14 * 35;
    Wide sum = static_cast<Wide>(x.amount) * n, p90 = x.amount;
    for (const auto& [e, run] : done_[{x.candidate, bonus_share(x)}]) {
      if (e.term > x.term || e.amount > x.amount) continue;
      Wide s = 0, t = 0;
      if (x.prepay_year == 0 && e.prepay_year == 0) {
        // S: scaled by the amounts (an amount of 0 repays nothing).
        if (e.amount == 0) continue;
        s = static_cast<Wide>(run->sum) * x.amount / e.amount;
        t = static_cast<Wide>(run->p90) * x.amount / e.amount;
      } else if (e.prepay_yen == x.prepay_yen && e.prepay_year == x.prepay_year) {
        s = run->sum;
        t = run->p90;
      } else if (e.prepay_year == 0 && x.prepay_year >= 2 && x.prepay_year - 1 <= e.term && e.amount == x.amount) {
        // P: until the prepayment the part is repaid as without it, so it pays at least the amount and the
        // interest of the years before; which with a longer term is no less (T on the interest so far).
        const size_t before = static_cast<size_t>(x.prepay_year - 2);
        s = static_cast<Wide>(x.amount) * n + run->interest_sum[before];
        t = static_cast<Wide>(x.amount) + run->interest_p90[before];
      } else {
        continue;
      }
      sum = std::max(sum, s - static_cast<Wide>(slack) * n);
      p90 = std::max(p90, t - slack);
    }
    return {sum, p90};
  }

  // The part to repay before the plan's moving part: the same part with the shortest term of the grid below
  // its own whose bound is no higher (T then bounds the longer terms from its run); nothing when the plan's
  // own part is to be repaid.
  std::optional<PartKey> bounding_part(const Plan& p) {
    for (const Part& part : p.parts) {
      if (part.candidate < 0 || q_.candidates[static_cast<size_t>(part.candidate)].fixed()) continue;
      const PartKey x = key_of(p, part);
      if (moving_.at(x)) continue;
      const Wide own = moving_bound(x).first;
      bool bottom = true;  // no shorter term of the grid holds the part
      for (const int t : q_.terms) {
        if (t >= x.term) break;
        PartKey shorter = x;
        shorter.term = t;
        const auto at = moving_.find(shorter);
        if (at == moving_.end()) continue;
        bottom = false;
        if (at->second || shorter.prepay_year > t) continue;
        if (moving_bound(shorter).first <= own) return shorter;
        break;
      }
      if (bottom && x.prepay_year >= 2) {
        // The same part without the prepayment, whose run bounds every prepayment year (P).
        PartKey plain = x;
        plain.prepay_year = 0;
        plain.prepay_yen = 0;
        const auto at = moving_.find(plain);
        if (at == moving_.end() || !at->second) return plain;
      }
    }
    return std::nullopt;
  }

  // A moving part repaid over the paths (once): the figures of every plan that holds it are made from its
  // paths, which are then dropped (a part keeps its sum and 90th percentile, which bound others).
  void moving_run(const PartKey& key) {
    std::unique_ptr<PartRun>& slot = moving_[key];
    if (slot) return;
    Plan p;
    p.term = key.term;
    p.prepay_year = key.prepay_year;
    p.prepay_yen = key.prepay_yen;
    p.parts[0] = {key.candidate, key.amount, key.bonus, key.prepay_year != 0};
    slot = std::make_unique<PartRun>(run_part(q_, p, p.parts[0]));
    for (const size_t i : users_[key]) {
      const Plan& user = plans_[i];
      const PartRun* runs[2] = {nullptr, nullptr};
      for (int k = 0; k < 2; ++k) {
        if (user.parts[k].candidate < 0) continue;
        const bool fixed = q_.candidates[static_cast<size_t>(user.parts[k].candidate)].fixed();
        runs[k] = fixed ? &fixed_run(user, user.parts[k]) : slot.get();
      }
      figures_[i] = combine(q_, user, runs, credit_of(q_, user));
    }
    slot->total = {};
    slot->years = {};
    done_[{key.candidate, bonus_share(key)}].emplace_back(key, slot.get());
    ++result_.evaluated;
    if (progress_) progress_(result_.evaluated, result_.exhaustive);
  }

  // A plan's figures: its moving part repaid (which makes them), or its fixed parts alone.
  const Figures& plan_figures(size_t i) {
    const Plan& p = plans_[i];
    for (const Part& part : p.parts) {
      if (part.candidate >= 0 && !q_.candidates[static_cast<size_t>(part.candidate)].fixed()) {
        moving_run(key_of(p, part));
        return figures_.at(i);
      }
    }
    if (const auto at = figures_.find(i); at != figures_.end()) return at->second;
    const PartRun* runs[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
      if (p.parts[k].candidate >= 0) runs[k] = &fixed_run(p, p.parts[k]);
    }
    return figures_[i] = combine(q_, p, runs, credit_of(q_, p));
  }

  // What tells one plan of the grid from another.
  static std::tuple<int, int, int, int, int, int> identity(const Plan& p) {
    return {p.parts[0].candidate, p.parts[1].candidate, p.term, p.bonus_share, p.fixed_share, p.prepay_year};
  }

  // The bonus share of a part in 10^-6 of its amount, which groups parts the lemmas compare.
  static int64_t bonus_share(const PartKey& k) { return k.amount == 0 ? 0 : k.bonus * 1'000'000 / k.amount; }

  const PartRun& fixed_run(const Plan& p, const Part& part) {
    auto [at, fresh] = fixed_.try_emplace(key_of(p, part));
    if (fresh) at->second = run_part(q_, p, part);
    return at->second;
  }

  // The constraint that stops the same plan with the next shorter term of the grid.
  Binding binding(size_t i) {
    const Plan& p = plans_[i];
    const auto shorter = std::find_if(q_.terms.rbegin(), q_.terms.rend(), [&](int t) { return t < p.term; });
    if (shorter == q_.terms.rend()) return {Binding::Kind::shortest_term, p.term};
    Plan s = p;
    s.term = *shorter;
    if (s.prepay_year > s.term) return {};
    if (std::optional<Binding> why = screening_fails(q_, s)) return *why;
    const Figures f = plan_figures(index_.at(identity(s)));
    if (!within_risk(q_, f)) return burden_of(f);
    return {};
  }

  Binding burden_of(const Figures& f) const {
    return {Binding::Kind::burden, f.limit_e4, static_cast<int>(100 - q_.risk_e4 / 10'000)};
  }

  Nothing nothing() const {
    if (plans_.empty()) return {Nothing::Why::empty_grid, {}};
    if (screened_out_ == static_cast<int64_t>(plans_.size())) return {Nothing::Why::screening, first_screening_};
    return {Nothing::Why::limits, first_over_};
  }

  const Query& q_;
  Progress progress_;
  const std::atomic<bool>* cancel_;
  std::vector<Plan> plans_;
  int64_t credit_most_ = 0;
  std::map<PartKey, std::unique_ptr<PartRun>> moving_;
  std::map<PartKey, PartRun> fixed_;
  std::map<std::pair<int, int64_t>, std::vector<std::pair<PartKey, const PartRun*>>> done_;
  std::map<size_t, Figures> figures_;
  std::map<PartKey, std::vector<size_t>> users_;  // the plans (passing the screening) that hold a moving part
  std::map<std::tuple<int, int, int, int, int, int>, size_t> index_;
  Result result_;
  int64_t screened_out_ = 0, over_risk_ = 0;
  Binding first_screening_, first_over_;
};

}  // namespace

std::optional<plan::PercentE6> band_share(const std::vector<plan::BurdenBand>& bands, int64_t income_yen) {
  std::optional<plan::PercentE6> share;
  for (const plan::BurdenBand& b : bands) {
    if (b.from_income_man * kYenPerMan <= income_yen) share = b.share;
  }
  return share;
}

engine::LoanTerms part_terms(const Query& q, const Plan& p, const Part& part) {
  engine::LoanTerms t;
  t.method = engine::Method::level;
  t.term = p.term;
  t.monthly = engine::man_to_yen(static_cast<double>((part.amount_yen - part.bonus_yen) / kYenPerMan));
  t.bonus = engine::man_to_yen(static_cast<double>(part.bonus_yen / kYenPerMan));
  const double percent = static_cast<double>(q.candidates[static_cast<size_t>(part.candidate)].rate) / 1e6;
  t.stages.push_back(engine::RateStage{1, p.term, p.term, percent});
  t.rounding = q.rules.rounding;
  return t;
}

std::vector<Plan> grid_plans(const Query& q) {
  std::vector<Plan> out;
  const int most = q.max_term;
  std::vector<int> moving, fixed;
  for (size_t c = 0; c < q.candidates.size(); ++c)
    (q.candidates[c].fixed() ? fixed : moving).push_back(static_cast<int>(c));
  std::vector<int> years = q.prepay_years.empty() || q.savings_yen == 0 ? std::vector<int>{0} : q.prepay_years;
  for (const int share : q.fixed_shares) {
    const std::vector<int> ms = share == 100 ? std::vector<int>{-1} : moving;
    const std::vector<int> fs = share == 0 ? std::vector<int>{-1} : fixed;
    for (const int m : ms) {
      for (const int f : fs) {
        for (const int term : q.terms) {
          if (term > most) continue;
          for (const int bonus : q.bonus_shares) {
            for (const int year : years) {
              if (year > term) continue;
              Plan p;
              p.term = term, p.bonus_share = bonus, p.fixed_share = share;
              p.prepay_year = year;
              p.prepay_yen = year == 0 ? 0 : q.savings_yen;
              const int64_t fixed_yen = share_of_man(q.need_yen, share);
              p.parts[0] = {m, q.need_yen - fixed_yen, 0, false};
              p.parts[1] = {f, fixed_yen, 0, false};
              for (Part& part : p.parts) part.bonus_yen = share_of_man(part.amount_yen, bonus);
              if (m < 0) p.parts[0] = {};
              if (f < 0) p.parts[1] = {};
              if (year != 0) {
                // The prepayment goes to the part lent at the higher rate today (the first of equal ones).
                const auto rate = [&](const Part& x) { return q.candidates[static_cast<size_t>(x.candidate)].rate; };
                const int to = p.parts[0].candidate < 0              ? 1
                               : p.parts[1].candidate < 0            ? 0
                               : rate(p.parts[1]) > rate(p.parts[0]) ? 1
                                                                     : 0;
                p.parts[to].prepaid = true;
              }
              out.push_back(p);
            }
          }
        }
      }
    }
  }
  return out;
}

std::string binding_text(const Binding& b) {
  switch (b.kind) {
    case Binding::Kind::shortest_term:
      return "terms from " + std::to_string(b.value);
    case Binding::Kind::screening:
      return "screening at " + percent_text(b.value) + " %";
    case Binding::Kind::burden:
      return "burden p" + std::to_string(b.percentile) + " at " + percent_text(b.value * 100) + " %";
    case Binding::Kind::none:
      break;
  }
  return "";
}

std::string nothing_text(const Nothing& n) {
  switch (n.why) {
    case Nothing::Why::empty_grid:
      return "the grid holds no plan";
    case Nothing::Why::screening:
      return "no plan passes the lenders' screening (the first refused: " + binding_text(n.first) + ")";
    case Nothing::Why::limits:
      return "no plan meets the limits: " + binding_text(n.first) +
             " (the burden over the limit on more than --risk of the paths)";
    case Nothing::Why::none:
      break;
  }
  return "";
}

std::optional<Binding> screening_fails(const Query& q, const Plan& p) {
  // Each part's year-1 instalments at its screening rate (its own rate when the row gives none), added up.
  int64_t year1 = 0;
  for (const Part& part : p.parts) {
    if (part.candidate < 0) continue;
    const Candidate& c = q.candidates[static_cast<size_t>(part.candidate)];
    engine::LoanTerms t = part_terms(q, p, part);
    t.stages.front().percent = static_cast<double>(c.screening.value_or(c.rate)) / 1e6;
    year1 += engine::int45(engine::year_figures(engine::repay(t, {}), 1).payment);
  }
  for (const Part& part : p.parts) {
    if (part.candidate < 0) continue;
    const Candidate& c = q.candidates[static_cast<size_t>(part.candidate)];
    const std::optional<plan::PercentE6> share = band_share(c.burden, q.income_yen);
    if (share && static_cast<Wide>(year1) * 100'000'000 > static_cast<Wide>(*share) * q.income_yen) {
      return Binding{Binding::Kind::screening, c.screening.value_or(c.rate)};
    }
  }
  return std::nullopt;
}

Figures figures_of(const Query& q, const Plan& p) {
  PartRun run[2];
  const PartRun* runs[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    if (p.parts[k].candidate < 0) continue;
    run[k] = run_part(q, p, p.parts[k]);
    runs[k] = &run[k];
  }
  return combine(q, p, runs, credit_of(q, p));
}

Result search(const Query& q, const Progress& progress, const std::atomic<bool>* cancel) {
  return Search(q, progress, cancel).run(false);
}

Result exhaustive(const Query& q) { return Search(q, {}, nullptr).run(true); }

}  // namespace optimise
