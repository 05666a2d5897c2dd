#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// The planner page's optimiser in chromium, on a phone (390x844, touch, DPR 3) and a laptop (1280x800):
// a small search typed into its fields lists the rows `loan-schedule --optimise --json` gives for the
// same JSON plan, read from the page's text; a tap on a row's button puts that row's plan into the form
// and the result and range sections then show the row's figures; a prepaying plan of two lenders comes
// with its prepayment and slot; a refused value is named beside its field in Japanese and English; a
// long search shows its progress and ends at a tap on cancel; axe-core finds no violation in the
// section with its results.
// Usage: planner_optimise_test.js LOAN_SCHEDULE WEB_DIR SOURCE_DIR  (LOAN_SHOTS=DIR keeps screenshots)
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const web = require('./browser');
const {yenOf, changed, typeInto, axe: axeOver, runViews} = require('./planner');

const [schedule, webDir, source] = process.argv.slice(2);
const puppeteer = web.requireSetup(webDir);
if (!fs.existsSync(path.join(webDir, 'planner.wasm'))) {
  console.log(`SKIP: ${webDir}/planner.wasm is not built (the engine's wasm entry)`);
  process.exit(77);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'loan-optimise-'));
const shots = process.env.LOAN_SHOTS || '';

// The searches typed: fee-free candidates (the rows' totals are then the instalments alone), today's
// rates or 200 paths of the band; the last with savings to prepay.
const small = {opt_need: '2500', opt_terms: '30,35', opt_bonus_shares: '0,20', opt_fixed_shares: '0,50', opt_paths: '',
  opt_savings: '', opt_prepay_years: '5-20', candidates: [['ソニー銀行', '0.7'], ['【フラット35】', '1.9']]};
const banded = {...small, opt_paths: '200', opt_fixed_shares: '0'};
const prepaying = {...small, opt_fixed_shares: '50', opt_savings: '300', opt_prepay_years: '5,10'};

// The run the page sends for a search, as the command line's arguments.
function argsOf(run) {
  const args = [];
  for (const [name, value] of Object.entries(run)) {
    for (const v of Array.isArray(value) ? value : [value]) args.push(`--${name}`, ...(v === true ? [] : [String(v)]));
  }
  return args;
}

// loan-schedule --json on the JSON plan with the run's options: its optimise rows.
function nativeRows(plan, run) {
  const file = path.join(work, 'plan.json');
  fs.writeFileSync(file, JSON.stringify(plan));
  const data = (name) => path.join(source, 'data', name);
  const r = spawnSync(schedule, ['--json', file, ...argsOf(run), '--lenders', data('lenders.csv'),
    ...(run.band ? ['--rate-history', data('rate_history.csv'), '--band-model', data('band_model.csv')] : [])], {encoding: 'utf8'});
  if (r.status !== 0) throw new Error(`loan-schedule ${argsOf(run).join(' ')}: ${r.stdout} ${r.stderr}`);
  return JSON.parse(r.stdout).tables.optimise;
}

// loan-schedule --json on a plan with the options given: its tables.
function nativeTables(plan, options) {
  const file = path.join(work, 'alone.json');
  fs.writeFileSync(file, JSON.stringify(plan));
  const r = spawnSync(schedule, ['--json', file, ...options, '--lenders', path.join(source, 'data', 'lenders.csv')], {encoding: 'utf8'});
  if (r.status !== 0) throw new Error(`loan-schedule ${options.join(' ')}: ${r.stdout} ${r.stderr}`);
  return JSON.parse(r.stdout).tables;
}

// Presses a button from the keyboard: a band ending above it moves it on the screen, not under a key.
async function press(page, selector) {
  await page.focus(selector);
  await page.keyboard.press('Enter');
}

// Types a search into the section's fields; the candidates not named are left unused.
async function typeSearch(page, search) {
  for (const [id, value] of Object.entries(search)) if (id.startsWith('opt_')) await typeInto(page, `#${id}`, value);
  for (let k = 1; k <= 4; ++k) {
    const [lender, rate] = search.candidates[k - 1] || ['', ''];
    await page.select(`#opt_cand${k}`, lender);
    await typeInto(page, `#opt_rate${k}`, rate);
  }
}

// The run the page sends for what was typed (every value as typed; the band with paths).
function runOf(search) {
  const run = {optimise: true, need: search.opt_need};
  for (const [id, name] of [['opt_savings', 'savings'], ['opt_terms', 'terms'], ['opt_bonus_shares', 'bonus-shares'],
    ['opt_fixed_shares', 'fixed-shares'], ['opt_prepay_years', 'prepay-years'], ['opt_paths', 'paths']]) {
    if (search[id]) run[name] = search[id];
  }
  if (!run.savings) delete run['prepay-years'];
  run.objective = 'mean';
  run.risk = '10';
  if (run.paths) run.band = true;
  run.candidate = search.candidates.map(([lender, rate]) => `${lender}=${rate}`);
  return run;
}

// Runs the search typed; the table's rows as {KEY: text} by the columns' keys, and the buttons.
async function search(page, typed) {
  await typeSearch(page, typed);
  const done = page.evaluate(() => new Promise((r) => addEventListener('planner-optimised', r, {once: true})));
  await press(page, '#opt-run');
  await done;
  return page.$$eval('#opt-body table tbody tr', (trs) => {
    if (!trs.length) return [];
    const keys = [...trs[0].closest('table').tHead.rows[0].cells].map((th) => th.dataset.key || 'use');
    return trs.map((tr) => Object.fromEntries([...tr.cells].map((c, k) => [keys[k], {text: c.textContent, lang: c.lang}])));
  });
}

// The rows shown are loan-schedule's for the same plan and run: every choice and figure, the binding constraint.
async function sameRows(page, where, typed) {
  const shown = await search(page, typed);
  const plan = await page.evaluate(() => window.planner.plan());
  const rows = nativeRows(plan, runOf(typed));
  const same = rows.length > 0 && rows.length === shown.length && rows.every((r, k) => {
    const s = shown[k];
    return s.rank.text === String(r.rank) && s.candidate.text === r.candidate && s.term.text === String(r.term) &&
      s.fixed_share.text === String(r.fixed_share) && s.bonus_share.text === String(r.bonus_share) &&
      yenOf(s.total_mean.text) === r.total_mean && yenOf(s.total_p90.text) === r.total_p90 &&
      s.peak_burden_p90.text.replace(/[ %]/g, '') === String(r.peak_burden_p90) && s.binding.text === (r.binding ?? '') &&
      (r.prepay_year === null ? s.prepay_year.text === '' : s.prepay_year.text === String(r.prepay_year));
  });
  web.check(same, `${where}: the search lists loan-schedule --optimise's ${rows.length} rows ` +
    `(${JSON.stringify(shown[0] && Object.fromEntries(Object.entries(shown[0]).map(([k, v]) => [k, v.text])))} against ` +
    `${JSON.stringify(rows[0] && {...rows[0], plan: undefined})})`);
  return {shown, rows};
}

// A tap on row n's button: the form holds its plan, the result section its figures.
async function tap(page, n) {
  await changed(page, () => press(page, `#opt-body tbody tr:nth-child(${n}) button`));
}

async function loaded(page, where) {
  const {rows} = await sameRows(page, where, small);
  // The binding constraint in the engine's words, marked as English on a Japanese page.
  const binding = await page.$$eval('#opt-body tbody tr', (trs) => trs.map((tr) => tr.querySelector('td[lang="en"]')?.textContent ?? null));
  web.check(rows.every((r, k) => !r.binding || binding[k] === r.binding), `${where}: the binding constraint is shown, marked lang="en" (${binding[0]})`);
  for (const n of [1, rows.findIndex((r) => r.fixed_share === 50) + 1 || 2]) {
    const row = rows[n - 1];
    await tap(page, n);
    const form = await page.evaluate(() => window.planner.plan());
    const all = {total: yenOf(await page.$eval('[data-figure="total_paid"]', (e) => e.textContent)),
      burden: await page.$eval('[data-figure="burden_pct"]', (e) => e.textContent.replace(/[ %]/g, ''))};
    const lenders = form.loans.map((l) => l.lender);
    const wanted = row.plan.loans.map((l) => l.lender);
    web.check(JSON.stringify(lenders) === JSON.stringify(wanted) && form.loans.every((l, k) => l.amount === row.plan.loans[k].amount &&
      String(l.term) === String(row.plan.loans[k].term) && l.stages[0].rate === row.plan.loans[k].stages[0].rate),
    `${where}: plan ${n}'s loans and lender rows are in the form (${JSON.stringify(lenders)}, ${form.loans.map((l) => l.amount)})`);
    web.check(all.total === row.total_mean && all.burden === String(row.peak_burden_p90),
      `${where}: after the tap the result shows plan ${n}'s total and burden (${all.total} against ${row.total_mean}, ${all.burden} %)`);
  }
  const said = await page.$eval('#opt-loaded', (e) => e.textContent);
  web.check(/位の計画をフォームに入れました/.test(said), `${where}: the page says which plan it put into the form (${said})`);
}

// Over the band's paths: the range section's 90 % total of the plan put into the form is the row's.
async function loadedBand(page, where) {
  const {rows} = await sameRows(page, `${where}, over 200 paths`, banded);
  const band = page.evaluate(() => new Promise((r) => addEventListener('planner-band', r, {once: true})));
  await tap(page, 1);
  await band;
  const words = await page.$eval('[data-figure="band_total"]', (e) => e.textContent);
  web.check(words.includes(rows[0].total_p90.toLocaleString('en-US')) && await page.$eval('#paths', (i) => i.value) === '200',
    `${where}: the band of plan 1 put into the form totals the row's 90 % point (${words}; ${rows[0].total_p90})`);
}

// A plan of two lenders that prepays: the prepayment and its slot come into the form, the saving is the tool's.
async function loadedPrepayment(page, where) {
  const {rows} = await sameRows(page, `${where}, with savings`, prepaying);
  const row = rows[0];
  await tap(page, 1);
  const fields = await page.evaluate(() => ['prepay_when', 'prepay_amount', 'prepay_slot'].map((id) => document.getElementById(id).value));
  const slot = row.plan.loans.findIndex((l) => l.prepayments) + 1;
  web.check(slot === 2 && JSON.stringify(fields) === JSON.stringify([`${row.prepay_year}.1`, `${row.prepay_amount}円`, String(slot)]),
    `${where}: the prepayment and its loan are in the form (${fields})`);
  const saved = await page.$eval('[data-figure="interest_saved"]', (e) => e.textContent);
  const alone = nativeTables(row.plan, ['--summary']).summary.find((r) => String(r.slot) === 'all');
  web.check(saved.includes(alone.interest_saved.toLocaleString('en-US')), `${where}: its saving is the tool's (${saved}; ${alone.interest_saved})`);
  // An amount typed with its unit goes as typed.
  await typeInto(page, '#prepay_amount', '200万');
  const typed = await page.$eval('[data-figure="interest_saved"]', (e) => e.textContent);
  const less = nativeTables({...row.plan, loans: row.plan.loans.map((l) => (l.prepayments ? {...l, prepayments: [`${row.prepay_year}.1=200万`]} : l))},
    ['--summary']).summary.find((r) => String(r.slot) === 'all');
  web.check(typed.includes(less.interest_saved.toLocaleString('en-US')), `${where}: a prepayment typed as 200万 is the tool's (${typed}; ${less.interest_saved})`);
}

// A refused value is named beside its field, in the page's language, and no plan is listed.
async function refused(page, where, lang) {
  await typeSearch(page, {...small, opt_terms: '35-30'});
  let done = page.evaluate(() => new Promise((r) => addEventListener('planner-optimised', r, {once: true})));
  await press(page, '#opt-run');
  await done;
  const terms = await page.$eval('#opt_terms-error', (e) => (e.hidden ? '' : e.textContent));
  const tied = await page.$eval('#opt_terms', (i) => i.getAttribute('aria-invalid') === 'true' &&
    i.getAttribute('aria-describedby').split(' ').includes('opt_terms-error'));
  const words = lang === 'ja' ? /返済期間の候補は/ : /Give whole terms/;
  web.check(words.test(terms) && tied && !(await page.$('#opt-body table')),
    `${where}: an empty range of terms is named beside its field in ${lang} (${JSON.stringify(terms)})`);
  await typeSearch(page, {...small, candidates: [['ソニー銀行', '0.7'], ['【フラット35】', 'x']]});
  done = page.evaluate(() => new Promise((r) => addEventListener('planner-optimised', r, {once: true})));
  await press(page, '#opt-run');
  await done;
  const rate = await page.$eval('#opt_rate2-error', (e) => (e.hidden ? '' : e.textContent));
  web.check((lang === 'ja' ? /金利は/ : /Give the rate/).test(rate), `${where}: an unreadable rate is named beside its candidate in ${lang} (${JSON.stringify(rate)})`);
}

// A long search shows its progress and ends at a tap on cancel.
async function cancel(page, where) {
  await typeSearch(page, {...small, opt_paths: '100000', opt_terms: '10-35', opt_fixed_shares: '0-100/10'});
  await press(page, '#opt-run');
  await page.waitForSelector('#opt-busy:not([hidden]) progress');
  const done = page.evaluate(() => new Promise((r) => addEventListener('planner-optimised', r, {once: true})));
  await press(page, '#opt-cancel');
  await done;
  const said = await page.$eval('#opt-body', (b) => b.textContent);
  web.check(/中止|Cancelled/.test(said) && await page.$eval('#opt-busy', (b) => b.hidden), `${where}: a long search is cancelled (${said})`);
}

const axe = (page, where) => axeOver(page, `${where}, the optimiser with its results`, ['#optimise']);

async function visit(browser, url, view, where) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const failures = [];
  page.on('pageerror', (e) => failures.push(e.message));
  await page.setViewport(view);
  await page.goto(url, {waitUntil: 'load'});
  await page.evaluate(() => window.planner.ready);
  await page.waitForFunction(() => document.getElementById('opt_cand1').options.length > 1);
  await loaded(page, where);
  await loadedBand(page, where);
  await loadedPrepayment(page, where);
  await sameRows(page, where, small);
  await axe(page, where);
  if (shots) {
    const section = await page.$('#optimise');
    await section.screenshot({path: path.join(shots, `optimise-${view.width}.png`)});
  }
  await refused(page, where, 'ja');
  await changed(page, () => press(page, '#lang'));
  await refused(page, `${where}, in English`, 'en');
  await sameRows(page, `${where}, in English`, small);
  await axe(page, `${where}, in English`);
  await cancel(page, where);
  web.check(failures.length === 0, `${where}: no script error (${failures.join('; ')})`);
  await context.close();
}

runViews(puppeteer, webDir, work, visit);
