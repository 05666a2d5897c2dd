#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// Measures the browser build, each figure with its goal: loan-schedule.js under node against
// the native loan-schedule on batches of plans and on the band (median of 5 runs, the ratio),
// then the page in headless chromium: page load to the first drawn frame from a local server
// (median of 5 fresh visits, and of 3 reloads with 10,000 plans in the folder), key to changed
// canvas (median and worst over a key script), and the size of loan.wasm + loan.js; then the planner
// page (index.html): first result after load, an input change to redrawn figures (p95 over a two-loan
// plan), a band of 1,000 paths and the optimiser's default search, each without and with 4x CPU
// slowdown, and what a first load transfers, raw and compressed.
// Usage: bench/web_measure.js WEB_DIR [NATIVE_LOAN_SCHEDULE [--tool]]   (make bench runs it after
// make web; --tool: loan-schedule.js only, not the pages)
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const web = require('../tests/web/browser');
const {generator, planFile} = require('../tests/web/random_plans');

const webDir = process.argv[2] || 'build/web';
const nativeSchedule = process.argv[3];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const verdict = (ok) => (ok ? 'ok' : 'OVER');

// The milliseconds of one run, its output discarded (refused plans are part of a batch's work).
function runTime(program, args, cwd) {
  const start = process.hrtime.bigint();
  spawnSync(program, args, {cwd, stdio: 'ignore'});
  return Number(process.hrtime.bigint() - start) / 1e6;
}

// The median milliseconds of loan-schedule.js and of the native tool on one command line in dir,
// printed with their ratio and the goal.
function compare(tool, native, what, args, dir) {
  const ms = (program, first) => median([0, 1, 2, 3, 4].map(() => runTime(program, [...first, ...args], dir)));
  const nativeMs = ms(native, []);
  const webMs = ms(process.execPath, [tool]);
  const ratio = webMs / nativeMs;
  console.log(`loan-schedule.js, ${what}: ${webMs.toFixed(0)} ms, native ${nativeMs.toFixed(0)} ms: ` +
    `${ratio.toFixed(1)}x native (goal <= 3x) ${verdict(ratio <= 3)}`);
}

// The corpus's plans (tests/cli/corpus/plans, those the tool takes), each copied 300 times.
const kCorpusPlans = ['LEVEL', 'STEP', 'YUTORI', 'PRINCIPAL', 'GRADUATED', 'GRAD3', 'BONUS', 'MIXED', 'SHORT1',
  'ZERO', 'FIVE', 'TWO', 'LONGER'];
// The band's plan of bench/band_bench.cpp: slot 1 sold fixed (3,000万, 500万 of it by bonus
// instalments, 1.8 % then 2.2 % from year 11), slot 2 variable (1,000万 at 0.7 %), both 35 years.
const kBandPlan =
  '1 4 3000.000000 2500.000000 500.000000 35\r\n1 1 10 25 0\r\n1.800000 2.200000 0.000000\r\n' +
  '1 4 1000.000000 1000.000000 0.000000 35\r\n1 1 35 0 0\r\n0.700000 0.000000 0.000000\r\n' +
  '0 0 0.000000 0.000000 0.000000 0\r\n0 0 0 0 0\r\n0.000000 0.000000 0.000000\r\n'.repeat(3);

// loan-schedule.js and the native tool on the same plans in one call: 5,000 random plans in three
// modes, the corpus's plans, and the band (50 random plans, and the two-loan plan over 10,000 paths).
function measureTool() {
  const tool = path.resolve(webDir, 'loan-schedule.js');
  if (!nativeSchedule || !fs.existsSync(tool)) {
    console.log('loan-schedule.js against native: skipped (give the native loan-schedule, build loan-schedule.js)');
    return;
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'loan-schedule-web-bench-'));
  const g = generator(2026);
  const names = Array.from({length: 5000}, (_, k) => `P${String(k).padStart(4, '0')}.LON`);
  for (const name of names) fs.writeFileSync(path.join(dir, name), planFile(g));
  const corpus = [];
  for (const plan of kCorpusPlans) {
    const text = fs.readFileSync(path.join(__dirname, '../tests/cli/corpus/plans', `${plan}.LON`));
    for (let k = 0; k < 300; ++k) {
      corpus.push(`${plan}_${k}.LON`);
      fs.writeFileSync(path.join(dir, corpus[corpus.length - 1]), text);
    }
  }
  fs.writeFileSync(path.join(dir, 'BAND.LON'), kBandPlan);
  const native = path.resolve(nativeSchedule);
  const start = median([0, 1, 2].map(() => runTime(process.execPath, [tool, names[0]], dir)));
  console.log(`loan-schedule.js start-up and one plan: ${start.toFixed(0)} ms`);
  for (const [what, mode] of [['yearly rows', []], ['summaries', ['--summary']],
    ['variable-rate rows', ['--variable', '--rate-rise', '0.25']]]) {
    compare(tool, native, `${what} of ${names.length} plans`, [...mode, ...names], dir);
  }
  compare(tool, native, `yearly rows of the corpus's ${corpus.length} plans`, corpus, dir);
  compare(tool, native, `summaries of the corpus's ${corpus.length} plans`, ['--summary', ...corpus], dir);
  compare(tool, native, 'the band of 50 plans over 1,000 paths', ['--variable', '--band', '--summary',
    ...names.slice(0, 50)], dir);
  compare(tool, native, 'the band\'s yearly rows of the two-loan plan over 10,000 paths',
    ['BAND.LON', '--product', '1=fixed', '--variable', '--band', '--paths', '10000'], dir);
  fs.rmSync(dir, {recursive: true, force: true});
}

const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil(xs.length * 0.95) - 1)];

// The planner page on a fresh visit: the first result, input changes, the band and the optimiser, at
// CPU slowdown `slow` (1 or 4); the goals of the first are 300 ms and 1.5 s.
async function measurePlanner(browser, base, slow) {
  const say = (what, ms, goal) => console.log(`planner${slow > 1 ? `, ${slow}x CPU slowdown` : ''}: ${what}: ${ms.toFixed(0)} ms` +
    (goal ? ` (goal < ${goal} ms) ${verdict(ms < goal)}` : ''));
  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    if (slow > 1) await page.emulateCPUThrottling(slow);
    await page.evaluateOnNewDocument(() => {
      window.loanFirstResult = new Promise((resolve) => addEventListener('planner-updated', () => resolve(performance.now()), {once: true}));
    });
    await page.goto(base, {waitUntil: 'load'});
    firsts.push(await page.evaluate(() => window.loanFirstResult));
    await context.close();
  }
  say('first result after load (median of 5)', median(firsts), slow > 1 ? 1500 : 300);

  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(base, {waitUntil: 'load'});
  await page.evaluate(() => window.planner.ready);
  if (slow > 1) await page.emulateCPUThrottling(slow);
  const updated = () => page.evaluate(() => new Promise((r) => addEventListener('planner-updated', r, {once: true})));
  let done = updated();
  await page.click('#add-loan');
  await done;
  // A two-loan plan, the second at a variable rate: each change is a digit typed into an amount.
  done = updated();
  await page.select('#loan1-product', 'variable');
  await done;
  const changes = await page.evaluate(async () => {
    const field = document.getElementById('loan0-amount');
    const took = [];
    for (let i = 0; i < 40; ++i) {
      field.value = String(2000 + i * 13);
      const began = performance.now();
      const drawn = new Promise((r) => addEventListener('planner-updated', r, {once: true}));
      field.dispatchEvent(new Event('input', {bubbles: true}));
      await drawn;
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));  // painted
      took.push(performance.now() - began);
    }
    return took;
  });
  // The goals of a change, the band and the search are without slowdown.
  say(`input change to redrawn figures, p95 of ${changes.length}`, p95(changes), slow > 1 ? 0 : 50);

  const long = async (button, event) => page.evaluate(async (b, e) => {
    const finished = new Promise((r) => addEventListener(e, r, {once: true}));
    const began = performance.now();
    document.getElementById(b).click();
    await finished;
    return performance.now() - began;
  }, button, event);
  // The band the last change started by itself, out of the way first.
  await page.evaluate(() => new Promise((r) => { addEventListener('planner-band', r, {once: true}); setTimeout(r, 5000); }));
  const bands = [];
  for (let i = 0; i < 3; ++i) bands.push(await long('range-run', 'planner-band'));
  say('band of 1,000 paths, median of 3', median(bands), slow > 1 ? 0 : 500);
  // The optimiser's default search as the section's fields hold it, from the tap to its table, with
  // the bench's own rates (the page offers none: the lenders' table gives no rate today).
  await page.evaluate(() => { for (const [k, r] of [[1, '0.7'], [2, '0.775'], [3, '1.9']]) document.getElementById(`opt_rate${k}`).value = r; });
  const searches = [];
  for (let i = 0; i < 3; ++i) searches.push(await long('opt-run', 'planner-optimised'));
  const search = await page.evaluate(() => {
    const v = (id) => document.getElementById(id).value;
    const candidates = [1, 2, 3, 4].map((k) => v(`opt_cand${k}`)).filter(Boolean).length;
    return {table: Boolean(document.querySelector('#opt-body table')), said: document.getElementById('opt-body').textContent.slice(0, 120),
      grid: `${candidates} candidates, terms ${v('opt_terms')}, bonus shares ${v('opt_bonus_shares')}, fixed shares ` +
        `${v('opt_fixed_shares')}, ${v('opt_paths') || 'no'} paths`};
  });
  if (search.table) say(`optimiser, default search (${search.grid}), median of 3`, median(searches), slow > 1 ? 0 : 3000);
  else console.log(`planner: optimiser: the default search listed no plan (${search.said}) OVER`);
  await context.close();
}

// What a first visit to the planner transfers: every response's bytes, and gzip's and brotli's of them.
async function plannerTransfer(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const files = new Set();
  page.on('response', (r) => { if (r.url().startsWith(base)) files.add(new URL(r.url()).pathname); });
  await page.goto(base, {waitUntil: 'networkidle0'});
  await page.evaluate(() => window.planner.ready);
  await context.close();
  let raw = 0, gzip = 0, brotli = 0;
  for (const name of files) {
    const bytes = fs.readFileSync(path.join(webDir, name === '/' ? 'index.html' : decodeURIComponent(name)));
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, {level: 9}).length;
    brotli += zlib.brotliCompressSync(bytes).length;
  }
  console.log(`planner: first load transfers ${(raw / 1e6).toFixed(2)} MB in ${files.size} files (goal < 1.5 MB) ${verdict(raw < 1.5e6)}; ` +
    `gzip ${(gzip / 1e6).toFixed(2)} MB, brotli ${(brotli / 1e6).toFixed(2)} MB`);
}

measureTool();
if (process.argv[4] === '--tool') process.exit(0);
const puppeteer = web.requireSetup(webDir);
(async () => {
  const server = await web.serve(webDir);
  const browser = await web.launch(puppeteer);
  const url = `http://127.0.0.1:${server.address().port}/classic.html`;
  try {
    const loads = [];
    for (let i = 0; i < 5; ++i) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.evaluateOnNewDocument(() => {
        window.loanFirstFrame = new Promise((resolve) => {
          const check = () => (window.Module && Module.loanFrames >= 1 ? resolve(performance.now()) : requestAnimationFrame(check));
          requestAnimationFrame(check);
        });
      });
      await page.goto(url, {waitUntil: 'load'});
      loads.push(await page.evaluate(() => window.loanFirstFrame));
      await context.close();
    }
    const load = median(loads);
    console.log(`page load to first frame: ${load.toFixed(0)} ms (median of 5; goal < 1000 ms) ${verdict(load < 1000)}`);

    {
      // A folder of 10,000 plans (the lender table's plan of a few hundred bytes each).
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.evaluateOnNewDocument(() => {
        window.loanFirstFrame = new Promise((resolve) => {
          const check = () => (window.Module && Module.loanFrames >= 1 ? resolve(performance.now()) : requestAnimationFrame(check));
          requestAnimationFrame(check);
        });
      });
      await web.open(page, url);
      await web.type(page, '11410{Enter}10{Enter}5{Enter}1A5.5{Enter}SP{Enter}');
      await page.evaluate(() => {
        const plan = FS.readFile(Module.loanFolder + '/P.LON');
        for (let i = 0; i < 10000; ++i) FS.writeFile(`${Module.loanFolder}/P${String(i).padStart(5, '0')}.LON`, plan);
        Module._loan_files_changed();
      });
      await web.settle(page);
      const many = [];
      for (let i = 0; i < 3; ++i) {
        await page.reload({waitUntil: 'load'});
        many.push(await page.evaluate(() => window.loanFirstFrame));
        await web.settle(page);
      }
      const reload = median(many);
      console.log(`reload to first frame with 10,000 plans: ${reload.toFixed(0)} ms (median of 3; goal < 1000 ms) ${verdict(reload < 1000)}`);
      await context.close();
    }

    const page = await browser.newPage();
    await web.open(page, url);
    await page.evaluate(() => {
      window.loanLatencies = [];
      const frame = Module.onLoanFrame;
      Module.onLoanFrame = (n) => {
        if (window.loanKeyAt !== undefined) window.loanLatencies.push(performance.now() - window.loanKeyAt);
        window.loanKeyAt = undefined;
        frame(n);
      };
      document.addEventListener('keydown', () => { window.loanKeyAt = performance.now(); }, true);
    });
    await web.type(page, '11410{Enter}10{Enter}5{Enter}1A5.5{Enter}.2N{Down}{Down}{Up}.4.');
    const latencies = await page.evaluate(() => window.loanLatencies);
    const worst = Math.max(...latencies);
    console.log(`key to changed canvas: median ${median(latencies).toFixed(1)} ms, worst ${worst.toFixed(1)} ms over ` +
      `${latencies.length} keys (goal < 16 ms) ${verdict(worst < 16)}`);
    if (fs.existsSync(path.join(webDir, 'planner.wasm'))) {
      const base = `http://127.0.0.1:${server.address().port}/`;
      await plannerTransfer(browser, base);
      for (const slow of [1, 4]) await measurePlanner(browser, base, slow);
    } else {
      console.log('planner: skipped (planner.wasm is not built)');
    }
  } finally {
    await web.close(browser);
    server.close();
  }
  const size = ['loan.wasm', 'loan.js'].reduce((n, f) => n + fs.statSync(path.join(webDir, f)).size, 0);
  console.log(`loan.wasm + loan.js: ${(size / 1e6).toFixed(2)} MB (goal < 3 MB) ${verdict(size < 3e6)}`);
})().catch((e) => { console.log(`web_measure: ${e.stack}`); process.exit(1); });
