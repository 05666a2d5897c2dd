#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// The page's folder and prints in chromium: a saved plan survives a reload and loads as the
// native program loads it; an upload downloads back byte for byte; bad uploads get the
// program's message and change nothing; P and H give PDFs whose pages rasterise as
// loan-print's pages of the native program's printer stream.
// Usage: files_test.js LOAN WEB_DIR SOURCE_DIR LOAN_PRINT
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const web = require('./browser');

const [loan, webDir, source, loanPrint] = process.argv.slice(2);
const puppeteer = web.requireSetup(webDir);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'loan-page-files-'));
const loanTyped = '11410{Enter}10{Enter}5{Enter}1A5.5{Enter}';

// A fresh context (its own storage) with its downloads going to a folder of its own.
async function freshPage(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1280, height: 800});
  const downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads, browserContextId: context.id});
  await web.open(page, url);
  return {context, page, downloads};
}

// Waits for a finished download of that name.
async function downloaded(dir, name) {
  const file = path.join(dir, name);
  for (let i = 0; i < 200; ++i) {
    if (fs.existsSync(file) && !fs.existsSync(file + '.crdownload')) return fs.readFileSync(file);
    await new Promise((r) => setTimeout(r, 50));
  }
  return null;
}

// The pages of a PDF as pdftoppm draws them in grey at 100 dpi.
function raster(pdf, name) {
  const file = path.join(work, name + '.pdf');
  fs.writeFileSync(file, pdf);
  const r = spawnSync('pdftoppm', ['-r', '100', '-gray', file, path.join(work, name)]);
  if (r.status !== 0) throw new Error(`pdftoppm ${file}: ${r.stderr}`);
  return fs.readdirSync(work).filter((f) => f.startsWith(name + '-') && f.endsWith('.pgm')).sort()
    .map((f) => fs.readFileSync(path.join(work, f)));
}

async function saveReloadLoad(browser, url) {
  const dir = web.nativeFolder(source);
  web.nativeShot(loan, dir, loanTyped + 'SMINE{Enter}');
  const expected = web.nativeShot(loan, dir, '1LKMINE{Enter}');
  const {context, page} = await freshPage(browser, url);
  await web.type(page, loanTyped + 'SMINE{Enter}');
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => Module.loanFrames >= 1, {timeout: 20000});
  await web.settle(page);
  const files = await web.folderFiles(page);
  web.check(files['MINE.LON'] && files['MINE.LON'].equals(fs.readFileSync(path.join(dir, 'MINE.LON'))),
    'a saved plan is in the folder after a reload, with the native program\'s bytes');
  web.check(files['ｷﾝﾘﾋｮｳ'] && files['ｷﾝﾘﾋｮｳ'].equals(fs.readFileSync(path.join(source, 'data', 'ｷﾝﾘﾋｮｳ'))),
    'the first visit\'s folder holds the default rate table');
  const listed = await page.$$eval('#files a', (links) => links.map((a) => a.download));
  web.check(listed.includes('MINE.LON'), `the page lists the saved plan (${listed.join(', ')})`);
  await web.type(page, '1LKMINE{Enter}');
  const diff = web.compare(await web.canvasRgb(page), expected);
  web.check(diff.count === 0, `loaded after the reload, the lender table is the native one (${diff.count} pixels differ)`);
  await context.close();
  fs.rmSync(dir, {recursive: true, force: true});
}

async function uploads(browser, url) {
  const {context, page, downloads} = await freshPage(browser, url);
  const input = await page.$('#upload');
  const upload = async (name, bytes) => {
    const file = path.join(fs.mkdtempSync(path.join(work, 'up-')), name);
    fs.writeFileSync(file, bytes);
    await input.uploadFile(file);
    await page.waitForFunction(() => !Module.loanStoring, {polling: 5});
    await new Promise((r) => setTimeout(r, 100));
    await web.settle(page);
    return page.$eval('#refusal', (p) => p.textContent);
  };
  // A plan of the native program, up and down again.
  const dir = web.nativeFolder(source);
  web.nativeShot(loan, dir, loanTyped + 'SMINE{Enter}');
  const plan = fs.readFileSync(path.join(dir, 'MINE.LON'));
  const said = await upload('UP.LON', plan);
  web.check(said === '', `a plan uploads without a word (${JSON.stringify(said)})`);
  await page.click('#files a[download="UP.LON"]');
  const back = await downloaded(downloads, 'UP.LON');
  web.check(back !== null && back.equals(plan), 'the uploaded plan downloads back byte for byte');
  // The program reads it as its own.
  // (A folder with the same plan files: the chooser lists them.)
  const same = web.nativeFolder(source);
  fs.writeFileSync(path.join(same, 'UP.LON'), plan);
  const expected = web.nativeShot(loan, same, '1LKUP{Enter}');
  fs.rmSync(same, {recursive: true, force: true});
  await web.type(page, '1LKUP{Enter}');
  const diff = web.compare(await web.canvasRgb(page), expected);
  web.check(diff.count === 0, `the uploaded plan loads as the native program loads it (${diff.count} pixels differ)`);
  await web.type(page, '.');

  const bad = [
    // A slot flag of 7: the program refuses the file when it loads it.
    ['a plan whose values the program refuses', 'BAD.LON', Buffer.concat([Buffer.from('7'), plan.subarray(1)]), 'File format err'],
    ['a plan file too large', 'BIG.LON', Buffer.alloc((1 << 20) + 1, 0x30), 'File open err'],
    ['a name that is no plan\'s', 'notes.txt', plan, 'File open err'],
    ['a hidden name', '.X.LON', plan, 'File open err'],
    ['a rate table the program cannot read', 'ｷﾝﾘﾋｮｳ', Buffer.from('1.0\r\n'), 'File format err'],
  ];
  for (const [what, name, bytes, message] of bad) {
    const before = await web.folderFiles(page);
    const said = await upload(name, bytes);
    const after = await web.folderFiles(page);
    const same = Object.keys(before).length === Object.keys(after).length &&
      Object.entries(before).every(([n, b]) => after[n] && after[n].equals(b));
    web.check(said === `${name}: ${message}`, `${what}: the page says ${JSON.stringify(said)}`);
    web.check(same, `${what}: the folder is unchanged (${Object.keys(after).join(', ')})`);
  }
  await context.close();
  fs.rmSync(dir, {recursive: true, force: true});
}

async function prints(browser, url) {
  for (const [what, script] of [['P: the listing printed', loanTyped + '.2P'], ['H: the hard copy of the lender table', loanTyped + 'Hy']]) {
    const dir = web.nativeFolder(source);
    web.nativeShot(loan, dir, script, {LOAN_PRINTER: path.join(dir, 'stream.prn')});
    const native = path.join(dir, 'native.pdf');
    const r = spawnSync(path.resolve(loanPrint), [path.join(dir, 'stream.prn'), native]);
    if (r.status !== 0) throw new Error(`loan-print: ${r.stderr}`);
    const {context, page, downloads} = await freshPage(browser, url);
    await web.type(page, script);
    const got = await downloaded(downloads, 'LOAN-1.pdf');
    web.check(got !== null && got.subarray(0, 5).toString() === '%PDF-', `${what}: the page downloads LOAN-1.pdf`);
    if (got) {
      const a = raster(got, `web-${script.length}`);
      const b = raster(fs.readFileSync(native), `native-${script.length}`);
      web.check(a.length === b.length && a.length > 0 && a.every((p, i) => p.equals(b[i])),
        `${what}: ${a.length} page(s) rasterise as loan-print's ${b.length}`);
    }
    await context.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

(async () => {
  const server = await web.serve(webDir);
  const browser = await web.launch(puppeteer);
  const url = `http://127.0.0.1:${server.address().port}/`;
  try {
    await saveReloadLoad(browser, url);
    await uploads(browser, url);
    await prints(browser, url);
  } finally {
    await web.close(browser);
    server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
  web.finish();
})().catch((e) => { console.log(`FAIL: ${e.stack}`); process.exit(1); });
