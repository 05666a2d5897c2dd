// SPDX-License-Identifier: GPL-2.0-or-later
// The form's model as the engine's JSON plan (docs/plan-json.md): the loans and the plan's settings.
// Values go as typed: a number field a plain decimal as a JSON number, anything else as the text, so
// that the engine reads and refuses every value by its field.
export const kPlanFormat = 'loan-plan';
const kOtherCategory = 8;  // その他: the page does not ask for the lender's category

// A typed number as the plan holds it: a JSON number when it is a plain decimal, else the text.
const num = (s) => (/^-?\d+(\.\d+)?$/.test(s) ? Number(s) : s);

// a - b of two plain decimals, exactly (the monthly part of a loan with a bonus part); null when
// either is not one.
function minus(a, b) {
  const m = /^(\d+)(?:\.(\d{1,6}))?$/;
  const x = m.exec(a);
  const y = m.exec(b);
  if (!x || !y) return null;
  const scaled = (r) => BigInt(r[1]) * 1000000n + BigInt((r[2] || '').padEnd(6, '0'));
  const d = scaled(x) - scaled(y);
  const sign = d < 0n ? '-' : '';
  const abs = d < 0n ? -d : d;
  const frac = String(abs % 1000000n).padStart(6, '0').replace(/0+$/, '');
  return Number(`${sign}${abs / 1000000n}${frac ? '.' + frac : ''}`);
}

function loanOf(loan) {
  const out = {category: kOtherCategory, amount: num(loan.amount)};
  if (loan.bonus !== '' && loan.bonus !== '0') {
    out.monthly = minus(loan.amount, loan.bonus) ?? num(loan.amount);
    out.bonus = num(loan.bonus);
  }
  out.term = num(loan.term);
  out.method = loan.method;
  const first = /^\d+$/.test(loan.stage_years) ? Number(loan.stage_years) : null;
  if (loan.rate2 !== '' && loan.stage_years !== '') {
    const rest = /^\d+$/.test(loan.term) && first !== null ? Number(loan.term) - first : num(loan.term);
    out.stages = [{years: num(loan.stage_years), rate: num(loan.rate)}, {years: rest, rate: num(loan.rate2)}];
  } else {
    out.stages = [{years: num(loan.term), rate: num(loan.rate)}];
  }
  if (loan.product === 'variable') out.product = 'variable';
  if (loan.product === 'fixed-period') out.product = `fixed-period:${loan.fixed_years}`;
  if (loan.lender) out.lender = loan.lender;
  return out;
}

// The plan of the form's model, with what `parts` says: the prepayment, the refinance (each
// section computes its own; the other answers are of the plan without them).
export function toPlan(model, parts = {prepayment: true, refinance: true}) {
  const plan = {format: kPlanFormat, version: 1};
  if (model.name) plan.name = model.name;
  plan.loans = model.loans.map(loanOf);
  if (model.start) plan.start = model.start;
  if (model.income) plan.income = model.income;
  if (parts.prepayment && (model.prepay_when || model.prepay_amount)) {
    // The amount in 万 unless it names its unit (a plan's prepayment in yen comes back as "3000000円").
    const unit = /^[\d.,]*$/.test(model.prepay_amount) ? '万' : '';
    plan.prepayments = [`${model.prepay_when}=${model.prepay_amount}${unit}:${model.prepay_kind || 'shorten'}`];
  }
  const tax = {};
  if (model.house && model.house !== 'other') tax.house = model.house;
  if (model.existing) tax.existing = true;
  if (model.household) tax.household = 'family';
  if (model.price) tax.price = model.price;
  if (model.floor_area) tax.floor_area = model.floor_area;
  if (Object.keys(tax).length) plan.tax = tax;
  if (parts.refinance && model.refi_when) {
    plan.refinance = {month: model.refi_when};
    if (model.refi_rate) plan.refinance.new_rate = model.refi_rate;
    if (model.refi_years) plan.refinance.new_years = model.refi_years;
    if (model.refi_costs) plan.refinance.costs = model.refi_costs;
  }
  if (model.paths && model.paths !== '1000') plan.band = {paths: model.paths};
  return plan;
}

const text = (v, otherwise = '') => (v === undefined || v === null ? otherwise : String(v));

// The model of a JSON plan (a kept plan, a link, the optimiser's); what the plan leaves out takes
// the form's defaults.
export function fromPlan(plan) {
  const model = {loans: (plan.loans || []).filter(Boolean).map((l) => {
    const stages = l.stages || [];
    const product = text(l.product, 'fixed');
    return {amount: text(l.amount), bonus: text(l.bonus, '0'), term: text(l.term), method: l.method || 'level',
      rate: text(stages[0]?.rate), stage_years: stages.length > 1 ? text(stages[0].years) : '',
      rate2: stages.length > 1 ? text(stages[1].rate) : '',
      product: product.startsWith('fixed-period') ? 'fixed-period' : product,
      fixed_years: product.startsWith('fixed-period:') ? product.slice('fixed-period:'.length) : '10', lender: text(l.lender)};
  })};
  model.name = text(plan.name);
  model.start = text(plan.start);
  model.income = text(plan.income);
  const tax = plan.tax || {};
  model.house = tax.house || 'other';
  model.existing = Boolean(tax.existing);
  model.household = tax.household === 'family';
  model.price = text(tax.price);
  model.floor_area = text(tax.floor_area);
  // The form's one prepayment: the plan's first, or the first a loan holds (on that loan). Its amount as
  // the plan says it: in 万 as the field takes it, or with its unit (an amount without one is in yen).
  const own = (plan.loans || []).findIndex((l) => l && l.prepayments && l.prepayments.length);
  const first = (plan.prepayments || [])[0] || (own >= 0 ? `${own + 1}:${plan.loans[own].prepayments[0]}` : '');
  const p = /^(?:(\d):)?([^=]*)=(.*?)(万|man|円)?(?::(shorten|reduce))?$/.exec(first);
  model.prepay_slot = p && p[1] ? p[1] : '1';
  model.prepay_when = p ? p[2] : '';
  model.prepay_amount = !p ? '' : p[4] === '万' || p[4] === 'man' ? p[3] : `${p[3]}円`;
  model.prepay_kind = p && p[5] ? p[5] : 'shorten';
  const r = plan.refinance || {};
  model.refi_when = text(r.month);
  model.refi_rate = text(r.new_rate, '1.0');
  model.refi_years = text(r.new_years);
  model.refi_costs = text(r.costs, '500000');
  model.paths = text(plan.band?.paths, '1000');
  return model;
}

// Whether a loan of the model has a rate that varies (the band moves it).
export const varies = (model) => model.loans.some((l) => l.product !== 'fixed' || l.lender);
