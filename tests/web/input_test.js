#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// The page's input in chromium: on a 390x844 touch screen a plan entered with the keypad and a
// Japanese file name typed through the IME give the native program's screen and file, taps choose
// the menu row under the finger; on a desktop keys reach the program after a click anywhere, Tab
// and the browser's shortcuts are left to the browser, and the keys come back after a dialog.
// Usage: input_test.js LOAN WEB_DIR SOURCE_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const web = require('./browser');

const [loan, webDir, source] = process.argv.slice(2);
const puppeteer = web.requireSetup(webDir);
const loanTyped = '11410{Enter}10{Enter}5{Enter}1A5.5{Enter}';
const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const desktop = {width: 1280, height: 800};

async function freshPage(browser, url, viewport) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  await web.open(page, url);
  return {context, page};
}

// The native program's final screen on a key script, in a folder of its own; the folder's files too.
function native(script) {
  const dir = web.nativeFolder(source);
  const shot = web.nativeShot(loan, dir, script);
  const files = Object.fromEntries(fs.readdirSync(dir).map((n) => [n, fs.readFileSync(path.join(dir, n))]));
  fs.rmSync(dir, {recursive: true, force: true});
  return {shot, files};
}

async function sameScreen(page, expected, what) {
  const diff = web.compare(await web.canvasRgb(page), expected);
  web.check(diff.count === 0, `${what}: ${diff.count} pixels differ` + (diff.first ? ` from (${diff.first.x}, ${diff.first.y})` : ''));
}

// Taps a key of the keypad with a finger.
async function tapKey(page, name) {
  const button = await page.$(`#keypad button[data-key="${name}"]`);
  if (!button) throw new Error(`the keypad has no key ${name} (menu keys: ${await page.$eval('#menu-keys', (k) => k.textContent)})`);
  const box = await button.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await web.settle(page);
}

// A key script typed on the keypad: characters and {Enter} {BS} {Esc} {Up} {Down}.
async function keypad(page, script) {
  const named = {Enter: 'Enter', BS: 'Backspace', Esc: 'Escape', Up: 'ArrowUp', Down: 'ArrowDown'};
  for (let i = 0; i < script.length;) {
    if (script[i] === '{') {
      const end = script.indexOf('}', i);
      await tapKey(page, named[script.slice(i + 1, end)]);
      i = end + 1;
    } else {
      await tapKey(page, script[i]);
      ++i;
    }
  }
}

async function touchScreen(browser, url) {
  {
    const {context, page} = await freshPage(browser, url, phone);
    web.check(await page.$eval('#keypad', (k) => !k.hidden), 'the keypad is shown on a touch screen');
    await keypad(page, loanTyped);
    await sameScreen(page, native(loanTyped).shot, `a plan entered with the keypad (${loanTyped})`);
    await context.close();
  }
  {
    // The save command's name typed with the soft keyboard through the IME: composed, then committed.
    const name = '計画１';
    const expected = native(loanTyped + 'S' + name + '{Enter}');
    const {context, page} = await freshPage(browser, url, phone);
    await keypad(page, loanTyped + 'S');
    await tapKey(page, 'soft-keyboard');
    web.check(await page.evaluate(() => document.activeElement.id === 'typing'),
      'the 文字 / ABC key gives the focus to the input that brings up the soft keyboard');
    const session = await page.createCDPSession();
    await session.send('Input.imeSetComposition', {text: 'けいかく', selectionStart: 4, selectionEnd: 4});
    await session.send('Input.imeSetComposition', {text: '計画１', selectionStart: 3, selectionEnd: 3});
    await session.send('Input.insertText', {text: name});
    await web.settle(page);
    await keypad(page, '{Enter}');
    await sameScreen(page, expected.shot, `the file name ${name} typed through the IME and saved`);
    const files = await web.folderFiles(page);
    web.check(files[name + '.LON'] && files[name + '.LON'].equals(expected.files[name + '.LON']),
      `${name}.LON is in the folder with the native program's bytes (${Object.keys(files).join(', ')})`);
    await context.close();
  }
  // Taps on the main menu's rows (19 pixels each, 11.6 CSS pixels here) within a quarter pixel of
  // their top or foot, at the fraction of a CSS pixel a finger's touch point has.
  for (const [key, x, y] of [['2', 540, 57.25], ['3', 630, 94.75], ['4', 600, 95.25]]) {
    const {context, page} = await freshPage(browser, url, phone);
    const box = await (await page.$('#screen')).boundingBox();
    const at = {x: box.x + x * box.width / 640, y: box.y + y * box.height / 480};
    const session = await page.createCDPSession();
    await session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [at]});
    await session.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await web.settle(page);
    await sameScreen(page, native(key).shot, `a tap on pixel (${x}, ${y}) chooses the entry "${key}" of its row`);
    await context.close();
  }
}

async function desktopKeys(browser, url) {
  const {context, page} = await freshPage(browser, url, desktop);
  await page.evaluate(() => {
    window.keyLog = [];
    addEventListener('keydown', (e) => window.keyLog.push({key: e.key, ctrl: e.ctrlKey, taken: e.defaultPrevented}));
  });
  // A click on the page's heading, away from the canvas: the next key is the program's.
  await page.click('h1');
  await web.type(page, '1');
  await sameScreen(page, native('1').shot, 'after a click on the page\'s heading, "1" reaches the program');
  await web.type(page, '.');
  // Tab and the browser's own shortcuts go on to the browser; the screen does not change.
  const before = await web.canvasRgb(page);
  await page.keyboard.press('Tab');
  for (const letter of ['r', 'l', 'f', 'p']) {
    await page.keyboard.down('Control');
    await page.keyboard.press(letter);
    await page.keyboard.up('Control');
  }
  await web.settle(page);
  const log = await page.evaluate(() => window.keyLog.filter((k) => k.key === 'Tab' || k.ctrl && k.key.length === 1));
  web.check(log.length === 5 && log.every((k) => !k.taken), `Tab, Ctrl+R, L, F and P are not swallowed (${JSON.stringify(log)})`);
  web.check(web.compare(await web.canvasRgb(page), before).count === 0, 'the program took none of them');
  web.check(await page.$eval('#focus-note', (n) => !n.classList.contains('reached')),
    'with the focus on a control of the page, the page says that keys do not reach the program');
  // After a dialog (a delete asked and not confirmed), the keys are the program's again.
  page.once('dialog', (d) => d.dismiss());
  await page.click('#files button');
  await web.settle(page);
  web.check(await page.evaluate(() => document.activeElement.id === 'typing'), 'after the delete\'s question the focus is the program\'s');
  web.check(await page.$eval('#focus-note', (n) => n.classList.contains('reached')), 'and the page no longer says that keys do not reach it');
  await web.type(page, '4');
  await sameScreen(page, native('4').shot, 'after the question, "4" reaches the program');
  await context.close();
}

(async () => {
  const server = await web.serve(webDir);
  const browser = await web.launch(puppeteer);
  const url = `http://127.0.0.1:${server.address().port}/classic.html`;
  try {
    await touchScreen(browser, url);
    await desktopKeys(browser, url);
  } finally {
    await web.close(browser);
    server.close();
  }
  web.finish();
})().catch((e) => { console.log(`FAIL: ${e.stack}`); process.exit(1); });
