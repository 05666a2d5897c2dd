#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// loan-schedule.js against the native loan-schedule on the files it is given that are not plain
// plans: missing, a directory, a FIFO nobody writes, a device, links to them and dangling, past
// the 1 MiB bound (a sparse one too), exactly at it, empty, unreadable (as another user when run
// as root), a name through a directory link; as plans, as the tax credit table and as the
// lenders' table. Identical messages, output and status, and no wait on the FIFO.
// Usage: schedule_files_test.js NATIVE_LOAN_SCHEDULE WEB_LOAN_SCHEDULE_JS PLAN
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [native, web, plan] = process.argv.slice(2);
if (!fs.existsSync(web)) {
  console.log(`SKIP: ${web} is not built (make web; emscripten is installed by scripts/setup)`);
  process.exit(77);
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'loan-schedule-files-'));
fs.chmodSync(dir, 0o755);  // another user reads the plans too
const at = (name) => path.join(dir, name);
fs.copyFileSync(plan, at('PLAN.LON'));
spawnSync('mkfifo', [at('FIFO.LON')]);
fs.symlinkSync('/dev/zero', at('ZERO.LON'));
fs.mkdirSync(at('DIR.LON'));
fs.symlinkSync('FIFO.LON', at('TOFIFO.LON'));
fs.symlinkSync('nowhere.LON', at('DANGLING.LON'));
fs.writeFileSync(at('EXACT.LON'), Buffer.alloc(1 << 20, '1'));
fs.writeFileSync(at('OVER.LON'), Buffer.alloc((1 << 20) + 1, '1'));
fs.writeFileSync(at('EMPTY.LON'), '');
fs.closeSync(fs.openSync(at('SPARSE.LON'), 'w'));
fs.truncateSync(at('SPARSE.LON'), 6 * 2 ** 30);
fs.copyFileSync(plan, at('NOREAD.LON'));
fs.chmodSync(at('NOREAD.LON'), 0);
fs.mkdirSync(at('X/Y'), {recursive: true});
fs.copyFileSync(plan, at('X/P.LON'));
fs.symlinkSync('X/Y', at('L'));

const files = ['MISSING.LON', 'FIFO.LON', 'ZERO.LON', 'DIR.LON', 'TOFIFO.LON', 'DANGLING.LON', 'EXACT.LON',
  'OVER.LON', 'EMPTY.LON', 'SPARSE.LON', 'NOREAD.LON', 'PLAN.LON/', 'L/../P.LON', 'X/P.LON', 'PLAN.LON'];
const runs = [['--summary', ...files], files];
for (const table of ['MISSING.CSV', 'DIR.LON', 'FIFO.LON', 'OVER.LON', 'NOREAD.LON', 'EMPTY.LON']) {
  runs.push(['--tax-credit', '--start', '2026.4', '--credit-table', table, 'PLAN.LON']);
  runs.push(['--lenders', table, '--lender', '1=楽天銀行', 'PLAN.LON']);
}

// Root reads a file of mode 0: the unreadable file is read as nobody then, where setpriv can.
const asNobody = process.getuid() === 0 ? ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups'] : [];
if (asNobody.length && spawnSync(asNobody[0], [...asNobody.slice(1), 'true']).status !== 0) {
  console.log('(setpriv cannot change user here: NOREAD.LON is read by root)');
  asNobody.length = 0;
}
function spawn(tool, args) {
  const [program, first] = tool.endsWith('.js') ? [process.execPath, [path.resolve(tool)]] : [path.resolve(tool), []];
  const line = [...asNobody, program, ...first, ...args];
  return spawnSync(line[0], line.slice(1), {cwd: dir, timeout: 60000, maxBuffer: 1 << 26});
}

let differ = 0;
let refusals = 0;
for (const args of runs) {
  const a = spawn(native, args);
  const b = spawn(web, args);
  refusals += (a.stderr.toString().match(/\n/g) || []).length;
  if (a.error || b.error || a.status !== b.status || !a.stdout.equals(b.stdout) || !a.stderr.equals(b.stderr)) {
    ++differ;
    console.log(`differ: loan-schedule ${args.join(' ')}: status ${a.status} / ${b.status} ${b.error || ''}`);
    console.log(`  native: ${JSON.stringify(a.stderr.toString())}\n  web:    ${JSON.stringify(b.stderr.toString())}`);
    if (!a.stdout.equals(b.stdout)) console.log(`  stdout: ${a.stdout.length} / ${b.stdout.length} bytes`);
  }
}
fs.chmodSync(at('NOREAD.LON'), 0o644);
fs.rmSync(dir, {recursive: true, force: true});
console.log(`${runs.length} command lines on ${files.length} files, ${refusals} messages natively, ${differ} differ`);
if (refusals < runs.length) {
  console.log('FAIL: the native tool refused less than each command line once');
  process.exit(1);
}
process.exit(differ === 0 ? 0 : 1);
