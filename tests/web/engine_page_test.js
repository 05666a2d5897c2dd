#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// The planner's engine in Debian's chromium, loaded as a page loads it (loadEngine() with its
// defaults, planner.wasm fetched beside planner.js) in the page and in a module worker: its results
// are the native loan-schedule --json documents of the same plan, byte for byte.
// Usage: engine_page_test.js NATIVE_LOAN_SCHEDULE WEB_BUILD
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {requireSetup, serve, launch, close} = require('./browser');

const [native, webBuild] = process.argv.slice(2);
if (!fs.existsSync(path.join(webBuild, 'planner.wasm'))) {
  console.log(`SKIP: ${webBuild}/planner.wasm is not built (make web; emscripten is installed by scripts/setup)`);
  process.exit(77);
}
const puppeteer = requireSetup(webBuild);

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'loan-engine-page-'));
const plan = {format: 'loan-plan', version: 1, loans: [
  {category: 4, amount: 2400, monthly: 2000, bonus: 400, term: 35, stages: [{years: 10, rate: 0.8}, {years: 25, rate: 1.6}]},
  {category: 1, amount: 1000, term: 20, method: 'equal_principal', stages: [{years: 20, rate: 1.9}]}],
  start: '2027.04', income: '700'};
fs.writeFileSync(path.join(dir, 'plan.json'), JSON.stringify(plan));
const runs = [
  {summary: true},
  {monthly: 3},
  {variable: true, band: true, paths: 200, summary: true, 'burden-limit': 20},
  {variable: true, scenario: ['flat', 'history'], summary: true},
  {'tax-credit': true},
  {income: '-1', summary: true},
];
const expected = runs.map((run) => {
  const args = ['plan.json', '--json'];
  for (const [name, value] of Object.entries(run)) {
    if (value === true) args.push(`--${name}`);
    else if (Array.isArray(value)) for (const v of value) args.push(`--${name}=${v}`);
    else args.push(`--${name}=${value}`);
  }
  return spawnSync(path.resolve(native), args, {cwd: dir, encoding: 'utf8'}).stdout;
});

(async () => {
  const server = await serve(webBuild);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await launch(puppeteer);
  let failures = 0;
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`${base}/favicon.svg`);
    const inPage = await page.evaluate(async (plan, runs) => {
      const {loadEngine} = await import('/planner/engine.js');
      const engine = await loadEngine();
      return runs.map((run) => engine.runText({version: 1, plan, run}));
    }, plan, runs);
    const inWorker = await page.evaluate(async (base, plan, runs) => {
      const source = `import {loadEngine} from '${base}/planner/engine.js';
        const engine = await loadEngine(new URL('${base}/planner/'));
        onmessage = (e) => postMessage(e.data.map((run) => engine.runText({version: 1, plan: ${JSON.stringify(plan)}, run})));
        postMessage('ready');`;
      const worker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})), {type: 'module'});
      return new Promise((resolve, reject) => {
        worker.onerror = (e) => reject(new Error(e.message));
        worker.onmessage = (e) => {
          if (e.data === 'ready') worker.postMessage(runs);
          else resolve(e.data);
        };
      });
    }, base, plan, runs);
    for (const [k, run] of runs.entries()) {
      for (const [where, got] of [['page', inPage[k]], ['worker', inWorker[k]]]) {
        if (got !== expected[k]) {
          ++failures;
          console.error(`FAIL: ${where} ${JSON.stringify(run)}:\n  native: ${expected[k]}\n  engine: ${got}`);
        }
      }
    }
    if (!JSON.parse(inPage[2]).tables.band_summary) {
      ++failures;
      console.error(`FAIL: the band's summary is missing: ${inPage[2]}`);
    }
    if (errors.length) {
      ++failures;
      console.error(`FAIL: the page reported ${errors.join('; ')}`);
    }
  } finally {
    await close(browser);
    server.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
  if (failures) process.exit(1);
  console.log(`planner engine in chromium: ${runs.length} runs in the page and in a worker match loan-schedule --json`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
