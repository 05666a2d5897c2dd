#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule.js (the WebAssembly build) against the native loan-schedule: random plans of
// every kind with every option, identical output bytes and status. Either side may be a
// native program or a .js for node (two native builds compare the same way).
// Usage: schedule_test.js NATIVE_LOAN_SCHEDULE WEB_LOAN_SCHEDULE_JS [PLANS] [CREDIT_TABLE]
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [native, web, count = '10000', creditTable = path.join(__dirname, '../../data/tax_credit.csv')] =
  process.argv.slice(2);
if (!fs.existsSync(web)) {
  console.log(`SKIP: ${web} is not built (make web; emscripten is installed by scripts/setup)`);
  process.exit(77);
}

// A seeded generator, so that a failure can be run again.
let seed = Number(process.env.LOAN_SEED || 20270) >>> 0 || 1;
function random() {
  // xorshift32
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];
const between = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));

// A rate in percent with up to three decimals, now and then a round one or 0.
function rate() {
  const r = random();
  if (r < 0.05) return 0;
  if (r < 0.25) return between(1, 12) / 2;
  return between(1, 12000) / 1000;
}

// One slot in use: category, amounts in 万, term, method, step option, up to three stages.
function slot() {
  const method = between(1, 3);
  const option = method === 1 ? between(1, 3) : 1;
  const term = option === 1 ? between(1, 35) : between(11, 35);
  const amount = pick([between(1, 9999), between(100, 5000), between(1, 99999)]);
  const bonus = random() < 0.4 ? Math.floor(amount * pick([0, 0.1, 0.2, 0.4, 1])) : 0;
  const stages = [];
  let left = term;
  const n = option === 1 ? between(1, 3) : 2;
  for (let s = 0; s < n && left > 0; ++s) {
    const years = s === n - 1 ? left : (option !== 1 && s === 0 ? between(5, 10) : between(1, left));
    stages.push([Math.min(years, left), rate()]);
    left -= Math.min(years, left);
  }
  while (stages.length < 3) stages.push([0, 0]);
  return {category: between(1, 8), amount, monthly: amount - bonus, bonus, term, method, option, stages};
}

function planText(slots) {
  let out = '';
  for (let i = 0; i < 5; ++i) {
    const s = slots[i];
    if (!s) {
      out += '0 0 0.000000 0.000000 0.000000 0\r\n0 0 0 0 0\r\n0.000000 0.000000 0.000000\r\n';
      continue;
    }
    out += `1 ${s.category} ${s.amount.toFixed(6)} ${s.monthly.toFixed(6)} ${s.bonus.toFixed(6)} ${s.term}\r\n`;
    out += `${s.method} ${s.option} ${s.stages.map((x) => x[0]).join(' ')}\r\n`;
    out += `${s.stages.map((x) => x[1].toFixed(6)).join(' ')}\r\n`;
  }
  return out;
}

const month = (lo, hi) => `${between(lo, hi)}.${between(1, 12)}`;
const yen = () => between(1, 5000) * 1000;

// The options of one run: every use of the tool, each with its own options.
function options(plans) {
  const single = plans.every((p) => p.used.length === 1);
  const year = between(1, 35);
  const credit = (names = []) => ['--tax-credit', '--start', month(2022, 2030),
    '--house', pick(['certified', 'zeh', 'energy', 'resale-energy', 'other']),
    ...(random() < 0.3 ? ['--existing'] : []), '--household', pick(['family', 'other']),
    ...(random() < 0.5 ? ['--price', String(between(500, 9000))] : []),
    ...(random() < 0.5 ? (names.length ? names : ['']).flatMap((n) => ['--income-tax', `${n}${between(0, 600000)}`,
      '--taxable-income', `${n}${between(0, 8000000)}`]) : []),
    ...(random() < 0.2 ? ['--confirmed', '2023-12-31'] : []),
    // Without --credit-table: the table each tool comes with (beside the native one, inside the .js).
    ...(random() < 0.5 ? ['--credit-table', creditTable] : [])];
  const variable = () => ['--variable', '--rate-change', `${between(1, 20)}.${between(1, 12)}=${rate()}`,
    ...(random() < 0.5 ? ['--rate-rise', `${between(1, 50) / 100}:${between(1, 10)}:${between(4, 15)}`] : []),
    '--review', pick(['5y125', '5y', 'every']), '--unpaid', pick(['end', 'first'])];
  // A product for slot 1, a lender's row for slot 2 (the table each tool comes with), 【フラット35】's points.
  const products = () => {
    const first = pick(['fixed', 'variable', `fixed-period:${between(1, 10)}`]);
    return ['--product', `1=${first}`,
      ...(single ? [] : ['--lender', `2=${pick(['三菱UFJ銀行', 'ソニー銀行', 'PayPay銀行', '楽天銀行', 'みずほ銀行'])}`]),
      '--rate-change', `${between(1, 20)}.${between(1, 12)}=${rate()}`,
      ...(first !== 'fixed' && random() < 0.5 ? ['--review', `1=${pick(['5y125', '5y', 'every', 'half-year'])}`] : []),
      ...(random() < 0.5 ? ['--start', month(2020, 2030)] : [])];
  };
  const flat35 = () => ['--lender', '1=【フラット35】', '--flat35-points', String(between(0, 8))];
  // Rate scenarios, and small bands: the same paths, bytes and percentiles from a seed in both.
  const scenarios = () => ['--variable', ...[...Array(between(1, 3))].flatMap(() => ['--scenario', pick([
    'flat', `steps:+${between(1, 8) / 8}/${between(1, 5)}y`, `steps:+0.25/${between(3, 24)}m,to=${between(1, 30) / 10}`,
    'history', `history:${between(1977, 2025)}.${between(1, 12)}`, 'screening', `screening:${rate()}`])])];
  const band = () => ['--variable', '--band', '--paths', String(between(1, 20)), '--seed', String(between(0, 4e9)),
    ...(random() < 0.5 ? ['--percentiles', pick(['0,100', '5,25,50,75,95', '50'])] : []),
    ...(random() < 0.5 ? ['--summary', ...(random() < 0.6 ? ['--income', String(between(300, 1500)), '--burden-limit', '25'] : [])] : [])];
  const costs = () => ['--summary', '--fee', pick(['2.2%', '33000', '0.5%']), '--guarantee', pick(['+0.2', '500000', '0']),
    ...(random() < 0.5 ? ['--insurance', pick(['+0.1', '+0.3'])] : []), ...(random() < 0.4 ? ['--financed'] : [])];
  return [...pick([
    () => [],
    () => ['--monthly', String(year)],
    () => ['--first-year', pick(['interest', 'level', String(between(10000, 300000))])],
    () => ['--monthly', String(between(1, 5)), '--first-year', 'interest'],
    () => ['--slot', '1'],
    () => ['--summary'],
    () => ['--summary', '--income', String(between(200, 2000))],
    () => ['--summary', '--first-year', pick(['interest', 'level'])],
    () => ['--start', month(2000, 2040), ...(random() < 0.5 ? ['--monthly', String(year)] : ['--summary'])],
    () => (single ? ['--prepay', `${between(1, 20)}.${between(1, 12)}=${yen()}`] : ['--slot', '1']),
    () => (single ? ['--prepay', `${between(1, 20)}.${between(1, 12)}=${between(10, 900)}万:reduce`, '--summary'] : ['--summary']),
    () => (single ? ['--prepay', `${between(1, 10)}.${between(1, 12)}=${yen()}:shorten`, '--prepay',
      `${between(11, 30)}.${between(1, 12)}=${yen()}:reduce`, '--monthly', String(year)] : []),
    () => [...variable(), ...pick([[], ['--summary'], ['--monthly', String(between(1, 12))]])],
    () => [...scenarios(), ...pick([[], ['--summary'], ['--monthly', String(between(1, 12))]])],
    () => band(),
    () => (single ? [...variable(), '--prepay', `${between(1, 15)}.${between(1, 12)}=${yen()}:${pick(['shorten', 'reduce'])}`] : variable()),
    () => [...credit(), ...(random() < 0.4 ? ['--summary'] : [])],
    // The credit's limits, and the schedules it goes over: variable, prepaid, refinanced.
    () => [...credit(), ...(random() < 0.5 ? ['--income', String(between(300, 2500))] : ['--total-income', String(between(300, 2300))]),
      ...(random() < 0.5 ? ['--floor-area', String(between(3800, 6000) / 100)] : [])],
    () => [...credit(), ...variable(), ...(random() < 0.4 ? ['--summary'] : [])],
    () => (single ? [...credit(), '--prepay', `${between(1, 15)}.${between(1, 12)}=${yen()}`] : credit()),
    () => [...credit(), '--refinance', month(2026, 2040), '--new-rate', String(rate()), '--costs', String(yen()),
      ...(random() < 0.5 ? ['--new-years', String(between(5, 35))] : []), ...(random() < 0.5 ? ['--financed-costs'] : [])],
    () => [...products(), ...pick([[], ['--summary'], ['--monthly', String(between(1, 12))]])],
    () => [...products(), ...pick([['--scenario', 'screening'], ['--scenario', 'history', '--summary'],
      ['--band', '--paths', String(between(1, 10))]])],
    () => [...flat35(), ...pick([[], ['--summary'], ['--monthly', String(between(1, 12))]])],
    () => [...credit(), ...products(), ...(random() < 0.4 ? ['--summary'] : [])],
    () => costs(),
    () => ['--refinance', month(2026, 2040), '--new-rate', String(rate()), '--start', month(2015, 2025),
      ...(random() < 0.5 ? ['--new-years', String(between(5, 35))] : []), ...(random() < 0.5 ? ['--costs', String(yen())] : []),
      ...(random() < 0.3 ? ['--financed-costs'] : [])],
    // Plans of two or more slots mostly use slots 1 and 2.
    () => (single ? ['--summary', '--borrower', '1=A:600'] : ['--summary', '--income', String(between(300, 1500)),
      '--borrower', `1=A:${between(200, 900)}`, '--borrower', `2=B:${between(200, 900)}`]),
    () => (single ? [...credit(['A=', 'B=']), '--share', 'A=60', '--share', 'B=40', '--summary'] :
      [...credit(['A=', 'B=']), '--borrower', '1=A', '--borrower', '2=B', ...(random() < 0.5 ? ['--summary'] : [])]),
  ])(), ...(random() < 0.25 ? ['--rounding', 'nearest'] : [])];
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'loan-schedule-web-'));
let compared = 0;
let differ = 0;
// A .js runs under this node, anything else as a program.
function spawn(tool, args) {
  const [program, first] = tool.endsWith('.js') ? [process.execPath, [path.resolve(tool)]] : [path.resolve(tool), []];
  return spawnSync(program, [...first, ...args], {cwd: dir, maxBuffer: 1 << 28});
}
let refused = 0;
function run(args) {
  const a = spawn(native, args);
  const b = spawn(web, args);
  if (a.status !== 0 && a.stdout.length === 0) ++refused;
  const same = a.status === b.status && Buffer.compare(a.stdout, b.stdout) === 0 && Buffer.compare(a.stderr, b.stderr) === 0;
  if (!same && differ++ < 5) {
    const first = (x, y) => { let i = 0; while (i < x.length && x[i] === y[i]) ++i; return i; };
    const at = first(a.stdout, b.stdout);
    console.log(`DIFFER: loan-schedule ${args.join(' ')} (in ${dir}, LOAN_SEED=${process.env.LOAN_SEED || 20270})`);
    console.log(`  status ${a.status} / ${b.status}; stdout from byte ${at}:`);
    console.log('  native: ' + JSON.stringify(a.stdout.subarray(at, at + 120).toString()));
    console.log('  wasm:   ' + JSON.stringify(b.stdout.subarray(at, at + 120).toString()));
    // The plan files that differ on their own, kept for a look.
    const plans = args.filter((x) => x.endsWith('.LON'));
    const options = args.filter((x) => !x.endsWith('.LON'));
    for (const plan of plans.length > 1 ? plans : []) {
      const one = [...options, plan];
      const x = spawn(native, one);
      const y = spawn(web, one);
      if (Buffer.compare(x.stdout, y.stdout) !== 0) {
        const kept = path.join(os.tmpdir(), `loan-differ-${plan}`);
        fs.copyFileSync(path.join(dir, plan), kept);
        console.log(`  ${plan} alone differs (kept as ${kept}): loan-schedule ${options.join(' ')}`);
      }
    }
    if (Buffer.compare(a.stderr, b.stderr) !== 0) console.log(`  stderr: ${JSON.stringify(a.stderr.toString())} / ${JSON.stringify(b.stderr.toString())}`);
  }
  ++compared;
}

const perRun = 200;
let written = 0;
while (written < Number(count)) {
  const batch = [];
  for (let i = 0; i < perRun && written < Number(count); ++i, ++written) {
    const slots = [];
    const used = [];
    const n = random() < 0.7 ? 1 : between(2, 5);
    const leading = random() < 0.6;  // slots 1 to n, as most plans fill them
    for (let k = 0; k < 5; ++k) {
      if (used.length < n && (leading || random() < 0.6 || 5 - k <= n - used.length)) {
        slots[k] = slot();
        used.push(k);
      }
    }
    const name = `P${written}.LON`;
    fs.writeFileSync(path.join(dir, name), planText(slots));
    batch.push({name, used});
  }
  // Plans of one slot in one run (prepayments take one slot), the others in another.
  for (const group of [batch.filter((p) => p.used.length === 1), batch.filter((p) => p.used.length > 1)]) {
    if (group.length > 0) run([...options(group), ...group.map((p) => p.name)]);
  }
  for (const p of batch) fs.unlinkSync(path.join(dir, p.name));
}
// The borrowable amount: no plan file.
for (let i = 0; i < 40; ++i) {
  const args = ['--borrowable', String(between(100, 3000)), '--ratio', pick(['auto', String(between(10, 40))]),
    '--rate', String(rate()), '--years', String(between(1, 50))];
  if (random() < 0.5) args.push('--bonus-share', String(between(0, 100)));
  if (random() < 0.3) args.push('--debts', `${between(1, 100)}万`);
  if (random() < 0.3) args.push('--age', String(between(20, 70)), ...(random() < 0.5 ? ['--end-age', String(between(70, 85))] : []));
  if (random() < 0.25) args.push('--rounding', 'nearest');
  run(args);
}
// A pipe whose reader has gone (`| head`): each tool ends at its first write, quietly, as SIGPIPE
// ends a program. The pipe is a FIFO whose one reader opened it and left before the tool starts.
function closedPipe(tool, args) {
  const [program, first] = tool.endsWith('.js') ? [process.execPath, [path.resolve(tool)]] : [path.resolve(tool), []];
  const script = 'mkfifo "$0/fifo" && { (exec 3<"$0/fifo") & exec 4>"$0/fifo"; wait; } && ' +
    '{ "$@" >&4 2>"$0/err"; echo "status $?"; exec 4>&-; cat "$0/err"; rm -f "$0/fifo" "$0/err"; }';
  return spawnSync('bash', ['-c', script, dir, program, ...first, ...args], {cwd: dir}).stdout.toString();
}
// 3,000万 over 35 years at 1.5 %.
const level = {category: 1, amount: 3000, monthly: 3000, bonus: 0, term: 35, method: 1, option: 1, stages: [[35, 1.5], [0, 0], [0, 0]]};
fs.writeFileSync(path.join(dir, 'PIPE.LON'), planText([level]));
// A small band and the scenarios on one plan and on two, with the tables each tool comes with.
const two = {...level, amount: 1000, monthly: 800, bonus: 200, term: 20, method: 2, stages: [[20, 0.9], [0, 0], [0, 0]]};
fs.writeFileSync(path.join(dir, 'TWO.LON'), planText([level, two]));
for (const plans of [['PIPE.LON'], ['PIPE.LON', 'TWO.LON']]) {
  run([...plans, '--variable', '--band', '--paths', '200', '--percentiles', '0,10,50,90,100']);
  run([...plans, '--variable', '--band', '--paths', '200', '--seed', '4294967297', '--summary', '--income', '700',
    '--burden-limit', '20']);
  run([...plans, '--variable', '--scenario', 'flat', '--scenario', 'steps:+0.25/1y,to=2', '--scenario', 'history',
    '--scenario', 'screening', '--summary']);
  // The band's months of a year, its total net of the tax credit, and a scenario's credit.
  run([...plans, '--variable', '--band', '--paths', '200', '--monthly', '7']);
  run([...plans, '--variable', '--band', '--paths', '200', '--summary', '--tax-credit', '--start', '2025.4', '--house', 'zeh']);
  run([...plans, '--variable', '--scenario', 'steps', '--tax-credit', '--start', '2025.4', '--house', 'zeh']);
}
for (const args of [['PIPE.LON', '--monthly', '1'], ['PIPE.LON', '--summary'],
  ['PIPE.LON', '--tax-credit', '--start', '2025.4', '--house', 'zeh'],
  ['--borrowable', '600', '--ratio', 'auto', '--rate', '1', '--years', '35']]) {
  const a = closedPipe(native, args);
  const b = closedPipe(web, args);
  if (a !== 'status 141\n' || b !== a) {
    if (differ++ < 5) console.log(`DIFFER: loan-schedule ${args.join(' ')} >closed pipe: ${JSON.stringify(a)} / ${JSON.stringify(b)}`);
  }
  ++compared;
}
fs.rmSync(dir, {recursive: true, force: true});
console.log(`${compared} runs over ${count} plans (${refused} refused as a whole): ${differ === 0 ? 'identical' : differ + ' differ'}`);
process.exit(differ === 0 ? 0 : 1);
