#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// The planner page in chromium, on a phone (390x844, touch, DPR 3) and a laptop (1280x800): a plan
// typed into the form shows the figures `loan-schedule --json` gives for the same JSON plan, read
// from the page's text; a bad field is named beside it in the chosen language and nothing is
// computed from it; the language switch is remembered; axe-core finds no violation in any section;
// every control is at least 44 px; one column on the phone, two on the laptop; a long band is
// cancelled; a prepayment's and a refinance's figures are the tool's; a broken link is named and a
// link the page made opens its plan.
// Usage: planner_page_test.js LOAN_SCHEDULE WEB_DIR SOURCE_DIR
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
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'loan-planner-'));

// The plan typed, and the same plan as a JSON plan file: a stepped level loan with a bonus part,
// and a variable-rate loan, for a home that meets the energy standard.
const typed = [
  {amount: '2500', bonus: '500', term: '30', rate: '1.2', stage_years: '10', rate2: '2.05'},
  {amount: '800', term: '20', rate: '0.9', product: 'variable'},
];
const settings = {start: '2027.04', income: '650'};
const jsonPlan = {
  format: 'loan-plan', version: 1,
  loans: [
    {category: 8, amount: 2500, monthly: 2000, bonus: 500, term: 30, method: 'level', stages: [{years: 10, rate: 1.2}, {years: 20, rate: 2.05}]},
    {category: 8, amount: 800, term: 20, method: 'level', stages: [{years: 20, rate: 0.9}], product: 'variable'},
  ],
  start: '2027.04', income: '650', tax: {house: 'energy'},
};

// loan-schedule --json on the JSON plan with the options given: its tables.
const native = (options) => nativeOf(jsonPlan, options);
function nativeOf(plan, options) {
  const file = path.join(work, 'plan.json');
  fs.writeFileSync(file, JSON.stringify(plan));
  const r = spawnSync(schedule, ['--json', ...options, file], {encoding: 'utf8'});
  const doc = JSON.parse(r.stdout);
  if (r.status !== 0) throw new Error(`loan-schedule ${options.join(' ')}: ${r.stdout} ${r.stderr}`);
  return doc.tables;
}

async function typePlan(page) {
  if (await page.$('#loan1-amount') === null) await changed(page, () => page.click('#add-loan'));
  for (const [slot, loan] of typed.entries()) {
    for (const [name, value] of Object.entries(loan)) {
      const selector = `#loan${slot}-${name}`;
      if (name === 'product') await changed(page, () => page.select(selector, value));
      else await typeInto(page, selector, value);
    }
  }
  for (const [id, value] of Object.entries(settings)) await typeInto(page, `#${id}`, value);
  await changed(page, () => page.select('#house', 'energy'));
}

const figureText = (page, name) => page.$eval(`[data-figure="${name}"]`, (e) => e.textContent);

async function sameFigures(page, where) {
  const all = native(['--summary']).summary.find((r) => String(r.slot) === 'all');
  for (const name of ['first_monthly', 'first_bonus', 'first_year_total', 'total_paid', 'total_interest']) {
    const got = yenOf(await figureText(page, name));
    web.check(got === all[name], `${where}: the page's ${name} is loan-schedule's (${got} against ${all[name]})`);
  }
  const burden = await figureText(page, 'burden_pct');
  web.check(burden.replace(/[ %]/g, '') === String(all.burden_pct), `${where}: the burden is loan-schedule's (${burden} against ${all.burden_pct})`);
  // The yearly table of loan 1, opened: every cell of loan-schedule's rows.
  // Opened by the keyboard, as everything on the page can be.
  await page.focus('#yearly > summary');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#yearly[open] tbody tr');
  const cells = await page.$$eval('#yearly > div:first-of-type tbody tr', (trs) => trs.map((tr) => [...tr.children].map((c) => c.textContent)));
  const rows = native([]).yearly.filter((r) => r.slot === 1);
  const expected = rows.map((r) => [String(r.year), r.payment, r.principal, r.interest, r.balance, r.cumulative_interest]);
  const got = cells.map((c) => [c[0], ...c.slice(1, 6).map(yenOf)]);
  web.check(JSON.stringify(got) === JSON.stringify(expected) && rows.length === 30,
    `${where}: the yearly table of loan 1 holds loan-schedule's ${rows.length} rows` +
    (JSON.stringify(got) === JSON.stringify(expected) ? '' : ` (${got.length} shown; first differing: ` +
      `${JSON.stringify(got.find((g, k) => JSON.stringify(g) !== JSON.stringify(expected[k])))} against ` +
      `${JSON.stringify(expected.find((x, k) => JSON.stringify(x) !== JSON.stringify(got[k])))})`));
  // The tax credit by year.
  const credit = native(['--tax-credit']).tax_credit;
  const shown = await page.$$eval('#tax-body tbody tr', (trs) => trs.map((tr) => [...tr.children].map((c) => c.textContent)));
  const creditColumn = await page.$$eval('#tax-body thead th', (ths) => ths.findIndex((th) => /控除額|Credit/.test(th.textContent)));
  web.check(shown.length === credit.length && credit.length > 0 && credit.every((r, k) => String(r.year) === shown[k][0] &&
    yenOf(shown[k][creditColumn]) === r.credit), `${where}: the tax credit of each year is loan-schedule's (${credit.length} years)`);
}

async function sameBand(page, where) {
  await page.waitForSelector('[data-figure="band_monthly"]', {timeout: 30000});
  const words = await figureText(page, 'band_monthly');
  const band = native(['--band']).band;
  const [yenText, year] = [words.match(/[\d,]+(?=円| yen)/)[0], Number(words.match(/(\d+) ?年目|year (\d+)/).slice(1).find(Boolean))];
  const row = band.find((r) => r.year === year);
  web.check(row && yenOf(yenText) === row.highest_monthly_p90 && band.every((r) => r.highest_monthly_p90 <= row.highest_monthly_p90),
    `${where}: the band's words name loan-schedule's dearest 90 % point (${words})`);
  const total = await figureText(page, 'band_total');
  const totals = native(['--band', '--summary']).band_summary[0];
  web.check(total.includes(totals.total_p90.toLocaleString('en-US')), `${where}: the band's total is loan-schedule's (${total})`);
  const charts = await page.$$eval('#range svg.fan', (svgs) => svgs.map((s) => ({title: s.querySelector('title').textContent,
    desc: s.querySelector('desc').textContent, band: !!s.querySelector('polygon')})));
  web.check(charts.length === 2 && charts.every((c) => c.title && c.desc && c.band), `${where}: two fan charts, each with a title and a description`);
  const tableRows = await page.$$eval('#range figure:first-of-type table tbody tr', (trs) => trs.map((tr) => [...tr.children].map((c) => c.textContent)));
  web.check(tableRows.length === band.length && band.every((r, k) => yenOf(tableRows[k][3]) === r.highest_monthly_p90 &&
    yenOf(tableRows[k][1]) === r.highest_monthly_p10), `${where}: the chart's table holds loan-schedule's 10 and 90 % points by year`);
}

// axe-core over the page: no violation of WCAG 2.1 A/AA in any section.
const axe = (page, where) => axeOver(page, where,
  ['header', 'nav', '#loans', '#settings', '#result', '#range', '#tax', '#prepay', '#compare', '#optimise', 'footer']);

async function badField(page, where, lang) {
  await typeInto(page, '#loan0-term', '40');
  const error = await page.$eval('#loan0-term-error', (e) => (e.hidden ? '' : e.textContent));
  const tied = await page.$eval('#loan0-term', (i) => i.getAttribute('aria-describedby').split(' ').includes('loan0-term-error') &&
    i.getAttribute('aria-invalid') === 'true');
  const words = lang === 'ja' ? /1〜35 年/ : /1 to 35/;
  web.check(words.test(error) && tied, `${where}: a term of 40 years is named beside its field in ${lang} (${JSON.stringify(error)})`);
  const result = await page.$eval('#result-body', (e) => e.textContent);
  web.check(!/[\d,]{6,}/.test(result), `${where}: nothing is computed from it (${JSON.stringify(result.slice(0, 60))})`);
  const summary = await page.$eval('#error-summary', (e) => (e.hidden ? '' : e.querySelector('a')?.getAttribute('href')));
  web.check(summary === '#loan0-term', `${where}: the error summary links to the field (${summary})`);
  await typeInto(page, '#loan0-amount', '３０００x');
  const unreadable = await page.$eval('#loan0-amount-error', (e) => (e.hidden ? '' : e.textContent));
  web.check(unreadable !== '', `${where}: an unreadable amount is named beside its field (${JSON.stringify(unreadable)})`);
  await typeInto(page, '#loan0-amount', typed[0].amount);
  await typeInto(page, '#loan0-term', typed[0].term);
  const cleared = await page.$$eval('.error', (es) => es.filter((e) => !e.hidden).length);
  web.check(cleared === 0 && !(await page.$eval('#error-summary', (e) => !e.hidden)), `${where}: once mended the messages go`);
}

// Every control a finger taps is at least 44 x 44 CSS px (a check box with its label, the row it is in).
async function tapTargets(page, where) {
  const small = await page.$$eval('button, input, select, summary, a[href]', (els) => els.filter((e) => e.offsetParent !== null)
    .map((e) => ({e, r: e.getBoundingClientRect()})).filter(({e, r}) => e.type !== 'checkbox' && (r.height < 44 || r.width < 44))
    .map(({e, r}) => `${e.tagName.toLowerCase()}#${e.id || e.textContent.trim().slice(0, 20)} ${Math.round(r.width)}x${Math.round(r.height)}`));
  const boxes = await page.$$eval('input[type="checkbox"]', (els) => els.map((e) => e.closest('.field').getBoundingClientRect().height));
  web.check(small.length === 0 && boxes.every((h) => h >= 44), `${where}: every control is at least 44 px (${small.join(', ')})`);
}

async function columns(page, where, expected, width) {
  const lefts = await page.$$eval('.column', (cs) => [...new Set(cs.map((c) => Math.round(c.getBoundingClientRect().left)))]);
  // A phone shows a page wider than itself zoomed out: the page is as wide as the screen.
  const wide = await page.evaluate((w) => document.documentElement.scrollWidth <= w && innerWidth === w, width);
  web.check(lefts.length === expected && wide, `${where}: ${expected} column(s), nothing wider than the screen (${lefts.length})`);
}

async function language(page, where) {
  web.check(await page.evaluate(() => document.documentElement.lang) === 'ja', `${where}: Japanese first (lang="ja")`);
  await changed(page, () => page.click('#lang'));
  const heading = await page.$eval('#result-h', (h) => h.textContent);
  const label = await page.$eval('label[for="loan0-amount"]', (l) => l.textContent);
  const monthly = await figureText(page, 'first_monthly');
  web.check(await page.evaluate(() => document.documentElement.lang) === 'en' && heading === 'Instalments' &&
    /Amount/.test(label) && / yen$/.test(monthly), `${where}: the switch shows the page in English (${heading}, ${label}, ${monthly})`);
  await badField(page, where, 'en');
  await page.reload({waitUntil: 'load'});
  await page.evaluate(() => window.planner.ready);
  web.check(await page.evaluate(() => document.documentElement.lang) === 'en' && await page.$eval('#result-h', (h) => h.textContent) === 'Instalments',
    `${where}: the choice of English is remembered after a reload`);
  await axe(page, `${where}, in English`);
  await changed(page, () => page.click('#lang'));
  web.check(await page.evaluate(() => document.documentElement.lang) === 'ja', `${where}: and back to Japanese`);
}

// A prepayment's saving and a refinance's rows are loan-schedule's for the plan with them.
async function prepayAndRefinance(page, where) {
  await changed(page, () => page.select('#prepay_slot', '1'));
  await typeInto(page, '#prepay_when', '10.1');
  await typeInto(page, '#prepay_amount', '300');
  const saved = await figureText(page, 'interest_saved');
  const withPrepay = {...jsonPlan, prepayments: ['10.1=300万:shorten']};
  const all = nativeOf(withPrepay, ['--summary', '--slot', '1']).summary.find((r) => String(r.slot) === 'all');
  web.check(saved.includes(all.interest_saved.toLocaleString('en-US')) && saved.includes(String(all.months_saved)),
    `${where}: the prepayment's saving is loan-schedule's (${saved}; ${all.interest_saved}, ${all.months_saved} months)`);
  // A refinance of loans sold at a rate that varies is refused, and said beside its field.
  await typeInto(page, '#refi_when', '2032.04');
  const refused = await page.$eval('#refi_when-error', (e) => (e.hidden ? '' : e.textContent));
  web.check(/組み合わせ|together/.test(refused), `${where}: a refinance with a variable loan is refused beside its field (${refused})`);
  await changed(page, () => page.select('#loan1-product', 'fixed'));
  const shown = await page.$$eval('#refi-body tbody tr', (trs) => trs.map((tr) => [...tr.children].map((c) => c.textContent)));
  const fixedLoans = {...jsonPlan, loans: jsonPlan.loans.map(({product, ...loan}) => loan)};
  const rows = nativeOf({...fixedLoans, refinance: {month: '2032.04', new_rate: '1.0', costs: '500000'}}, ['--refinance', '2032.04']).refinance;
  web.check(rows.length === 2 && rows.length === shown.length && rows.every((r, k) => yenOf(shown[k][7]) === r.saving &&
    yenOf(shown[k][4]) === r.new_instalment), `${where}: the refinance's rows are loan-schedule's (${JSON.stringify(shown[0])})`);
  await changed(page, () => page.select('#loan1-product', 'variable'));
  await typeInto(page, '#prepay_when', '');
  await typeInto(page, '#prepay_amount', '');
  await typeInto(page, '#refi_when', '');
}

// A long band shows its progress and ends at a tap on cancel; the next band is computed again.
async function cancel(page, where) {
  await changed(page, () => page.select('#loan0-product', 'variable'));
  await typeInto(page, '#paths', '100000');
  await page.click('#range-run');
  await page.waitForSelector('#range-busy:not([hidden]) progress');
  await page.click('#range-cancel');
  const said = await page.$eval('#range-body', (b) => b.textContent);
  web.check(/中止|Cancelled/.test(said) && await page.$eval('#range-busy', (b) => b.hidden), `${where}: a long band is cancelled (${said})`);
  const done = page.evaluate(() => new Promise((r) => addEventListener('planner-band', r, {once: true})));
  await typeInto(page, '#paths', '1000');
  await done;
  web.check(await page.$('[data-figure="band_monthly"]') !== null, `${where}: after a cancel the band is computed again`);
}

async function optimiser(page, where) {
  const search = async () => {
    const done = page.evaluate(() => new Promise((r) => addEventListener('planner-optimised', r, {once: true})));
    await page.click('#opt-run');
    await done;
    return page.$eval('#opt-body', (b) => ({table: !!b.querySelector('table caption'), text: b.textContent}));
  };
  // The lenders' table gives no rate today: the page offers none, and the engine's refusal (no_rate)
  // stands by the first candidate's rate, in the page's words.
  web.check(await page.$eval('#opt_rate1', (e) => e.value) === '', `${where}: no candidate's rate is filled in for the buyer`);
  let said = await search();
  const by = await page.$eval('#opt_rate1-error', (e) => (e.hidden ? '' : e.textContent));
  web.check(!said.table && /今の金利がありません|no rate today/.test(by), `${where}: a candidate without a rate is refused beside its rate (${by})`);
  // The buyer's own rates (this test's inputs).
  for (const [k, rate] of [[1, '0.7'], [2, '0.775'], [3, '1.9']]) await typeInto(page, `#opt_rate${k}`, rate);
  said = await search();
  web.check(said.table, `${where}: the optimiser's search with the rates given shows its plans in a table with a caption (${said.text.slice(0, 60)})`);
}

// A link whose plan cannot be read is named at the top and the page keeps its plan; a link made by
// the page opens its plan.
async function links(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url + '#v1.AAAA', {waitUntil: 'load'});
  await page.evaluate(() => window.planner.ready);
  await page.waitForFunction(() => document.getElementById('status').textContent !== '', {timeout: 5000}).catch(() => {});
  const said = await page.$eval('#status', (s) => s.textContent);
  const amount = await page.$eval('#loan0-amount', (i) => i.value);
  web.check(/読めません/.test(said) && amount === '3000', `a broken link is named at the top and the plan kept (${said}, ${amount})`);
  await typeInto(page, '#loan0-amount', '2750');
  await page.click('#share');
  await page.waitForFunction(() => document.getElementById('share-link').value !== '');
  const link = await page.$eval('#share-link', (i) => i.value);
  const shown = await figureText(page, 'first_monthly');
  const other = await context.newPage();
  await other.goto(link, {waitUntil: 'load'});
  await other.evaluate(() => window.planner.ready);
  await other.waitForFunction((v) => document.getElementById('loan0-amount').value === v, {timeout: 5000}, '2750').catch(() => {});
  await other.evaluate(() => window.planner.idle());
  const opened = await figureText(other, 'first_monthly');
  web.check(opened === shown, `a link made by the page opens its plan (${shown} against ${opened})`);
  await context.close();
}

async function visit(browser, url, view, where) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const failures = [];
  page.on('pageerror', (e) => failures.push(e.message));
  await page.setViewport(view);
  await page.goto(url, {waitUntil: 'load'});
  await page.evaluate(() => window.planner.ready);
  await typePlan(page);
  await sameFigures(page, where);
  await sameBand(page, where);
  await prepayAndRefinance(page, where);
  await columns(page, where, view.width >= 900 ? 2 : 1, view.width);
  await tapTargets(page, where);
  await axe(page, where);
  await badField(page, where, 'ja');
  await axe(page, `${where}, with errors shown`);
  await language(page, where);
  await cancel(page, where);
  await optimiser(page, where);
  await page.screenshot({path: path.join(work, `planner-${view.width}.png`), fullPage: true});
  web.check(failures.length === 0, `${where}: no script error (${failures.join('; ')})`);
  await context.close();
}

runViews(puppeteer, webDir, work, visit, links);
