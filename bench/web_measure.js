#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// Measures the browser build, each figure with its goal: loan-schedule.js under node against
// the native loan-schedule on batches of plans and on the band (median of 5 runs, the ratio),
// then the page in headless chromium: page load to the first drawn frame from a local server
// (median of 5 fresh visits, and of 3 reloads with 10,000 plans in the folder), key to changed
// canvas (median and worst over a key script), and the size of loan.wasm + loan.js.
// Usage: bench/web_measure.js WEB_DIR [NATIVE_LOAN_SCHEDULE [--tool]]   (make bench runs it after
// make web; --tool: loan-schedule.js only, not the page)
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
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
  } finally {
    await web.close(browser);
    server.close();
  }
  const size = ['loan.wasm', 'loan.js'].reduce((n, f) => n + fs.statSync(path.join(webDir, f)).size, 0);
  console.log(`loan.wasm + loan.js: ${(size / 1e6).toFixed(2)} MB (goal < 3 MB) ${verdict(size < 3e6)}`);
})().catch((e) => { console.log(`web_measure: ${e.stack}`); process.exit(1); });
