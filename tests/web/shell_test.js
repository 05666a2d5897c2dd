#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// The planner page's shell in chromium: a share link gives back the plan it carries, a broken one
// is named and changes nothing; the page reloads with no network once loaded (and a new build's
// cache replaces the old); opened as a file it says what it cannot do; plans kept in the browser
// by two tabs at once; an uploaded plan file checked; the printed report's text; .LON files
// through the engine. The page's files are served from a copy of build/web (pages.txt) with
// tests/web/fixtures/shell.html, a page that holds a plan as the planner does.
// Usage: shell_test.js WEB_DIR SOURCE_DIR
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const util = require('util');
const zlib = require('zlib');
const web = require('./browser');

const [webDir, source] = process.argv.slice(2);
const puppeteer = web.requireSetup(webDir);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'loan-shell-'));
const site = path.join(work, 'site');

// A plan with what a link must carry unchanged: five loans, Japanese text, large yen figures,
// nested arrays, nulls, decimals as strings.
const plan = {
  format: 'loan-plan', version: 1, start: '2027.04',
  loans: Array.from({length: 5}, (_, i) => ({category: i + 1, amount: 12345678901 + i, bonus: i * 1000000, term: 35 - i,
    method: i % 2 ? 'equal_principal' : 'level', rates: [{rate: '0.475', years: 10}, {rate: '1.95', years: null}],
    product: '変動金利', lender: 'みずほ銀行:variable'})),
  incomes: [6000000, 3500000], borrowers: ['夫', '妻'], prepayments: [], note: 'ペアローン「計画１」\u3000😀',
};

async function freshPage(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1280, height: 800});
  if (url) await page.goto(url, {waitUntil: 'load'});
  return {context, page};
}

const modules = (page, name, body, ...args) =>
  page.evaluate(async (name, body, ...args) => (new Function('m', 'args', `return (async () => { ${body} })();`))(
    await import(`./${name}`), args), name, body, ...args);

const readCount = (page) => page.$eval('body', (b) => Number(b.dataset.read || 0));
async function setHash(page, hash) {
  const before = await readCount(page);
  await page.evaluate((h) => { location.hash = h; }, hash);
  await page.waitForFunction((n) => Number(document.body.dataset.read || 0) > n, {timeout: 10000}, before);
}

const b64url = (bytes) => Buffer.from(bytes).toString('base64url');

async function shareLinks(browser, base, requests) {
  const {context, page} = await freshPage(browser, base + 'shell.html');
  const link = await modules(page, 'share.js', 'return m.encodePlan(args[0]);', plan);
  web.check(/^#v1\.[A-Za-z0-9_-]+$/.test(link) && link.length < JSON.stringify(plan).length,
    `a share link is #v1. and base64url, shorter than the plan's JSON (${link.length} < ${JSON.stringify(plan).length})`);
  await context.close();

  // Opened in another browser context (another person), the link's plan replaces the page's.
  const opened = await freshPage(browser, base + 'shell.html' + link);
  await opened.page.waitForFunction(() => Number(document.body.dataset.read || 0) >= 1, {timeout: 10000});
  const got = await opened.page.evaluate(() => window.plan);
  web.check(util.isDeepStrictEqual(got, plan), 'the link restores the plan exactly' + (util.isDeepStrictEqual(got, plan) ? ''
    : `\n${JSON.stringify(got)}\n-- sent --\n${JSON.stringify(plan)}`));
  const payload = link.slice(4, 40);
  web.check(!requests.some((r) => r.includes(payload)), 'the link\'s plan is never sent to the server');

  // Broken links, each on the page holding that plan: named, and the plan stays.
  const {page: p} = opened;
  const good = zlib.deflateRawSync(Buffer.from(JSON.stringify(plan)));
  const errors = await modules(p, 'share.js', 'return m.shareErrors;');
  const cases = [
    ['an anchor in the page', '#result', null],
    ['a link cut short', '#v1.' + b64url(good.subarray(0, good.length >> 1)), 'share-broken'],
    ['a link of a newer page', '#v2.' + b64url(good), 'share-version'],
    ['characters no base64url has', '#v1.abc$def', 'share-broken'],
    ['an empty link', '#v1.', 'share-broken'],
    ['bytes that are no deflate data', '#v1.' + b64url(Buffer.from([0xff, 0xff, 0xff, 0xff, 0x00, 0x01])), 'share-broken'],
    ['deflate data of no JSON', '#v1.' + b64url(zlib.deflateRawSync(Buffer.from('{"format": "loan-plan",'))), 'share-broken'],
    ['JSON that is no plan', '#v1.' + b64url(zlib.deflateRawSync(Buffer.from('[1,2,3]'))), 'share-not-plan'],
    ['another format', '#v1.' + b64url(zlib.deflateRawSync(Buffer.from('{"format":"loan-result","version":1}'))), 'share-not-plan'],
    ['a plan inflating past 1 MiB', '#v1.' + b64url(zlib.deflateRawSync(Buffer.from(`{"format":"loan-plan","x":"${' '.repeat(2 << 20)}"}`))),
      'share-size'],
  ];
  for (const [what, hash, code] of cases) {
    await setHash(p, hash);
    const message = await p.$eval('#message', (m) => m.textContent);
    const kept = await p.evaluate(() => window.plan);
    const expected = code ? errors[code].ja : '';
    web.check(message === expected && util.isDeepStrictEqual(kept, plan),
      `${what}: ${code ? `"${expected}"` : 'nothing said'}, the plan unchanged (${JSON.stringify(message)})`);
  }
  const note = await modules(p, 'share.js', 'return m.shareNote;');
  web.check(/金額/.test(note.ja) && /amounts/.test(note.en), 'the line beside the link says it carries the amounts');
  await opened.context.close();
}

// The planner page (index.html) after one load reloads with no network; a new build's worker
// takes a new cache and removes the old.
async function offline(browser, base) {
  const {context, page} = await freshPage(browser, base);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
  const files = await page.evaluate(async () => (await caches.open((await caches.keys())[0])).keys().then((k) => k.map((r) => r.url)));
  const listed = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  for (const name of ['index.html', 'share.js', 'store.js', 'offline.js', 'print.css', 'manifest.webmanifest', 'icon-256.png',
    'planner/engine.js', 'planner.js', 'planner.wasm']) {
    web.check(files.includes(base + name), `the service worker keeps ${name}`);
  }
  await page.setOfflineMode(true);
  const failed = [];
  page.on('requestfailed', (r) => failed.push(r.url()));
  const response = await page.reload({waitUntil: 'load'});
  const title = await page.title();
  const imported = await page.evaluate(() => import('./share.js').then((m) => typeof m.encodePlan));
  web.check(response.ok() && response.fromServiceWorker() && title === '住宅ローン返済プランナー' && imported === 'function',
    `with no network the page reloads from its worker, its modules with it (${response.status()}, ${title})`);
  web.check(failed.length === 0, `with no network nothing the page asks for fails (${failed.join(', ')})`);
  const fetched = await page.evaluate(async (names) => {
    const out = [];
    for (const n of names) out.push(`${n} ${(await fetch(n)).status}`);
    return out;
  }, files.map((u) => u.slice(base.length) || './'));
  web.check(fetched.every((f) => f.endsWith(' 200')), `every kept file answers with no network (${fetched.join(', ')})`);
  await page.setOfflineMode(false);


  // The next build: another cache name; once its worker is active, only its cache is left.
  const old = /const kCache = '([^']+)'/.exec(listed)[1];
  fs.writeFileSync(path.join(site, 'sw.js'), listed.replace(old, old + '-next'));
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  await page.waitForFunction((name) => caches.keys().then((k) => k.length === 1 && k[0] === name), {timeout: 20000}, old + '-next')
    .catch(() => {});
  const keys = await page.evaluate(() => caches.keys());
  web.check(util.isDeepStrictEqual(keys, [old + '-next']), `a new build's worker removes the old cache (${keys.join(', ')})`);
  fs.writeFileSync(path.join(site, 'sw.js'), listed);
  await context.close();
}

// The manifest makes the page installable (in a profile's own context: none is in incognito).
async function installable(browser, base) {
  const page = await browser.newPage();
  await page.goto(base, {waitUntil: 'load'});
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
  const cdp = await page.createCDPSession();
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  web.check(installabilityErrors.length === 0, `the page is installable (${JSON.stringify(installabilityErrors)})`);
  await page.close();
}

// Opened as a file (no server, no service worker): the page's modules and files come from
// planner-file.js; the page says it is not kept for offline use.
async function asFile(browser, base) {
  const {context, page} = await freshPage(browser, 'file://' + path.join(site, 'index.html'));
  await page.waitForFunction(() => document.getElementById('offline').textContent !== '', {timeout: 10000}).catch(() => {});
  const said = await page.$eval('#offline', (s) => s.textContent);
  const messages = await page.evaluate(() => import('./offline.js').then((m) => m.offlineMessages.file));
  web.check(said.includes(messages.ja) || said.includes(messages.en),
    `opened as a file the planner page runs its modules and says it is not kept (${JSON.stringify(said)})`);
  // The engine (planner.js, planner.wasm) answers from the file as from the server.
  const request = {version: 1, plan: {format: 'loan-plan', version: 1, loans: [{category: 4, amount: 3000, term: 35,
    stages: [{years: 35, rate: 1.5}]}]}, run: {summary: true}};
  const ask = (p) => p.evaluate((r) => import('./planner/engine.js').then((m) => m.loadEngine()).then((e) => e.runText(r),
    (e) => `failed: ${e}`), request);
  const fromFile = await ask(page);
  const served = await freshPage(browser, base);
  const fromServer = await ask(served.page);
  await served.context.close();
  web.check(fromFile === fromServer && JSON.parse(fromFile).status === 0 && /"summary"/.test(fromFile),
    `opened as a file the page runs the engine as from the server (${JSON.stringify(fromFile.slice(0, 80))})`);
  await context.close();

  // A module by src and one by an inline import, a module beside them, a wasm file fetched.
  const dir = path.join(work, 'file');
  fs.mkdirSync(dir);
  for (const name of ['file.js', 'share.js']) fs.copyFileSync(path.join(site, name), path.join(dir, name));
  for (const name of ['file.html', 'probe.js', 'probe-worker.js']) fs.copyFileSync(path.join(__dirname, 'fixtures', name), path.join(dir, name));
  // (module (func (export "add") (param i32 i32) (result i32) local.get 0 local.get 1 i32.add))
  fs.writeFileSync(path.join(dir, 'probe.wasm'), Buffer.from('0061736d0100000001070160027f7f017f030201000707010361646400000a09010700200020016a0b', 'hex'));
  const r = spawnSync(process.execPath, [path.join(source, 'scripts', 'web-file-bundle'), dir, path.join(dir, 'planner-file.js'),
    'share.js', 'probe.js', 'probe-worker.js', 'probe.wasm'], {encoding: 'utf8'});
  const probe = await freshPage(browser, 'file://' + path.join(dir, 'file.html'));
  await probe.page.waitForFunction(() => !document.getElementById('worker').textContent.startsWith('not'), {timeout: 10000}).catch(() => {});
  const got = await probe.page.evaluate(() => ['probe', 'inline', 'worker'].map((id) => document.getElementById(id).textContent));
  web.check(r.status === 0 && got[0] === 'function probe.js 5' && /amounts/.test(got[1]),
    `opened as a file, modules by src and by import load, know their address and fetch their wasm (${got.join(' | ')}${r.stderr})`);
  web.check(got[2] === 'string function 7', `opened as a file, a module worker loads its modules, an import() and its wasm (${got[2]})`);
  await probe.context.close();
}

async function keptPlans(browser, base) {
  const context = await browser.createBrowserContext();
  const [a, b] = [await context.newPage(), await context.newPage()];
  for (const p of [a, b]) {
    await p.goto(base + 'shell.html', {waitUntil: 'load'});
    await p.evaluate(async () => {
      window.store = await (await import('./store.js')).openStore();
      window.changes = 0;
      window.store.onChange(() => { ++window.changes; });
    });
  }
  const run = (p, body, ...args) => p.evaluate((body, ...args) => (new Function('store', 'args', `return (async () => { ${body} })();`))(
    window.store, args), body, ...args);
  // Two tabs saving at once, ten plans each: all twenty kept.
  const saves = [];
  for (let i = 0; i < 10; ++i) {
    saves.push(run(a, 'return store.save(args[0], args[1]);', `A${i}`, {...plan, note: `A${i}`}));
    saves.push(run(b, 'return store.save(args[0], args[1]);', `B${i}`, {...plan, note: `B${i}`}));
  }
  const saved = await Promise.all(saves);
  const names = (await run(b, 'return store.list();')).map((e) => e.name);
  web.check(saved.every((s) => s.ok) && names.length === 20 && names.includes('A9') && names.includes('B9'),
    `two tabs saving at once keep every plan (${names.join(' ')})`);
  const loaded = await run(a, 'return store.load("B3");');
  web.check(util.isDeepStrictEqual(loaded, {...plan, note: 'B3'}), 'a plan saved by one tab loads in the other as saved');
  const cases = [
    ['a name kept already', 'return store.save("A1", args[0]);', {error: 'store-exists'}],
    ['an empty name', 'return store.save("  ", args[0]);', {error: 'store-name'}],
    ['a rename onto a kept name', 'return store.rename("A1", "A2");', {error: 'store-exists'}],
    ['a rename of no plan', 'return store.rename("Z", "Y");', {error: 'store-missing'}],
    ['a replacing save', 'return store.save("A1", args[0], {replace: true});', {ok: true}],
    ['a rename', 'return store.rename("A2", "計画２");', {ok: true}],
    ['a delete', 'return store.remove("A3");', {ok: true}],
  ];
  for (const [what, body, expected] of cases) {
    const got = await run(b, body, {...plan, note: 'replaced'});
    web.check(util.isDeepStrictEqual(got, expected), `${what}: ${JSON.stringify(expected)} (${JSON.stringify(got)})`);
  }
  await a.waitForFunction(() => window.changes >= 3, {timeout: 5000}).catch(() => {});
  const seen = await run(a, 'return [await store.list(), await store.load("A1"), window.changes];');
  const seenNames = seen[0].map((e) => e.name);
  web.check(seenNames.length === 19 && seenNames.includes('計画２') && !seenNames.includes('A2') && !seenNames.includes('A3') &&
    seen[1].note === 'replaced', `the other tab sees the replace, the rename and the delete (${seenNames.join(' ')})`);
  web.check(seen[2] >= 3, `the other tab is told of each change (${seen[2]} changes)`);
  // A third page, opened after both closed: the plans are still there.
  await a.close();
  await b.close();
  const c = await context.newPage();
  await c.goto(base + 'shell.html', {waitUntil: 'load'});
  const again = await c.evaluate(async () => (await (await import('./store.js')).openStore()).list());
  web.check(again.length === 19, `the plans outlive the pages (${again.length} kept)`);
  await context.close();
}

async function planFiles(browser, base) {
  const {context, page} = await freshPage(browser, base + 'shell.html');
  const errors = await modules(page, 'store.js', 'return m.storeErrors;');
  const cases = [
    ['a JSON error', Buffer.from('{"format": "loan-plan",\n  "version": 1,,\n}'), {error: 'file-json', line: 2, column: 16}],
    ['a file cut short', Buffer.from('{"format": "loan-plan", "loans": ['), {error: 'file-json', line: 1, column: 35}],
    ['a file over 1 MiB', Buffer.alloc((1 << 20) + 1, 32), {error: 'file-size'}],
    ['bytes that are no UTF-8', Buffer.from([0x7b, 0x22, 0x83, 0x65, 0x22, 0x7d]), {error: 'file-encoding'}],
    ['JSON that is no plan', Buffer.from('[{"format": "loan-plan"}]'), {error: 'file-not-plan'}],
    ['a plan', Buffer.from(JSON.stringify(plan, null, 1)), {plan}],
  ];
  const input = await page.$('#upload');
  for (const [what, bytes, expected] of cases) {
    const file = path.join(work, 'upload.json');
    fs.writeFileSync(file, bytes);
    await input.uploadFile(file);
    const got = await page.evaluate(async () => {
      const m = await import('./store.js');
      const r = await m.readPlanFile(document.getElementById('upload').files[0]);
      return {r, ja: r.error ? m.uploadMessage(r, 'ja') : '', en: r.error ? m.uploadMessage(r, 'en') : ''};
    });
    const message = expected.error === 'file-json'
      ? `line ${expected.line}, column ${expected.column}` : expected.error ? errors[expected.error].en : '';
    web.check(util.isDeepStrictEqual(got.r, expected) && got.en.includes(message) && (!expected.error || got.ja !== got.en),
      `an uploaded file, ${what}: ${JSON.stringify(expected.error || 'read')} (${JSON.stringify(got.r).slice(0, 80)}; ${got.en})`);
  }
  // A downloaded plan file reads back as the plan.
  const back = await modules(page, 'store.js',
    'const f = new File([m.planBlob(args[0])], m.planFileName("計画/1")); return [f.name, await m.readPlanFile(f)];', plan);
  web.check(back[0] === '計画_1.json' && util.isDeepStrictEqual(back[1], {plan}), `a downloaded plan file reads back (${back[0]})`);
  await context.close();
}

// The report printed (page.pdf, as chromium prints): the figures, the whole yearly table of a
// closed <details>, the disclaimer; none of the controls.
async function report(browser, base) {
  const {context, page} = await freshPage(browser, base + 'shell.html');
  await page.waitForFunction(() => Number(document.body.dataset.read || 0) >= 1);
  const pdf = path.join(work, 'report.pdf');
  fs.writeFileSync(pdf, await page.pdf({format: 'A4'}));
  const r = spawnSync('pdftotext', ['-layout', pdf, '-'], {encoding: 'utf8'});
  const text = r.stdout.replace(/\s+/g, ' ');
  const disclaimer = (await modules(page, 'print.js', 'return m.reportDisclaimer;')).en;
  web.check(r.status === 0 && text.includes('101,565'), `the printed report holds the instalment (pdftotext: ${r.status})`);
  web.check(text.includes('35 1,218,780'), 'the report holds the yearly table of a closed <details>, to its last year');
  web.check(text.includes(disclaimer.slice(0, 40)), 'the report ends with the disclaimer');
  const screen = await page.$eval('#disclaimer', (d) => getComputedStyle(d).display);
  web.check(screen === 'none', `on the screen the disclaimer is not shown (${screen})`);
  const controls = await page.$eval('#share', (b) => b.textContent);
  web.check(text.includes('住宅ローン返済プランナー') && !text.includes(controls),
    'the report has its heading and none of the controls');
  await context.close();
}

// The planner page's own report: printed, it holds the monthly instalment the page shows.
async function plannerReport(browser, base) {
  web.check(fs.existsSync(path.join(site, 'app.js')), 'the planner page (app.js) is built');
  const {context, page} = await freshPage(browser, base);
  const shown = await page.waitForFunction(() => document.querySelector('[data-figure="first_monthly"]')?.textContent || '',
    {timeout: 20000}).then((h) => h.jsonValue(), () => '');
  const pdf = path.join(work, 'planner.pdf');
  fs.writeFileSync(pdf, await page.pdf({format: 'A4'}));
  const r = spawnSync('pdftotext', ['-layout', pdf, '-'], {encoding: 'utf8'});
  const figure = shown.replace(/[^0-9,]/g, '');
  web.check(r.status === 0 && /\d/.test(figure) && r.stdout.includes(figure),
    `the planner page's printed report holds its monthly instalment (${JSON.stringify(shown)})`);
  await context.close();
}

// .LON files through the engine: once the page's engine (planner.wasm) converts them, a plan file
// becomes a plan and back into the same bytes.
async function lonFiles(browser, base) {
  const lon = fs.readFileSync(path.join(source, 'tests', 'cli', 'corpus', 'plans', 'TWO.LON'));
  const {context, page} = await freshPage(browser, base + 'shell.html');
  const got = await page.evaluate(async (bytes) => {
    const engine = await (await import('./planner/engine.js')).loadEngine();
    const store = await import('./store.js');
    const imported = await store.importLon(engine, Uint8Array.from(bytes));
    const exported = imported.plan ? await store.exportLon(engine, imported.plan) : imported;
    // What the engine refuses: a file that is no .LON, a plan with a setting a .LON cannot hold.
    const badFile = await store.importLon(engine, new TextEncoder().encode('not a plan\r\n'));
    const badPlan = imported.plan ? await store.exportLon(engine, {...imported.plan, start: '2027.04'}) : imported;
    return {imported, exported: exported.bytes ? Array.from(exported.bytes) : exported, badFile, badPlan};
  }, Array.from(lon));
  await context.close();
  web.check(got.imported.error !== 'lon-unsupported', 'the engine gives back what run.convert writes (result.converted)');
  web.check(got.imported.plan?.format === 'loan-plan', `a .LON file imports as a plan (${JSON.stringify(got.imported).slice(0, 120)})`);
  web.check(Array.isArray(got.exported) && Buffer.from(got.exported).equals(lon), 'the plan exports as the same .LON bytes');
  web.check(got.badFile.error === 'lon-refused' && got.badFile.message !== '',
    `a file that is no .LON is refused with the engine's words (${JSON.stringify(got.badFile)})`);
  web.check(got.badPlan.error === 'lon-refused' && /start/.test(got.badPlan.message),
    `a plan with a start month does not export as a .LON, the setting named (${JSON.stringify(got.badPlan)})`);
}

(async () => {
  fs.mkdirSync(site);
  for (const name of fs.readFileSync(path.join(webDir, 'pages.txt'), 'utf8').split('\n').filter(Boolean)) {
    fs.mkdirSync(path.dirname(path.join(site, name)), {recursive: true});
    fs.copyFileSync(path.join(webDir, name), path.join(site, name));
  }
  fs.copyFileSync(path.join(__dirname, 'fixtures', 'shell.html'), path.join(site, 'shell.html'));
  const server = await web.serve(site);
  const requests = [];
  server.on('request', (req) => requests.push(req.url));
  const browser = await web.launch(puppeteer);
  const base = `http://127.0.0.1:${server.address().port}/`;
  try {
    await shareLinks(browser, base, requests);
    await offline(browser, base);
    await installable(browser, base);
    await asFile(browser, base);
    await keptPlans(browser, base);
    await planFiles(browser, base);
    await report(browser, base);
    await plannerReport(browser, base);
    await lonFiles(browser, base);
  } finally {
    await web.close(browser);
    server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
  web.finish();
})().catch((e) => { console.log(`FAIL: ${e.stack}`); process.exit(1); });
