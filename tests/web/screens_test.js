#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// The page against the native program: key scripts of the screen tests typed into the page,
// the canvas (getImageData) equal to the headless backend's final shot, pixel for pixel.
// Usage: screens_test.js LOAN WEB_DIR SOURCE_DIR
'use strict';
const fs = require('fs');
const web = require('./browser');

const [loan, webDir, source] = process.argv.slice(2);
const puppeteer = web.requireSetup(webDir);

const loanTyped = '11410{Enter}10{Enter}5{Enter}1A5.5{Enter}';
// 3,000万 over 35 years at 1.8 %, after the slot and lender keys.
const fixed35 = '3000{Enter}3000{Enter}35{Enter}1A1.8{Enter}';
const scripts = [
  ['the main menu at start', ''],
  ['the lender table, empty', '1'],
  ['a loan typed into the lender table', loanTyped],
  ['a graduated loan with a bonus part', '11{Down}{Down}3000{Enter}500{Enter}30{Enter}3A2.1{Enter}'],
  ['the yearly listing', loanTyped + '.2'],
  ['the listing in months, next page', loanTyped + '.2TN'],
  ['the graph of all loans', loanTyped + '.3'],
  ['the graph of one loan', loanTyped + '.31'],
  ['the rate table', '4'],
  ['back from the rate table to the main menu', '4.'],
  ['the file chooser of the load command', '1L'],
  ['the save command asking for a name', loanTyped + 'S'],
  ['the menu cursor moved with the arrows and Ctrl+X', '{Down}{Down}{Ctrl+X}'],
  ['a click on the main menu\'s first entry', '{Click 600,40}'],
  ['a refused digit in a field', '1141x'],
  // The extended mode (the page's ?x, the program's -x), its screens on the engine's figures.
  ['the extended mode\'s tax credit screen', '114' + fixed35 + '.55' + '2026.4{Enter}2026{Enter}111', ['-x']],
  ['the extended mode\'s variable-rate screen', '114' + fixed35 + '.54' + '0.5{Enter}2{Enter}4{Enter}1', ['-x']],
];

(async () => {
  const server = await web.serve(webDir);
  const browser = await web.launch(puppeteer);
  const url = `http://127.0.0.1:${server.address().port}/classic.html`;
  try {
    for (const [what, script, args = []] of scripts) {
      const dir = web.nativeFolder(source);
      const expected = web.nativeShot(loan, dir, script, {}, args);
      fs.rmSync(dir, {recursive: true, force: true});
      // A fresh page and storage for each script, as the native run has a fresh folder.
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({width: 1280, height: 800});
      await web.open(page, args.includes('-x') ? url + '?x' : url);
      await web.type(page, script);
      const diff = web.compare(await web.canvasRgb(page), expected);
      web.check(diff.count === 0, `${what} (${JSON.stringify(script)}): ${diff.count} pixels differ` +
        (diff.first ? ` from (${diff.first.x}, ${diff.first.y})` : ''));
      await context.close();
    }
  } finally {
    await web.close(browser);
    server.close();
  }
  web.finish();
})().catch((e) => { console.log(`FAIL: ${e.stack}`); process.exit(1); });
