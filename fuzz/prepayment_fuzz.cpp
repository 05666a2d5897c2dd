// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: any loan the plan checks admit, repaid with any prepayments, then summed up.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bytes.h"
#include "engine/prepayment.h"
#include "periods.h"
#include "property.h"

namespace {

void check_part(const std::vector<engine::Period>& part, double principal, std::size_t periods) {
  CHECK(part.size() == periods);
  CHECK(part.empty() || part.back().balance == 0);  // the last instalment settles the balance
  if (!fuzz::exact(part)) return;
  double balance = principal;
  double cumulative = 0;
  for (const engine::Period& p : part) {
    CHECK(p.payment == p.principal + p.interest);
    CHECK(p.prepaid >= 0);
    balance -= p.principal + p.prepaid;
    cumulative += p.interest;
    CHECK(p.balance == balance);
    CHECK(p.cumulative == cumulative);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  engine::LoanTerms loan;
  loan.method = static_cast<engine::Method>(in.between(0, 2));
  loan.term = in.between(1, 35);
  // Amounts within what the plan checks admit: +-999,999 万.
  loan.monthly = static_cast<double>(in.between(-9999, 999999)) * 10000 * (in.next(1) % 8 == 0 ? -1 : 1);
  loan.bonus = static_cast<double>(in.between(0, 999999)) * 10000 * (in.next(1) % 8 == 0 ? -1 : 1);
  // Stages covering years 1 to the term in order, with bases of a step option or the years left.
  const int stages = loan.method == engine::Method::level ? in.between(1, 3) : 1;
  int first = 1;
  for (int k = 0; k < stages && first <= loan.term; ++k) {
    const int last = k + 1 == stages ? loan.term : in.between(first, loan.term);
    const int basis = k == 0 && in.next(1) % 4 == 0 ? (in.next(1) % 2 == 0 ? 50 : 75) : loan.term - first + 1;
    loan.stages.push_back({first, last, basis, in.between(0, 9999) / 100.0});
    first = last + 1;
  }
  loan.first_payment = static_cast<double>(in.next(3));
  loan.growth = (static_cast<int>(in.next(2) % 2001) - 500) / 10000.0;

  std::vector<engine::Prepayment> prepay;
  for (int n = in.between(0, 4); n > 0; --n) {
    const engine::Prepayment x{in.between(1, loan.term), in.between(1, 12),
                               static_cast<double>(in.next(4)) * (in.next(1) % 2 == 0 ? 1 : 1000),
                               in.next(1) % 2 == 0 ? engine::PrepayMode::shorten : engine::PrepayMode::reduce};
    bool taken = !(x.amount > 0);
    for (const engine::Prepayment& p : prepay) taken |= p.year == x.year && p.month == x.month;
    if (!taken) prepay.push_back(x);
  }

  const engine::LoanSchedule plain = engine::repay(loan, {});
  const engine::LoanSchedule s = engine::repay(loan, prepay);
  const std::size_t months = static_cast<std::size_t>(loan.term) * 12;
  const std::size_t bonus = static_cast<std::size_t>(loan.term) * 2;
  check_part(plain.monthly, loan.monthly, months);
  check_part(plain.bonus, loan.bonus, bonus);
  check_part(s.monthly, loan.monthly, months);
  check_part(s.bonus, loan.bonus, bonus);
  // Without prepayments nothing is prepaid.
  for (const engine::Period& p : plain.monthly) CHECK(p.prepaid == 0);
  const engine::LoanTotals t = engine::totals(s);
  CHECK(t.months >= 0 && t.months <= static_cast<int>(months));
  CHECK(t.last_year >= 0 && t.last_year <= loan.term);
  for (int y = 1; y <= loan.term; ++y) (void)engine::year_figures(s, y);
  return 0;
}
