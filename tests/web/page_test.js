#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// What the page says in chromium: its reader holds the screen's text as the native program reads
// its own screen back; a page that cannot load the program (no loan.wasm, opened as a file) says
// so; an uploaded rate table is named with when the program reads it, and R: 再開始 reads it;
// nothing the page asks for is missing (its icon).
// Usage: page_test.js LOAN WEB_DIR SOURCE_DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const web = require('./browser');

const [loan, webDir, source] = process.argv.slice(2);
const puppeteer = web.requireSetup(webDir);
const loanTyped = '11410{Enter}10{Enter}5{Enter}1A5.5{Enter}';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'loan-page-'));

async function freshPage(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1280, height: 800});
  return {context, page};
}

const readerText = (page) => page.$eval('#screen-text', (r) => Array.from(r.children, (line) => line.textContent).join('\n'));

async function reader(browser, url) {
  const scripts = [
    ['the main menu', '', []],
    ['a loan typed into the lender table', loanTyped, []],
    ['the yearly listing', loanTyped + '.2', []],
    ['the rate table', '4', []],
    ['the file chooser', '1L', []],
    ['the extended mode\'s main menu', '', ['-x']],
  ];
  for (const [what, script, args] of scripts) {
    const dir = web.nativeFolder(source);
    web.nativeShot(loan, dir, script, {}, args);
    const expected = web.nativeText(dir).replace(/\n$/, '').split('\n').map((line) => line.trimEnd()).join('\n');
    fs.rmSync(dir, {recursive: true, force: true});
    const {context, page} = await freshPage(browser, url);
    await web.open(page, args.length ? url + '?x' : url);
    await web.type(page, script);
    const got = await readerText(page);
    web.check(got === expected, `the reader holds the screen's text: ${what}` + (got === expected ? '' : `\n${got}\n-- native --\n${expected}`));
    if (what === 'the main menu') {
      web.check(await page.$eval('#screen-text', (r) => r.getAttribute('aria-live') === 'polite'), 'the reader is a live region');
    }
    await context.close();
  }
}

// A page that cannot load the program says so.
async function failures(browser, url) {
  const broken = path.join(work, 'no-wasm');
  fs.cpSync(webDir, broken, {recursive: true});
  fs.rmSync(path.join(broken, 'loan.wasm'));
  const server = await web.serve(broken);
  {
    const {context, page} = await freshPage(browser, url);
    await page.goto(`http://127.0.0.1:${server.address().port}/classic.html`, {waitUntil: 'load'});
    await page.waitForFunction(() => !document.getElementById('state').textContent.startsWith('読込み中'), {timeout: 20000});
    const state = await page.$eval('#state', (s) => s.textContent);
    web.check(state.includes('The program could not be loaded'), `without loan.wasm the page says so (${JSON.stringify(state)})`);
    await context.close();
  }
  server.close();
  {
    const {context, page} = await freshPage(browser, url);
    await page.goto('file://' + path.resolve(webDir, 'classic.html'), {waitUntil: 'load'});
    const state = await page.$eval('#state', (s) => s.textContent);
    web.check(state.includes('open it from a web server'), `opened as a file the page says so (${JSON.stringify(state)})`);
    await context.close();
  }
}

// An uploaded rate table: the page says when the program reads it; after R: 再開始 the rate
// table screen shows it as the native program shows that table.
async function rateTable(browser, url) {
  const table = fs.readFileSync(path.join(source, 'data', 'ｷﾝﾘﾋｮｳ'), 'latin1').replace(' 4.10 5', ' 3.95 5');
  const dir = web.nativeFolder(source);
  fs.writeFileSync(path.join(dir, 'ｷﾝﾘﾋｮｳ'), table, 'latin1');
  const expected = web.nativeShot(loan, dir, '4');
  fs.rmSync(dir, {recursive: true, force: true});
  const {context, page} = await freshPage(browser, url);
  page.on('dialog', (d) => d.accept());  // it replaces the first visit's table
  await web.open(page, url);
  const file = path.join(work, 'ｷﾝﾘﾋｮｳ');
  fs.writeFileSync(file, table, 'latin1');
  const taken = await page.$eval('#upload', (i) => Number(i.dataset.taken || 0));
  await (await page.$('#upload')).uploadFile(file);
  await page.waitForFunction((n) => Number(document.getElementById('upload').dataset.taken || 0) > n, {timeout: 20000}, taken);
  await web.settle(page);
  const said = await page.$eval('#said', (s) => s.textContent);
  web.check(said.includes('R: 再開始'), `the page says when the uploaded rate table is read (${JSON.stringify(said)})`);
  await web.type(page, 'R4');
  const diff = web.compare(await web.canvasRgb(page), expected);
  web.check(diff.count === 0, `after R: 再開始 the rate table screen shows the uploaded table (${diff.count} pixels differ)`);
  await context.close();
}

// Everything the page asks for at its start is there (no 404: the icon is the program's).
async function nothingMissing(browser, url) {
  const {context, page} = await freshPage(browser, url);
  const missing = [];
  page.on('response', (r) => {
    if (r.status() >= 400) missing.push(`${r.status()} ${r.url()}`);
  });
  page.on('requestfailed', (r) => missing.push(`failed ${r.url()}`));
  await web.open(page, url);
  const icon = await page.$eval('link[rel="icon"]', (l) => l.href);
  const got = await page.evaluate((href) => fetch(href).then((r) => r.status), icon);
  web.check(missing.length === 0 && got === 200, `no request of the page fails, its icon included (${missing.join(', ')})`);
  await context.close();
}

(async () => {
  const server = await web.serve(webDir);
  const browser = await web.launch(puppeteer);
  const url = `http://127.0.0.1:${server.address().port}/classic.html`;
  try {
    await reader(browser, url);
    await failures(browser, url);
    await rateTable(browser, url);
    await nothingMissing(browser, url);
  } finally {
    await web.close(browser);
    server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
  web.finish();
})().catch((e) => { console.log(`FAIL: ${e.stack}`); process.exit(1); });
