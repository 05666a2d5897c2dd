#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// The page's folder and prints in chromium: a saved plan survives a reload and loads as the
// native program loads it; an upload downloads back byte for byte; bad uploads get the
// program's message and change nothing (a 2 GiB one is not read), a name in the folder is
// replaced only when the answer is yes; two pages keep each other's plans; leaving with a plan
// not saved asks; nothing is written outside the folder; P and H give PDFs whose pages
// rasterise as loan-print's pages of the native program's printer stream.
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

// Uploads files through the page's input, [name, bytes] each (bytes a number: a sparse file of that
// size), and waits until the page has taken them in: what it said, refused and stored.
async function upload(page, files) {
  const dir = fs.mkdtempSync(path.join(work, 'up-'));
  const paths = files.map(([name, bytes]) => {
    const file = path.join(dir, name);
    if (typeof bytes === 'number') {
      fs.closeSync(fs.openSync(file, 'w'));
      fs.truncateSync(file, bytes);  // no block of it is written
    } else {
      fs.writeFileSync(file, bytes);
    }
    return file;
  });
  const taken = await page.$eval('#upload', (i) => Number(i.dataset.taken || 0));
  await (await page.$('#upload')).uploadFile(...paths);
  await page.waitForFunction((n) => Number(document.getElementById('upload').dataset.taken || 0) > n, {timeout: 60000}, taken);
  await web.settle(page);
  fs.rmSync(dir, {recursive: true, force: true});
  return page.evaluate(() => ({refused: document.getElementById('refusal').textContent, said: document.getElementById('said').textContent}));
}

function sameFolder(before, after) {
  return Object.keys(before).length === Object.keys(after).length &&
    Object.entries(before).every(([n, b]) => after[n] && after[n].equals(b));
}

async function uploads(browser, url) {
  const {context, page, downloads} = await freshPage(browser, url);
  const dialogs = [];
  let answer = true;
  page.on('dialog', (d) => {
    dialogs.push(d.message());
    return answer ? d.accept() : d.dismiss();
  });
  // A plan of the native program, up and down again.
  const dir = web.nativeFolder(source);
  web.nativeShot(loan, dir, loanTyped + 'SMINE{Enter}');
  const plan = fs.readFileSync(path.join(dir, 'MINE.LON'));
  const said = (await upload(page, [['UP.LON', plan]])).refused;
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

  const binary = Buffer.from(Array.from({length: 600}, (_, i) => (i * 151 + 7) & 255));
  const bad = [
    // A slot flag of 7: the program refuses the file when it loads it.
    ['a plan whose values the program refuses', 'BAD.LON', Buffer.concat([Buffer.from('7'), plan.subarray(1)]), 'File format err'],
    ['a plan file too large', 'BIG.LON', Buffer.alloc((1 << 20) + 1, 0x30), 'File open err'],
    ['an empty plan file', 'EMPTY.LON', Buffer.alloc(0), 'File format err'],
    ['a binary file named as a plan', 'BIN.LON', binary, 'File format err'],
    ['a name that is no plan\'s', 'notes.txt', plan, 'File open err'],
    ['a hidden name', '.X.LON', plan, 'File open err'],
    ['a rate table the program cannot read', 'ｷﾝﾘﾋｮｳ', Buffer.from('1.0\r\n'), 'File format err'],
  ];
  for (const [what, name, bytes, message] of bad) {
    const before = await web.folderFiles(page);
    const {refused} = await upload(page, [[name, bytes]]);
    const after = await web.folderFiles(page);
    web.check(refused === `${name}: ${message}`, `${what}: the page says ${JSON.stringify(refused)}`);
    web.check(sameFolder(before, after), `${what}: the folder is unchanged (${Object.keys(after).join(', ')})`);
  }

  // A plan's ".lon" in lower case is the program's ".LON".
  await upload(page, [['low.lon', plan]]);
  let files = await web.folderFiles(page);
  web.check(files['low.LON'] && files['low.LON'].equals(plan) && !files['low.lon'], `low.lon is stored as low.LON (${Object.keys(files).join(', ')})`);

  // An upload of a name the folder holds asks first: not replaced when the answer is no, replaced when yes.
  const other = Buffer.from(plan.toString('latin1').replace('5.500000', '5.400000'), 'latin1');
  dialogs.length = 0;
  answer = false;
  const kept = await upload(page, [['UP.LON', other]]);
  files = await web.folderFiles(page);
  web.check(dialogs.length === 1 && dialogs[0].includes('UP.LON'), `an upload of UP.LON asks before it replaces the file (${JSON.stringify(dialogs)})`);
  web.check(files['UP.LON'].equals(plan) && kept.said.includes('UP.LON'), `answered no, UP.LON is kept and the page says so (${JSON.stringify(kept.said)})`);
  answer = true;
  await upload(page, [['UP.LON', other]]);
  files = await web.folderFiles(page);
  web.check(files['UP.LON'].equals(other), 'answered yes, UP.LON is replaced');

  // A 2 GiB file (sparse) among good ones: refused from its size with the program's message, no
  // byte of it read; the others are taken.
  await page.evaluate(() => {
    window.bigReads = 0;
    const watch = (proto, name) => {
      const original = proto[name];
      proto[name] = function (...args) {
        const blob = args[0] instanceof Blob ? args[0] : this;
        if (blob.size > (1 << 20)) ++window.bigReads;
        return original.apply(this, args);
      };
    };
    for (const name of ['arrayBuffer', 'text', 'stream', 'slice']) watch(Blob.prototype, name);
    for (const name of ['readAsArrayBuffer', 'readAsText', 'readAsBinaryString', 'readAsDataURL']) watch(FileReader.prototype, name);
  });
  const huge = await upload(page, [['A2.LON', plan], ['HUGE.LON', 2 ** 31], ['Z2.LON', plan]]);
  files = await web.folderFiles(page);
  web.check(huge.refused === 'HUGE.LON: File open err', `a 2 GiB upload is refused with the program's message (${JSON.stringify(huge.refused)})`);
  web.check(await page.evaluate(() => window.bigReads) === 0, 'and not a byte of it is read');
  web.check(files['A2.LON'] && files['Z2.LON'] && !files['HUGE.LON'], `the files beside it are taken (${Object.keys(files).join(', ')})`);

  // Many files at once are stored in batches, every one of them.
  const many = Array.from({length: 250}, (_, i) => [`M${String(i).padStart(3, '0')}.LON`, plan]);
  await upload(page, many);
  web.check(await page.$eval('#progress', (p) => p.hidden), 'the progress bar is gone once the upload is done');
  await page.reload({waitUntil: 'load'});
  await page.waitForFunction(() => Module.loanFrames >= 1, {timeout: 20000});
  await web.settle(page);
  files = await web.folderFiles(page);
  const stored = many.filter(([name]) => files[name] && files[name].equals(plan)).length;
  web.check(stored === many.length, `after a reload the folder holds all ${many.length} files uploaded at once (${stored})`);
  await context.close();
  fs.rmSync(dir, {recursive: true, force: true});
}

// Two pages of one browser, each saving a plan of its own: neither drops the other's.
async function twoPages(browser, url) {
  const context = await browser.createBrowserContext();
  const pages = [];
  for (let i = 0; i < 2; ++i) {
    const page = await context.newPage();
    await page.setViewport({width: 1280, height: 800});
    await web.open(page, url);
    pages.push(page);
  }
  // A page in the background draws no frames: the one typed into comes to the front.
  await pages[0].bringToFront();
  await web.type(pages[0], loanTyped + 'SONE{Enter}');
  await pages[1].bringToFront();
  await web.type(pages[1], '11420{Enter}20{Enter}10{Enter}1A3.5{Enter}STWO{Enter}');
  // The first page hears of the second's file.
  await pages[0].bringToFront();
  await pages[0].waitForFunction(() => FS.analyzePath(Module.loanFolder + '/TWO.LON').exists, {timeout: 20000});
  const third = await context.newPage();
  await third.bringToFront();
  await third.setViewport({width: 1280, height: 800});
  await web.open(third, url);
  const files = await web.folderFiles(third);
  web.check(Boolean(files['ONE.LON'] && files['TWO.LON']), `two pages saving keep both plans (${Object.keys(files).join(', ')})`);
  const listed = await pages[0].$$eval('#files a', (links) => links.map((a) => a.download));
  web.check(listed.includes('TWO.LON'), `the first page lists the second's plan (${listed.join(', ')})`);
  await context.close();
}

// Leaving with a changed plan: the browser's leave prompt; the mode switch asks the program's
// save question, "." stays, N goes.
async function leaving(browser, url) {
  {
    const {context, page} = await freshPage(browser, url);
    const dialogs = [];
    page.on('dialog', (d) => {
      dialogs.push(d.type());
      return d.accept();
    });
    await web.type(page, loanTyped + 'SKEPT{Enter}');
    await page.reload({waitUntil: 'load'});
    await page.waitForFunction(() => Module.loanFrames >= 1, {timeout: 20000});
    await web.settle(page);
    web.check(dialogs.length === 0, `with the plan saved the page reloads without a question (${dialogs.join(', ')})`);
    await web.type(page, loanTyped);
    await page.close({runBeforeUnload: true});
    await new Promise((resolve) => (dialogs.length ? resolve() : page.once('dialog', () => setImmediate(resolve))));
    web.check(dialogs.includes('beforeunload'), `closing the page with a plan not saved, the browser asks (${dialogs.join(', ')})`);
    await context.close();
  }
  {
    const dir = web.nativeFolder(source);
    const expected = web.nativeShot(loan, dir, loanTyped);
    const extendedStart = web.nativeShot(loan, dir, '', {}, ['-x']);
    fs.rmSync(dir, {recursive: true, force: true});
    const {context, page} = await freshPage(browser, url);
    await web.type(page, loanTyped);
    await page.click('#extended');
    await web.settle(page);
    const asked = await page.$eval('#screen-text', (r) => r.textContent);
    web.check(asked.includes('ﾃﾞｰﾀを保存しますか? (Y/N)'), 'ticking the extended mode with a plan not saved, the program asks its save question');
    await web.type(page, '.');
    web.check(await page.evaluate(() => !document.getElementById('extended').checked && location.search === ''),
      'after ".", the page stays in its mode');
    const diff = web.compare(await web.canvasRgb(page), expected);
    web.check(diff.count === 0, `and the screen is as it was (${diff.count} pixels differ)`);
    await page.click('#extended');
    await web.settle(page);
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.keyboard.press('N')]);
    await page.waitForFunction(() => Module.loanFrames >= 1, {timeout: 20000});
    await web.settle(page);
    const started = web.compare(await web.canvasRgb(page), extendedStart);
    web.check(page.url().endsWith('?x=') && started.count === 0,
      `after N, the page starts the extended mode (${page.url()}, ${started.count} pixels differ from its start)`);
    await context.close();
  }
}

// The page's folder is the program's whole world: a save into the folder above it is refused as
// the native program refuses it when it keeps to its folder, and nothing is written there.
async function confined(browser, url) {
  const script = loanTyped + 'S../tmp/OUT{Enter}';
  const dir = web.nativeFolder(source);
  const expected = web.nativeShot(loan, dir, script);
  fs.rmSync(dir, {recursive: true, force: true});
  const {context, page} = await freshPage(browser, url);
  await web.type(page, script);
  const outside = await page.evaluate(() => FS.analyzePath('/tmp/OUT.LON').exists || FS.analyzePath('/OUT.LON').exists);
  const diff = web.compare(await web.canvasRgb(page), expected);
  web.check(!outside && diff.count === 0, `a save to ../tmp/ writes nothing there, and the screen is the native one (${diff.count} pixels differ)`);
  await context.close();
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
    const said = await page.$eval('#said', (p) => p.textContent);
    web.check(said.includes('LOAN-1.pdf'), `${what}: the page names the PDF (${JSON.stringify(said)})`);
    // After a reload (the plan is not saved: the leave prompt is answered) the numbers go on:
    // LOAN-1.pdf is not downloaded again.
    page.on('dialog', (d) => d.accept());
    await page.reload({waitUntil: 'load'});
    await page.waitForFunction(() => Module.loanFrames >= 1, {timeout: 20000});
    await web.settle(page);
    await web.type(page, script);
    const next = await downloaded(downloads, 'LOAN-2.pdf');
    const named = await page.$eval('#said', (p) => p.textContent);
    web.check(next !== null && named.includes('LOAN-2.pdf'), `${what}: after a reload the next print is LOAN-2.pdf (${JSON.stringify(named)})`);
    await context.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

(async () => {
  const server = await web.serve(webDir);
  const browser = await web.launch(puppeteer);
  const url = `http://127.0.0.1:${server.address().port}/classic.html`;
  try {
    await saveReloadLoad(browser, url);
    await uploads(browser, url);
    await twoPages(browser, url);
    await leaving(browser, url);
    await confined(browser, url);
    await prints(browser, url);
  } finally {
    await web.close(browser);
    server.close();
    fs.rmSync(work, {recursive: true, force: true});
  }
  web.finish();
})().catch((e) => { console.log(`FAIL: ${e.stack}`); process.exit(1); });
