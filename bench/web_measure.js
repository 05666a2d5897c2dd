#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// Measures the browser build, each figure with its goal: loan-schedule.js under node against
// the native loan-schedule on a batch of plans (median of 3 runs, the ratio), then the page in
// headless chromium: page load to the first drawn frame from a local server (median of 5 fresh
// visits, and of 3 reloads with 10,000 plans in the folder), key to changed canvas (median and
// worst over a key script), and the size of loan.wasm + loan.js.
// Usage: bench/web_measure.js WEB_DIR [NATIVE_LOAN_SCHEDULE]   (make bench runs it after make web)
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

// loan-schedule.js and the native tool on the same 5,000 random plans in one call, in three modes.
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
  const native = path.resolve(nativeSchedule);
  const start = median([0, 1, 2].map(() => runTime(process.execPath, [tool, names[0]], dir)));
  console.log(`loan-schedule.js start-up and one plan: ${start.toFixed(0)} ms`);
  for (const [what, mode] of [['yearly rows', []], ['summaries', ['--summary']],
    ['variable-rate rows', ['--variable', '--rate-rise', '0.25']]]) {
    const ms = (program, first) => median([0, 1, 2].map(() => runTime(program, [...first, ...mode, ...names], dir)));
    const nativeMs = ms(native, []);
    const webMs = ms(process.execPath, [tool]);
    const ratio = webMs / nativeMs;
    console.log(`loan-schedule.js, ${what} of ${names.length} plans: ${webMs.toFixed(0)} ms, native ` +
      `${nativeMs.toFixed(0)} ms: ${ratio.toFixed(1)}x native (goal <= 3x) ${verdict(ratio <= 3)}`);
  }
  fs.rmSync(dir, {recursive: true, force: true});
}

measureTool();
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
