// SPDX-License-Identifier: GPL-2.0-or-later
// The planner page: the form's plan sent to the engine on every change, its answers shown as the
// figures, tables and charts of each section; the long runs (the band, the optimiser) in a worker
// with a progress bar and a cancel. The page computes no figure: it shows the engine's.
import {loadEngine} from './planner/engine.js';
import {fan, scrolling, table} from './charts.js';
import {startForm, showErrors, control, kLoans} from './form.js';
import {language, setLanguage, t, translate, yen} from './i18n.js';
import {fromPlan, toPlan, varies} from './plan.js';
import {startKeep} from './keep.js';

const $ = (id) => document.getElementById(id);
let engine = null;
let last = null;  // the last quick results, shown again after a language switch
let band = null;  // the last band's results, or a note
let optimised = null;
let keep = null;
const kept = [];  // the plans compared: {name, model, all}

translate();
const form = startForm({list: $('loan-list'), add: $('add-loan'), onChange: () => schedule()});

// The request of a run over the form's plan.
const request = (plan, run) => ({version: 1, plan, run});

// The reason of a refusal of a plan's field as the codes of the value parsers say it.
function planCode(e) {
  const m = e.message || '';
  if (/not a whole number/.test(m)) return 'not_whole';
  if (/decimals/.test(m)) return 'too_many_decimals';
  if (/a string, not a number|not a number|exponent/.test(m)) return 'not_a_number';
  return e.code;
}

// The text of an engine's refusal in the page's language: the field's own words when the value is of
// the right form but not one the field takes, else the code's words and, in English, its limit.
export function refusalText(e, field = fieldOf(e)) {
  const code = planCode(e);
  // A loan's field by its name; a candidate's lender or rate by the name of them all.
  const name = field ? field.replace(/^loans\[\d+\]\./, '').replace(/^(opt_(?:cand|rate))\d$/, '$1') : '';
  const own = `err.field.${name}`;
  const ofForm = ['not_a_number', 'not_whole', 'too_many_decimals', 'too_many_digits', 'fraction_of_yen', 'combination', 'no_rate'];
  if (!ofForm.includes(code) && t(own) !== own) return t(own);
  const pair = `err.${code}.${name}`;
  if (t(pair) !== pair) return t(pair);
  const key = `err.${code}`;
  if (t(key) !== key) {
    const text = t(key, {limit: e.limit ?? ''});
    return /\{limit\}/.test(t(key, {})) || !e.limit || language() === 'ja' || /^\d+$/.test(e.limit) ? text : text + t('err.with_limit', {limit: e.limit});
  }
  return t('err.generic') + (e.limit && language() === 'en' ? t('err.with_limit', {limit: e.limit}) : '');
}

// Where a refusal belongs: the field's input, by the plan's field name or by the option.
const optionFields = {'--start': 'start', '--income': 'income', '--house': 'house', '--price': 'price',
  '--floor-area': 'floor_area', '--prepay': 'prepay_when', '--slot': 'prepay_slot', '--refinance': 'refi_when',
  '--new-rate': 'refi_rate', '--new-years': 'refi_years', '--costs': 'refi_costs', '--paths': 'paths', '--need': 'opt_need',
  '--savings': 'opt_savings'};
const planFields = {'start': 'start', 'income': 'income', 'tax.price': 'price', 'tax.floor_area': 'floor_area', 'tax.house': 'house',
  'band.paths': 'paths', 'refinance.month': 'refi_when', 'refinance.new_rate': 'refi_rate', 'refinance.new_years': 'refi_years',
  'refinance.costs': 'refi_costs'};
// A loan's field of the plan as the form's: loans[0].stages[1].rate is the second rate.
const loanFields = {'stages[0].rate': 'rate', 'stages[1].rate': 'rate2', 'stages[0].years': 'stage_years',
  'stages[1].years': 'stage_years', 'monthly': 'amount', 'category': 'amount', 'stages': 'rate'};
function fieldOf(e) {
  const field = e.field || '';
  const loan = /^loans\[(\d+)\](?:\.(.*))?$/.exec(field);
  if (loan) {
    const name = loan[2] || 'amount';
    let mine = loanFields[name] ?? name;
    if (mine === 'stage_years' && !control(`loans[${loan[1]}].rate2`)?.value) mine = 'term';
    if (mine === 'product' && /fixed-period/.test(e.message || '')) mine = 'fixed_years';
    return control(`loans[${loan[1]}].${mine}`) ? `loans[${loan[1]}].${mine}` : `loans[${loan[1]}].amount`;
  }
  if (planFields[field]) return planFields[field];
  if (/^prepayments\[/.test(field)) return $('prepay_when').value && !$('prepay_amount').value ? 'prepay_amount' : 'prepay_when';
  if (e.option && optionFields[e.option]) return optionFields[e.option];
  return null;
}

// Shows the refusals beside their fields and in the summary at the top; true when there were any.
function refusals(errors) {
  const messages = [];
  const loose = [];
  for (const e of errors) {
    const field = fieldOf(e);
    if (field && control(field)) messages.push({field, text: refusalText(e)});
    else loose.push(e);
  }
  const shown = showErrors($('planner'), messages);
  const list = $('error-list');
  list.replaceChildren(...shown.map(({input, text}) => {
    const li = document.createElement('li');
    const a = document.createElement('a');
    a.href = `#${input.id}`;
    const label = document.querySelector(`label[for="${input.id}"]`);
    a.textContent = `${label ? label.textContent : input.id}: ${text}`;
    li.append(a);
    return li;
  }), ...loose.map((e) => {
    const li = document.createElement('li');
    li.textContent = t('err.engine', {message: e.message});
    return li;
  }));
  $('error-summary').hidden = errors.length === 0;
  return errors.length > 0;
}

function run(plan, options) {
  return engine.run(request(plan, options));
}

function figure(key, value, id) {
  const dt = document.createElement('dt');
  dt.textContent = t(key);
  const dd = document.createElement('dd');
  dd.textContent = value;
  dd.dataset.figure = id;
  return [dt, dd];
}

// The quick answers of the form's plan: the summary, the yearly schedule, the tax credit, the
// refinance. Nothing is shown from a plan the engine refuses.
function update() {
  if (!engine) return;
  const model = form.read();
  // A change event after the input events of the same value (a field left) changes nothing.
  const key = JSON.stringify(model);
  if (last && key === update.shown && !update.force) return;
  update.shown = key;
  update.force = false;
  syncPrepaySlots(model);
  const plan = toPlan(model, {});
  const summary = run(plan, {summary: true});
  if (refusals(summary.errors || []) || summary.status !== 0) {
    last = null;
    $('result-body').replaceChildren(note(t('result.none')));
    for (const id of ['tax-body', 'prepay-body', 'refi-body']) $(id).replaceChildren();
    return;
  }
  // The yearly schedule is asked for once its table is open.
  const yearly = render.yearlyOpen ? run(plan, {}) : null;
  const tax = model.start ? run(plan, {'tax-credit': true}) : null;
  const prepay = model.prepay_when || model.prepay_amount
    ? run(toPlan(model, {prepayment: true}), {summary: true, slot: model.prepay_slot}) : null;
  const refinance = model.refi_when ? run(toPlan(model, {refinance: true}), {refinance: model.refi_when}) : null;
  last = {model, plan, summary, yearly, tax, prepay, refinance};
  render();
  scheduleBand();
}

function note(text) {
  const p = document.createElement('p');
  p.className = 'note';
  p.textContent = text;
  return p;
}

const rows = (result, family) => (result && result.tables && result.tables[family]) || [];
const allRow = (summary) => rows(summary, 'summary').find((r) => String(r.slot) === 'all');

function render() {
  if (!last) return;
  const {summary, yearly, tax, prepay, refinance} = last;
  const all = allRow(summary);
  const body = [];
  if (all) {
    const dl = document.createElement('dl');
    dl.className = 'figures';
    dl.append(...figure('result.monthly', yen(all.first_monthly), 'first_monthly'),
      ...figure('result.bonus', yen(all.first_bonus), 'first_bonus'),
      ...figure('result.year1', yen(all.first_year_total), 'first_year_total'),
      ...figure('result.total', yen(all.total_paid), 'total_paid'),
      ...figure('result.interest', yen(all.total_interest), 'total_interest'));
    if (all.burden_pct !== undefined && all.burden_pct !== '') dl.append(...figure('result.burden', t('pct', {n: all.burden_pct}), 'burden_pct'));
    if (all.end) dl.append(...figure('result.end', all.end, 'end'));
    body.push(dl);
  }
  const loans = rows(summary, 'summary').filter((r) => String(r.slot) !== 'all');
  if (loans.length > 1) {
    body.push(scrolling(table(t('result.per_loan'), [{key: 'slot'}, {key: 'amount'}, {key: 'first_monthly'}, {key: 'first_bonus'},
      {key: 'total_paid'}, {key: 'total_interest'}], loans, {slot: (v) => t('loan.h', {n: v})}), t('result.per_loan')));
  }
  const details = document.createElement('details');
  details.id = 'yearly';
  details.open = Boolean(render.yearlyOpen);
  const open = document.createElement('summary');
  open.textContent = t('result.yearly');
  details.append(open, ...yearlyTables(yearly));
  details.addEventListener('toggle', () => {
    render.yearlyOpen = details.open;
    // The yearly schedule is asked for once its table is opened.
    if (details.open && last && !last.yearly && details.isConnected) {
      last.yearly = run(last.plan, {});
      details.append(...yearlyTables(last.yearly));
    }
  });
  body.push(details);
  $('result-body').replaceChildren(...body);
  renderTax(tax);
  renderPrepay(prepay);
  renderRefinance(refinance);
  renderBand();
  renderCompare();
  renderOptimised();
}

// The yearly schedule's tables, one a loan.
function yearlyTables(yearly) {
  const schedule = rows(yearly, 'yearly');
  return [...new Set(schedule.map((r) => r.slot))].map((slot) => {
    const mine = schedule.filter((r) => r.slot === slot);
    const columns = ['year', 'payment', 'principal', 'interest', 'balance', 'cumulative_interest', 'prepaid', 'rate',
      'unpaid_interest', 'date'].filter((k) => k in mine[0]).map((key) => ({key}));
    const name = t('result.yearly.caption', {n: slot});
    return scrolling(table(name, columns, mine, {year: (v) => String(v), rate: (v) => t('pct', {n: v}), date: (v) => String(v)}), name);
  });
}

function renderTax(tax) {
  const out = [];
  if (!tax) {
    out.push(note(t('tax.none')));
  } else if (tax.status !== 0) {
    for (const e of tax.errors || []) out.push(note(fieldOf(e) ? refusalText(e) : t('err.engine', {message: e.message})));
    refusalsBeside(tax.errors || []);
  } else {
    const credit = rows(tax, 'tax_credit');
    const columns = ['year', 'year_end_balance', 'cap', 'base', 'credit', 'income_tax_used', 'resident_tax_used', 'unused',
      'total_income', 'status', 'reason'].filter((k) => credit.length && k in credit[0]).map((key) => ({key: key === 'year' ? 'year' : key,
      label: key === 'year' ? t('col.calendar_year') : undefined}));
    const wrapName = t('tax.caption');
    const blankOr = (v) => (v === '' || v === null || v === undefined ? '' : typeof v === 'number' ? yen(v) : String(v));
    const status = (v) => String(v ?? '').replace(/^(\w+)( \(as proposed\))?$/, (all, word, proposed) =>
      (t(`status.${word}`) !== `status.${word}` ? t(`status.${word}`) : word) + (proposed ? t('status.proposed') : ''));
    const credits = table(t('tax.caption'), columns, credit, {year: (v) => String(v), status, reason: (v) => String(v ?? ''),
      income_tax_used: blankOr, resident_tax_used: blankOr, unused: blankOr, total_income: blankOr});
    // The engine words why a year has no credit in English.
    const reasonAt = columns.findIndex((c) => c.key === 'reason');
    if (reasonAt >= 0) for (const tr of credits.tBodies[0].rows) tr.cells[reasonAt].lang = 'en';
    out.push(scrolling(credits, wrapName));
  }
  $('tax-body').replaceChildren(...out);
}

// Errors of a run after the summary (its own options): beside their fields too.
function refusalsBeside(errors) {
  const messages = errors.map((e) => ({field: fieldOf(e), text: refusalText(e)})).filter((m) => m.field && control(m.field));
  if (messages.length) showErrors($('planner'), messages);
}

function renderPrepay(prepay) {
  const out = [];
  if (prepay && prepay.status !== 0) {
    for (const e of prepay.errors || []) out.push(note(fieldOf(e) ? refusalText(e) : t('err.engine', {message: e.message})));
    refusalsBeside(prepay.errors || []);
  } else if (prepay) {
    const all = allRow(prepay);
    if (all && all.interest_saved !== undefined) {
      const p = document.createElement('p');
      p.className = 'said';
      p.dataset.figure = 'interest_saved';
      p.textContent = t('prepay.saved', {yen: yen(all.interest_saved), months: all.months_saved});
      out.push(p);
    }
  }
  $('prepay-body').replaceChildren(...out);
}

function renderRefinance(refinance) {
  const out = [];
  if (refinance && refinance.status !== 0) {
    for (const e of refinance.errors || []) out.push(note(refusalText(e)));
    refusalsBeside(refinance.errors || []);
  } else if (refinance) {
    const found = rows(refinance, 'refinance');
    const wrapName = t('refi.caption');
    out.push(scrolling(table(wrapName, ['slot', 'balance', 'old_instalment', 'old_remaining', 'new_instalment', 'new_total', 'costs',
      'saving', 'break_even_month'].map((key) => ({key})), found, {slot: (v) => t('loan.h', {n: v}), break_even_month: (v) => String(v ?? '')}), wrapName));
  }
  $('refi-body').replaceChildren(...out);
}

function syncPrepaySlots(model) {
  const select = $('prepay_slot');
  if (select.options.length === model.loans.length) return;
  const kept = select.value;
  select.replaceChildren(...model.loans.map((_, k) => {
    const o = document.createElement('option');
    o.value = String(k + 1);
    o.textContent = t('loan.h', {n: k + 1});
    return o;
  }));
  if (Number(kept) <= model.loans.length) select.value = kept;
}

// The figures follow each change before the browser paints it; changes made together are one update.
let pending = false;
function schedule() {
  if (pending) return;
  pending = true;
  queueMicrotask(() => {
    pending = false;
    update();
    window.dispatchEvent(new Event('planner-updated'));
  });
}

// The long runs: a worker, started afresh after a cancel.
function longRuns() {
  let worker = null;
  let id = 0;
  const waiting = new Map();
  const start = () => {
    worker = new Worker(new URL('worker.js', import.meta.url), {type: 'module'});
    worker.onmessage = ({data}) => {
      const w = waiting.get(data.id);
      waiting.delete(data.id);
      if (w) (data.failure ? w.reject(new Error(data.failure)) : w.resolve(data.results));
    };
  };
  return {
    run(requests) {
      if (!worker) start();
      const mine = ++id;
      return new Promise((resolve, reject) => {
        waiting.set(mine, {resolve, reject});
        worker.postMessage({id: mine, requests});
      });
    },
    cancel() {
      if (worker) worker.terminate();
      worker = null;
      for (const w of waiting.values()) w.reject(new Error('cancelled'));
      waiting.clear();
    },
  };
}
const worker = longRuns();
busy.running = {};

// A long run shown busy: the progress bar and the seconds, the cancel ending it.
async function busy(which, requests) {
  const box = $(`${which}-busy`);
  const elapsed = $(`${which}-elapsed`);
  const began = performance.now();
  busy.running[which] = (busy.running[which] || 0) + 1;
  box.hidden = false;
  elapsed.textContent = t('busy.elapsed', {s: 0});
  const tick = setInterval(() => { elapsed.textContent = t('busy.elapsed', {s: Math.round((performance.now() - began) / 1000)}); }, 1000);
  try {
    return await worker.run(requests);
  } finally {
    clearInterval(tick);
    // Shown while any run of the section is on (a change queues a band behind the one running).
    box.hidden = --busy.running[which] > 0 ? box.hidden : true;
  }
}

let bandWanted = 0;
let bandTimer = 0;
function scheduleBand() {
  ++bandWanted;  // a band of the plan before this change, still running, is not shown
  clearTimeout(bandTimer);
  bandTimer = setTimeout(runBand, 250);
}

async function runBand() {
  if (!last) return;
  const mine = ++bandWanted;
  if (!varies(last.model)) {
    band = {needs: true};
    renderBand();
    return;
  }
  const plan = last.plan;
  try {
    const [yearly, summary] = await busy('range', [request(plan, {band: true}), request(plan, {band: true, summary: true})]);
    if (mine !== bandWanted) return;
    band = {yearly, summary};
  } catch (e) {
    if (mine !== bandWanted) return;
    band = {failure: e.message === 'cancelled' ? t('range.cancelled') : t('err.engine', {message: e.message})};
  }
  renderBand();
  window.dispatchEvent(new Event('planner-band'));
}

function renderBand() {
  $('range-lead').textContent = t('range.lead', {paths: (last && last.model.paths) || '1000'});
  const out = [];
  if (!band) {
    // not run yet
  } else if (band.needs) {
    out.push(note(t('range.needs')));
  } else if (band.failure) {
    out.push(note(band.failure));
  } else if (band.yearly.status !== 0 || band.summary.status !== 0) {
    const errors = [...(band.yearly.errors || []), ...(band.summary.errors || [])];
    for (const e of errors.slice(0, 1)) out.push(note(fieldOf(e) ? refusalText(e) : t('err.engine', {message: e.message})));
    refusalsBeside(errors);
  } else {
    const years = rows(band.yearly, 'band');
    const totals = rows(band.summary, 'band_summary')[0];
    // The dearest year as the engine's 90 % points say: the year the words are about.
    const dearest = years.reduce((a, r) => (a && a.highest_monthly_p90 >= r.highest_monthly_p90 ? a : r), null);
    if (dearest) {
      const p = document.createElement('p');
      p.className = 'said';
      p.dataset.figure = 'band_monthly';
      p.textContent = t('range.words.monthly', {yen: yen(dearest.highest_monthly_p90), year: dearest.year, median: yen(dearest.highest_monthly_p50)});
      out.push(p);
    }
    if (totals) {
      const p = document.createElement('p');
      p.className = 'said';
      p.dataset.figure = 'band_total';
      p.textContent = t('range.words.total', {yen: yen(totals.total_p90), median: yen(totals.total_p50), low: yen(totals.total_p10)});
      out.push(p);
    }
    out.push(fan('fan-monthly', t('range.chart.monthly'), years, 'highest_monthly'));
    out.push(fan('fan-balance', t('range.chart.balance'), years, 'balance'));
  }
  $('range-body').replaceChildren(...out);
}

$('range-run').addEventListener('click', () => runBand());
$('range-cancel').addEventListener('click', () => { ++bandWanted; worker.cancel(); band = {failure: t('range.cancelled')}; renderBand(); });


// The plans compared side by side.
$('compare-add').addEventListener('click', () => {
  const error = $('compare_name-error');
  if (!last) return;
  if (kept.length >= kLoans) {
    error.textContent = t('compare.full');
    error.hidden = false;
    return;
  }
  error.hidden = true;
  const name = $('compare_name').value.trim() || `${t('compare.plan')} ${kept.length + 1}`;
  kept.push({name, model: last.model, all: allRow(last.summary)});
  $('compare_name').value = '';
  renderCompare();
});

function renderCompare() {
  const body = $('compare-body');
  if (!kept.length) {
    body.replaceChildren(note(t('compare.empty')));
    return;
  }
  const figures = ['first_monthly', 'first_bonus', 'first_year_total', 'total_paid', 'total_interest'];
  const el = document.createElement('table');
  const cap = document.createElement('caption');
  cap.textContent = t('compare.caption');
  const head = document.createElement('tr');
  const corner = document.createElement('td');
  head.append(corner, ...kept.map((k) => {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = k.name;
    return th;
  }));
  const thead = document.createElement('thead');
  thead.append(head);
  const tbody = document.createElement('tbody');
  for (const f of figures) {
    const tr = document.createElement('tr');
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = t(`col.${f}`);
    tr.append(th, ...kept.map((k) => {
      const td = document.createElement('td');
      td.className = 'num';
      td.textContent = k.all ? yen(k.all[f]) : '';
      return td;
    }));
    tbody.append(tr);
  }
  const actions = document.createElement('tr');
  const none = document.createElement('td');
  actions.append(none, ...kept.map((k, n) => {
    const td = document.createElement('td');
    const load = document.createElement('button');
    load.type = 'button';
    load.className = 'secondary';
    load.textContent = t('compare.load', {name: k.name});
    load.addEventListener('click', () => form.write(k.model));
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.className = 'secondary';
    remove.textContent = t('compare.remove', {name: k.name});
    remove.addEventListener('click', () => { kept.splice(n, 1); renderCompare(); });
    td.append(load, remove);
    return td;
  }));
  tbody.append(actions);
  el.append(cap, thead, tbody);
  body.replaceChildren(scrolling(el, t('compare.caption')));
}

// The optimiser: its inputs as the options of a run, its top plans, each one tap from the form.
const kCandidates = 4;
let lenderRows = [];
const optOptions = {'--need': 'opt_need', '--income': 'opt_income', '--age': 'opt_age', '--savings': 'opt_savings',
  '--terms': 'opt_terms', '--bonus-shares': 'opt_bonus_shares', '--fixed-shares': 'opt_fixed_shares',
  '--prepay-years': 'opt_prepay_years', '--paths': 'opt_paths', '--objective': 'opt_objective', '--risk': 'opt_risk'};
const optValue = (id) => $(id).value.trim();

// The search's run: every value as typed, the candidates as LENDER=PCT or LENDER (a row without a lender is not tried).
function optimiseRun() {
  const run = {optimise: true, need: optValue('opt_need')};
  for (const [option, id] of Object.entries(optOptions)) {
    const v = optValue(id);
    if (option !== '--need' && v !== '') run[option.slice(2)] = v;
  }
  // The years of a prepayment are tried only with savings to prepay.
  if (run.savings === undefined) delete run['prepay-years'];
  if (run.paths !== undefined) run.band = true;
  if ($('opt_credit').checked) run['tax-credit'] = true;
  const candidates = [];
  for (let k = 1; k <= kCandidates; ++k) {
    const lender = $(`opt_cand${k}`).value;
    // A lender without a rate is sent alone: the engine takes the row's own rate, or says it gives none.
    const rate = optValue(`opt_rate${k}`);
    if (lender) candidates.push({k, value: rate === '' ? lender : `${lender}=${rate}`});
  }
  if (candidates.length) run.candidate = candidates.map((c) => c.value);
  return {run, candidates};
}

// Where a refusal of the search belongs: its own field, the candidate's lender or rate, else the plan's.
function optFieldOf(e, candidates) {
  if (e.option === '--candidate') {
    const c = candidates.find((x) => (e.message || '').startsWith(`--candidate ${x.value}:`)) || candidates[0];
    if (c && e.code === 'no_rate') return `opt_rate${c.k}`;
    if (c) return /rate/.test(e.message || '') && !/no rate today/.test(e.message || '') ? `opt_rate${c.k}` : `opt_cand${c.k}`;
  }
  if (e.option && optOptions[e.option] && (e.option !== '--income' || optValue('opt_income'))) return optOptions[e.option];
  return fieldOf(e);
}

$('opt-run').addEventListener('click', async () => {
  if (!last) return;
  const {run: options, candidates} = optimiseRun();
  try {
    const [result] = await busy('opt', [request(last.plan, options)]);
    optimised = {result, candidates};
  } catch (e) {
    optimised = {failure: e.message === 'cancelled' ? t('range.cancelled') : t('err.engine', {message: e.message})};
  }
  renderOptimised();
  window.dispatchEvent(new Event('planner-optimised'));
});
$('opt-cancel').addEventListener('click', () => worker.cancel());

// The columns shown of the search's rows: the choices, the figures and the binding constraint.
// The totals first, where a phone shows them without a scroll.
const optColumns = ['rank', 'total_mean', 'total_p90', 'candidate', 'product', 'candidate_2', 'product_2', 'term', 'bonus_share',
  'fixed_share', 'prepay_year', 'prepay_amount', 'peak_burden_p90', 'share_over_limit', 'tax_credit_total', 'binding'];

// A lender row's product in the page's words (the row's own name when the page has none for it).
const productName = (v) => (!v ? '' : t(`opt.product.${v}`) !== `opt.product.${v}` ? t(`opt.product.${v}`) : String(v));

// A row's plan put into the form: its loans, lender rows and prepayment, as the engine wrote them.
function usePlan(row) {
  const model = fromPlan(row.plan);
  syncPrepaySlots(model);  // the slot prepaid is one of the plan's loans
  form.write(model);
  $('opt-loaded').textContent = t('opt.loaded', {n: row.rank});
  optimised.loaded = row.rank;
}

function renderOptimised() {
  const out = [];
  $('opt-loaded').textContent = optimised?.loaded ? t('opt.loaded', {n: optimised.loaded}) : '';
  if (!optimised) {
    // not run yet
  } else if (optimised.failure) {
    out.push(note(optimised.failure));
  } else if (optimised.result.status !== 0) {
    const errors = optimised.result.errors || [];
    const messages = [];
    for (const e of errors) {
      const field = e.code === 'no_plan' ? null : optFieldOf(e, optimised.candidates);
      if (field && control(field)) {
        // A refusal with no code of its own (a candidate's) is said in the field's own words.
        const text = refusalText(!e.code || e.code === 'refused' ? {...e, code: 'not_accepted', message: ''} : e, field);
        messages.push({field, text});
        out.push(note(text));
      } else {
        // What left no plan, in the engine's words.
        const p = note(e.code === 'no_plan' ? t('opt.no_plan') + ' ' : '');
        const said = document.createElement('span');
        said.lang = 'en';
        said.textContent = e.message;
        p.append(said);
        out.push(p);
      }
    }
    if (messages.length) showErrors($('planner'), messages);
  } else {
    const found = rows(optimised.result, 'optimise');
    if (!found.length || found[0].rank === null) {
      out.push(note(t('opt.none')));
    } else {
      const keys = optColumns.filter((k) => k in found[0]);
      const text = (v) => String(v ?? '');
      const format = {rank: text, candidate: text, candidate_2: text, term: text, bonus_share: text, fixed_share: text,
        prepay_year: text, share_over_limit: text,
        product: (v) => productName(v), product_2: (v) => productName(v),
        peak_burden_p90: (v) => (v === null || v === undefined ? '' : t('pct', {n: v})),
        prepay_amount: (v) => (v === null || v === undefined ? '' : yen(v)),
        tax_credit_total: (v) => (v === null || v === undefined ? '' : yen(v))};
      const el = table(t('opt.caption'), keys.map((key) => ({key})), found, format);
      const bindingAt = keys.indexOf('binding');
      const head = document.createElement('th');
      head.scope = 'col';
      head.textContent = t('opt.use.h');
      el.tHead.rows[0].cells[0].after(head);
      [...el.tBodies[0].rows].forEach((tr, n) => {
        const row = found[n];
        // The binding constraint in the engine's words, which are English (the rows name it by no code).
        if (row.binding) tr.cells[bindingAt].lang = 'en';
        const td = document.createElement('td');
        if (row.plan && typeof row.plan === 'object') {
          const use = document.createElement('button');
          use.type = 'button';
          use.className = 'secondary';
          use.textContent = t('opt.use.short');
          use.setAttribute('aria-label', t('opt.use', {n: row.rank}));
          use.addEventListener('click', () => { usePlan(row); $('result').scrollIntoView(); });
          td.append(use);
        }
        tr.cells[0].after(td);
      });
      out.push(scrolling(el, t('opt.caption')));
    }
  }
  $('opt-body').replaceChildren(...out);
}

$('lang').addEventListener('click', () => {
  setLanguage(language() === 'ja' ? 'en' : 'ja');
  form.retranslate();
  keep?.retranslate();
  setCandidates(lenderRows);
  syncPrepaySlots({loans: []});
  update.force = true;
  schedule();
});
$('planner').addEventListener('submit', (e) => e.preventDefault());

// The lenders' rows the form offers: NAME, or NAME:PRODUCT for a lender with several.
async function loadLenders() {
  try {
    const text = await (await fetch(new URL('lenders.csv', import.meta.url))).text();
    const names = [];
    for (const line of text.split('\n').slice(1)) {
      const m = /^("(?:[^"]|"")*"|[^,]*),([^,]*)/.exec(line);
      if (!m || !m[1]) continue;
      names.push([m[1].replace(/^"|"$/g, '').replace(/""/g, '"'), m[2]]);
    }
    const count = (n) => names.filter(([name]) => name === n).length;
    const rows = names.map(([name, product]) => (count(name) > 1 ? `${name}:${product}` : name));
    form.setLenders(rows);
    lenderRows = rows;
    setCandidates(rows);
  } catch (e) {
    // No table beside the page: no lender rows offered.
  }
}

// The optimiser's candidates: a choice of the lenders' rows each, the row named by default chosen.
function setCandidates(rows) {
  for (let k = 1; k <= kCandidates; ++k) {
    const select = $(`opt_cand${k}`);
    // The row named in the page at first, then the one chosen.
    const chosen = 'default' in select.dataset ? select.dataset.default : select.value;
    delete select.dataset.default;
    const none = document.createElement('option');
    none.value = '';
    none.textContent = t('opt.cand.none');
    select.replaceChildren(none, ...rows.map((r) => Object.assign(document.createElement('option'), {value: r, textContent: r})));
    select.value = rows.includes(chosen) ? chosen : '';
  }
}

// The page as the shell (links, kept plans, the report) takes and gives it.
export const planner = {
  plan: () => toPlan(form.read()),
  setPlan: (plan) => form.write(fromPlan(plan)),
  ready: null,
  // Once the figures show the form as it is now (no change waits to be shown).
  idle: () => new Promise((resolve) => (pending ? addEventListener('planner-updated', () => resolve(), {once: true}) : resolve())),
};
window.planner = planner;

planner.ready = (async () => {
  try {
    engine = await loadEngine();
  } catch (e) {
    $('status').textContent = t('engine.failed', {what: e.message});
    throw e;
  }
  $('status').removeAttribute('data-i18n');
  $('status').textContent = '';
  loadLenders();
  keep = startKeep({planner, engine});
  update();
  window.dispatchEvent(new Event('planner-updated'));
})();
