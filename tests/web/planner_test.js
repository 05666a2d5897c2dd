#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// The planner page's engine (build/web/planner.js + planner.wasm through web/planner/engine.js)
// against the native loan-schedule --json: random plans turned into JSON plans by the native
// --convert (and back, byte for byte), run through many modes, bad values and bad plans; the
// engine's result is the native document, byte for byte.
// Usage: planner_test.js NATIVE_LOAN_SCHEDULE WEB_BUILD [PLANS]
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {pathToFileURL} = require('url');
const {generator, planFile} = require('./random_plans');

const [native, webBuild, count = '40'] = process.argv.slice(2);
const moduleFile = path.join(webBuild, 'planner.wasm');
if (!fs.existsSync(moduleFile)) {
  console.log(`SKIP: ${moduleFile} is not built (make web; emscripten is installed by scripts/setup)`);
  process.exit(77);
}

// The run options of each mode, as the page sends them and as the command line gives them.
const modes = [
  {}, {'first-year': 'interest'}, {summary: true}, {monthly: 2}, {variable: true},
  {variable: true, 'rate-rise': '0.25', summary: true}, {slot: 1, prepay: ['2.1=100万:reduce', '4.6=50万']},
  {rounding: 'nearest', summary: true}, {summary: true, income: 600, start: '2027.04'},
  {product: ['1=variable'], review: '5y', summary: true},
  {variable: true, band: true, paths: 40, seed: 7, summary: true},
  {variable: true, scenario: ['flat', 'steps:+0.25/1y'], summary: true},
  // Each slot's own prepayments, the whole plan at once (refused where a slot is not in use).
  {prepay: ['1:2.1=100万:reduce', '1:4.6=50万', '2:3.1=30万'], summary: true},
  {prepay: ['1:2.1=100万', '3:5.7=20万:reduce']},
  // Refused: each value as the tool refuses it.
  {monthly: 99}, {income: 'abc', summary: true}, {paths: 10}, {prepay: ['2.13=1'], slot: 1},
  {summary: true, json: true, 'no-such-option': true},
];

function argumentsOf(run) {
  const args = [];
  for (const [name, value] of Object.entries(run)) {
    if (name === 'json') continue;
    if (value === true) args.push(`--${name}`);
    else if (value === false) continue;
    else if (Array.isArray(value)) for (const v of value) args.push(`--${name}=${v}`);
    else args.push(`--${name}=${value}`);
  }
  return args;
}

function nativeRun(dir, args) {
  const r = spawnSync(path.resolve(native), args, {cwd: dir, encoding: 'utf8'});
  return {status: r.status, out: r.stdout, err: r.stderr};
}

let failures = 0;
function check(ok, what) {
  if (ok) return;
  ++failures;
  if (failures <= 10) console.error(`FAIL: ${what}`);
}

(async () => {
  const {loadEngine} = await import(pathToFileURL(path.join(webBuild, 'planner', 'engine.js')).href);
  const engine = await loadEngine(pathToFileURL(path.join(webBuild, 'planner') + '/'),
                                  {wasmBinary: fs.readFileSync(moduleFile)});
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'loan-planner-'));
  const g = generator(Number(process.env.LOAN_SEED || 34));
  let runs = 0;
  for (let k = 0; k < Number(count); ++k) {
    const lon = planFile(g);
    fs.writeFileSync(path.join(dir, 'in.LON'), lon);
    const converted = nativeRun(dir, ['--convert', 'plan.json', 'in.LON']);
    check(converted.status === 0, `plan ${k}: --convert to JSON: ${converted.err}`);
    const planText = fs.readFileSync(path.join(dir, 'plan.json'), 'utf8');
    const plan = JSON.parse(planText);
    // And back: the same .LON, byte for byte.
    const back = nativeRun(dir, ['--convert', 'back.LON', 'plan.json']);
    check(back.status === 0 && fs.readFileSync(path.join(dir, 'back.LON'), 'latin1') === lon,
          `plan ${k}: --convert back to a .LON changed it: ${back.err}`);
    // The page's import and export: a .LON's text to a JSON plan, and the plan back to the .LON.
    const imported = engine.run({version: 1, plan: lon, run: {convert: 'out.json'}});
    check(imported.status === 0 && imported.converted === planText, `plan ${k}: the engine's --convert to JSON: ${JSON.stringify(imported)}`);
    const exported = engine.run({version: 1, plan, run: {convert: 'out.LON'}});
    check(exported.status === 0 && exported.converted === lon, `plan ${k}: the engine's --convert to a .LON: ${JSON.stringify(exported)}`);
    for (const run of modes) {
      const expected = nativeRun(dir, ['plan.json', '--json', ...argumentsOf(run)]);
      const got = engine.runText({version: 1, plan, run});
      ++runs;
      check(got === expected.out, `plan ${k} ${JSON.stringify(run)}:\n  native: ${expected.out}\n  engine: ${got}`);
      const result = JSON.parse(got);
      check(result.status === expected.status, `plan ${k} ${JSON.stringify(run)}: status ${result.status}, native ${expected.status}`);
      check(result.status === 0 ? result.errors.length === 0 : result.errors.length > 0,
            `plan ${k} ${JSON.stringify(run)}: status ${result.status} with ${result.errors.length} errors`);
    }
  }
  // The optimiser through the plan's optimise settings: the same document, on one thread or several
  // (the page's build has none: it repays the paths in the calling thread), its refusals, and
  // --allow-none's row.
  const searched = {
    format: 'loan-plan', version: 1,
    loans: [{category: 4, amount: 3000, term: 35, stages: [{years: 35, rate: 1.2}]}],
    income: '600', start: '2026.04', band: {paths: '20', burden_limit: '33'},
    optimise: {need: '4000', candidate: ['みずほ銀行=0.775', '【フラット35】=1.9'], terms: '25,30', fixed_shares: '0,50',
               savings: '300', prepay_years: '5,10', top: 3},
  };
  fs.writeFileSync(path.join(dir, 'plan.json'), JSON.stringify(searched));
  for (const run of [{optimise: true, band: true}, {optimise: true, band: true, jobs: 3, 'write-best': 'best.json'},
                     {optimise: true, band: true, 'write-best': 'best.LON'}, {optimise: true, terms: '30-20'},
                     {optimise: true, band: true, risk: 0, 'burden-limit': 5, 'allow-none': true}]) {
    const expected = nativeRun(dir, ['plan.json', '--json', ...argumentsOf(run)]);
    const got = engine.runText({version: 1, plan: searched, run});
    ++runs;
    check(got === expected.out, `optimise ${JSON.stringify(run)}:\n  native: ${expected.out}\n  engine: ${got}`);
    check(JSON.parse(got).status === expected.status, `optimise ${JSON.stringify(run)}: status, native ${expected.status}`);
  }
  check(/"optimise":\[\n\{"rank":1,/.test(nativeRun(dir, ['plan.json', '--json', '--optimise', '--band']).out),
        'the optimiser gives its rows');
  // A plan of two loans, each with its own prepayments: the engine's rows are the native ones in every family.
  const prepaid = {
    format: 'loan-plan', version: 1, start: '2027.04', income: '600',
    loans: [{category: 4, amount: 3000, term: 35, stages: [{years: 10, rate: 0.8}, {years: 25, rate: 1.6}],
             prepayments: ['5.1=300万', '11.7=100万:reduce']},
            {category: 1, amount: 1000, monthly: 800, bonus: 200, term: 20, stages: [{years: 20, rate: 1.9}],
             prepayments: ['3.1=200万']}],
  };
  fs.writeFileSync(path.join(dir, 'plan.json'), JSON.stringify(prepaid));
  for (const run of [{}, {summary: true}, {monthly: 5}, {variable: true, summary: true},
                     {'tax-credit': true, house: 'certified', summary: true},
                     {variable: true, band: true, paths: 20, summary: true}]) {
    const expected = nativeRun(dir, ['plan.json', '--json', ...argumentsOf(run)]);
    const got = engine.runText({version: 1, plan: prepaid, run});
    ++runs;
    check(expected.status === 0, `the prepaid plan ${JSON.stringify(run)}: ${expected.err}`);
    check(got === expected.out, `the prepaid plan ${JSON.stringify(run)}:\n  native: ${expected.out}\n  engine: ${got}`);
  }
  // Its summary is each loan prepaid alone, the all row their sum.
  const rowsOf = (run) => JSON.parse(engine.runText({version: 1, plan: prepaid, run})).tables.summary;
  const whole = rowsOf({summary: true});
  const alone = [1, 2].map((slot) => rowsOf({summary: true, slot, prepay: prepaid.loans[slot - 1].prepayments})[0]);
  check(JSON.stringify(whole.slice(0, 2)) === JSON.stringify(alone), `the prepaid plan's slots: ${JSON.stringify(whole)}`);
  check(whole[2].total_paid === alone[0].total_paid + alone[1].total_paid &&
        whole[2].interest_saved === alone[0].interest_saved + alone[1].interest_saved,
        `the prepaid plan's all row: ${JSON.stringify(whole[2])}`);
  // A plan's bad field is named; the tool's message is the native one.
  const bad = {format: 'loan-plan', version: 1, loans: [{category: 4, amount: 3000, term: 40, stages: [{years: 35, rate: 1.5}]}]};
  const badResult = engine.run({version: 1, plan: bad, run: {summary: true}});
  check(badResult.status === 2 && badResult.errors.length === 1 && badResult.errors[0].field === 'loans[0].term' &&
        badResult.errors[0].message === 'plan.json: slot 1: term 40 is not 1 to 35',
        `a bad term: ${JSON.stringify(badResult)}`);
  // A setting of the plan refused names its field and its option.
  const badIncome = {...bad, loans: [{...bad.loans[0], term: 35}], income: '12.34567'};
  const incomeResult = engine.run({version: 1, plan: badIncome, run: {summary: true}});
  check(incomeResult.status === 2 && incomeResult.errors[0].field === 'income' &&
        incomeResult.errors[0].option === '--income' && incomeResult.errors[0].code === 'fraction_of_yen' &&
        /^an annual income/.test(incomeResult.errors[0].limit), `a bad income: ${JSON.stringify(incomeResult)}`);
  // A request that is no JSON says where.
  const broken = engine.run('{"version":1,"plan":');
  check(broken.status === 2 && /line 1, column 21/.test(broken.errors[0].message), `a broken request: ${JSON.stringify(broken)}`);
  fs.rmSync(dir, {recursive: true, force: true});
  if (failures) {
    console.error(`${failures} of ${runs} runs and checks differ`);
    process.exit(1);
  }
  console.log(`planner engine: ${runs} runs of ${count} plans match loan-schedule --json`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
