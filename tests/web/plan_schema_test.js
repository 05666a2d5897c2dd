#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// JSON plans against docs/plan.schema.json (ajv, draft 2020-12) and the native loan-schedule: the
// documents' examples, the corpus's plans converted by --convert (whose schedules are the .LON's),
// a plan with every setting (written again the same), and bad plans, which the schema and the tool
// both refuse, the tool naming the field.
// Usage: plan_schema_test.js NATIVE_LOAN_SCHEDULE SOURCE_DIR
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [native, sourceDir] = process.argv.slice(2);
const source = path.resolve(sourceDir);
let Ajv;
try {
  Ajv = require('ajv/dist/2020').default;
} catch (e) {
  console.log('FAIL: ajv is missing (scripts/setup runs npm ci in tests/web)');
  process.exit(1);
}
const schema = JSON.parse(fs.readFileSync(path.join(source, 'docs/plan.schema.json'), 'utf8'));
const validate = new Ajv({strict: true, allErrors: true, allowUnionTypes: true}).compile(schema);

let failures = 0;
function check(ok, what) {
  if (ok) return;
  ++failures;
  console.error(`FAIL: ${what}`);
}
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'loan-plan-schema-'));
function tool(args) {
  const r = spawnSync(path.resolve(native), args, {cwd: dir, encoding: 'utf8'});
  return {status: r.status, out: r.stdout, err: r.stderr};
}
function valid(plan, what) {
  check(validate(plan), `${what} is not valid: ${JSON.stringify(validate.errors)}`);
}

// The examples of the documents: every JSON plan in docs/plan-json.md, which the tool reads too.
const doc = fs.readFileSync(path.join(source, 'docs/plan-json.md'), 'utf8');
const examples = [...doc.matchAll(/```json\n([\s\S]*?)```/g)].map((m) => m[1]).filter((t) => t.includes('"loan-plan"'));
check(examples.length >= 1, 'docs/plan-json.md has no example plan');
for (const [k, text] of examples.entries()) {
  valid(JSON.parse(text), `example ${k} of docs/plan-json.md`);
  fs.writeFileSync(path.join(dir, 'example.json'), text);
  const r = tool(['example.json', '--summary', '--json']);
  check(r.status === 0, `example ${k}: loan-schedule refuses it: ${r.err}`);
}

// Every good plan of the corpus as a JSON plan: valid, and the same schedules as the .LON.
const plans = path.join(source, 'tests/cli/corpus/plans');
for (const name of ['LEVEL', 'STEP', 'YUTORI', 'PRINCIPAL', 'GRADUATED', 'GRAD3', 'BONUS', 'MIXED', 'FIVE', 'TWO', 'LONGER']) {
  const lon = path.join(plans, `${name}.LON`);
  const r = tool(['--convert', `${name}.json`, lon]);
  check(r.status === 0, `${name}.LON: --convert: ${r.err}`);
  const text = fs.readFileSync(path.join(dir, `${name}.json`), 'utf8');
  valid(JSON.parse(text), `${name}.json`);
  for (const mode of [[], ['--monthly', '1'], ['--first-year', 'interest']]) {
    const a = tool([lon, ...mode]);
    const b = tool([`${name}.json`, ...mode]);
    check(a.status === b.status && a.out === b.out, `${name}: ${mode.join(' ')}: the JSON plan's rows are not the .LON's`);
  }
}

// The optimiser's best plan (--write-best BEST.json), of two parts, of one with its prepayment and of two
// with the prepayment on the fixed part: valid, and the tool reads it.
const prepaidGrid = ['--savings', '300', '--prepay-years', '5'];
for (const [name, grid] of [['split', ['--fixed-shares', '50']], ['prepaid', prepaidGrid],
                            ['split-prepaid', ['--fixed-shares', '50', ...prepaidGrid]]]) {
  const r = tool(['--optimise', '--need', '4000', '--income', '600', '--candidate', 'みずほ銀行=0.775', '--candidate',
                  '【フラット35】=1.9', '--band', '--paths', '20', '--start', '2026.04', ...grid, '--write-best', `${name}.json`]);
  check(r.status === 0, `the best plan (${name}): ${r.err}`);
  const text = fs.readFileSync(path.join(dir, `${name}.json`), 'utf8');
  valid(JSON.parse(text), `the best plan (${name})`);
  const read = tool([`${name}.json`, '--summary', '--json']);
  check(read.status === 0, `the best plan (${name}) read back: ${read.err}`);
  if (name === 'split-prepaid') {
    const loans = JSON.parse(text).loans;
    check(loans.length === 2 && !loans[0].prepayments && loans[1].prepayments.length === 1,
          `the best plan (${name}) prepays its fixed loan: ${text}`);
  }
}

// A plan with every setting, by --convert with the options: valid, read back and written the same,
// and a .LON refuses it, naming what it cannot hold.
const every = ['--start', '2027.04', '--income', '600', '--first-year', 'level', '--rounding', 'nearest',
  '--prepay', '3.1=100万', '--prepay', '5.6=50万:reduce', '--variable', '--rate-change', '6.1=1.2',
  '--rate-rise', '0.1:2:3', '--review', '5y', '--unpaid', 'first', '--product', '1=fixed-period:10',
  '--lender', '3=ソニー銀行:variable', '--borrower', '1=A:500', '--borrower', '3=B:300',
  '--scenario', 'flat', '--scenario', 'steps:+0.25/1y', '--entry', '2027', '--house', 'energy', '--existing',
  '--household', 'family', '--price', '4500', '--floor-area', '70.5', '--total-income', 'A=480',
  '--fee', '2.2%', '--guarantee', '+0.2', '--financed', '--refinance', '2035.04', '--new-rate', '1.1',
  '--new-years', '20', '--costs', '500000', '--paths', '200', '--seed', '9', '--percentiles', '5,50,95',
  '--burden-limit', '35'];
{
  const r = tool(['--convert', 'every.json', path.join(plans, 'TWO.LON'), ...every]);
  check(r.status === 0, `--convert with every setting: ${r.err}`);
  const text = fs.readFileSync(path.join(dir, 'every.json'), 'utf8');
  const plan = JSON.parse(text);
  valid(plan, 'the plan with every setting');
  check(plan.start === '2027.04' && plan.loans[0].product === 'fixed-period:10' &&
        plan.loans[2].lender === 'ソニー銀行:variable' && plan.tax.existing === true &&
        plan.prepayments.length === 2 && plan.band.paths === '200' && plan.refinance.month === '2035.04',
        `the plan with every setting holds them: ${text}`);
  const again = tool(['--convert', 'again.json', 'every.json']);
  check(again.status === 0 && fs.readFileSync(path.join(dir, 'again.json'), 'utf8') === text,
        `the plan with every setting is not written again the same: ${again.err}`);
  const lon = tool(['--convert', 'every.LON', 'every.json']);
  check(lon.status === 2 && !fs.existsSync(path.join(dir, 'every.LON')) &&
        lon.err.includes('a .LON cannot hold loans[0].product, loans[0].borrower, loans[2].lender') &&
        lon.err.includes(', band.burden_limit; nothing written'),
        `a .LON of the plan with every setting: ${lon.status} ${lon.err}`);
  const dropped = tool(['--convert', 'every.LON', 'every.json', '--drop']);
  check(dropped.status === 0 &&
        fs.readFileSync(path.join(dir, 'every.LON'), 'latin1') === fs.readFileSync(path.join(plans, 'TWO.LON'), 'latin1'),
        `--drop: the loans of TWO.LON as they were: ${dropped.err}`);
}

// Bad plans: the schema refuses each, and so does the tool, naming the field.
const loan = {category: 4, amount: 3000, term: 35, stages: [{years: 35, rate: 1.5}]};
const plan = (over) => ({format: 'loan-plan', version: 1, loans: [loan], ...over});
const bad = [
  [plan({format: 'loan'}), 'format'],
  [plan({version: 2}), 'version'],
  [plan({loans: []}), null],
  [plan({loans: [null, null]}), null],
  [plan({loans: [loan, loan, loan, loan, loan, loan]}), 'loans'],
  [plan({loans: [{...loan, term: 40}]}), 'loans[0].term'],
  [plan({loans: [{...loan, category: 9}]}), 'loans[0].category'],
  [plan({loans: [{...loan, amount: 0}]}), 'loans[0].amount'],
  [plan({loans: [{...loan, amount: '3000'}]}), 'loans[0].amount'],
  [plan({loans: [{...loan, method: 'linear'}]}), 'loans[0].method'],
  [plan({loans: [{...loan, stages: []}]}), 'loans[0].stages'],
  [plan({loans: [{...loan, stages: [{years: 35, rate: 101}]}]}), 'loans[0].stages[0].rate'],
  [plan({loans: [{...loan, stages: [{years: 35}]}]}), 'loans[0].stages[0].rate'],
  [plan({loans: [{...loan, bonus: 500}]}), 'loans[0].monthly'],
  [plan({loans: [{...loan, colour: 'red'}]}), 'loans[0].colour'],
  [plan({colour: 'red'}), 'colour'],
  [plan({tax: {prise: '4500'}}), 'tax.prise'],
  [plan({prepayments: '3.1=100万'}), 'prepayments'],
  [plan({loans: [{...loan, prepayments: '3.1=100万'}]}), 'loans[0].prepayments'],
  [plan({variable: 'yes'}), 'variable'],
  [plan({optimise: {'Need': '3000'}}), 'optimise."Need"'],
];
for (const [p, field] of bad) {
  const what = JSON.stringify(p);
  check(!validate(p), `the schema takes ${what}`);
  fs.writeFileSync(path.join(dir, 'bad.json'), JSON.stringify(p));
  const r = tool(['bad.json', '--summary', '--json']);
  let result = {};
  try {
    result = JSON.parse(r.out);
  } catch (e) {
    check(false, `${what}: --json wrote no JSON: ${r.out}`);
  }
  check(r.status === 2 && result.status === 2 && result.errors && result.errors.length === 1 &&
        result.errors[0].field === field && /^(json_plan|plan)$/.test(result.errors[0].code),
        `${what}: the tool's refusal ${r.out}, wanted the field ${field}`);
}
// A text that is no JSON: its line and column.
fs.writeFileSync(path.join(dir, 'broken.json'), '{"format": "loan-plan",\n "version": 1\n "loans": []}');
const broken = tool(['broken.json', '--json']);
check(broken.status === 2 && broken.err === "loan-schedule: broken.json: line 3, column 2: expected ',' or '}' after a member, found '\"'\n" &&
      JSON.parse(broken.out).errors[0].code === 'json_syntax', `a broken plan: ${broken.err}`);

fs.rmSync(dir, {recursive: true, force: true});
if (failures) process.exit(1);
console.log(`plan schema: ${examples.length} examples, the corpus plans, every setting and ${bad.length} bad plans`);
