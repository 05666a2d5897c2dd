// SPDX-License-Identifier: GPL-2.0-or-later
// What the planner page's browser tests share: typing as a person does, waiting for the page's
// figures, axe-core over a section, the yen of a figure, and the run over the page's views.
'use strict';
const fs = require('fs');
const web = require('./browser');

const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// The yen of a figure as the page writes it ("1,234,567円" or "1,234,567 yen").
const yenOf = (text) => Number(String(text).replace(/[^0-9-]/g, ''));

// Does action and waits until the page has shown the figures of the change.
async function changed(page, action) {
  await action();
  await page.evaluate(() => window.planner.idle());
}

// Types into a field as a person does: focused and selected as a tab into it does (the field need
// not be on the screen), the old text cleared, the new typed.
async function typeInto(page, selector, text) {
  await changed(page, async () => {
    await page.focus(selector);
    await page.$eval(selector, (el) => el.select());
    await page.keyboard.press('Backspace');
    if (text) await page.type(selector, text);
  });
}

// axe-core over each section: no violation of WCAG 2.1 A/AA.
async function axe(page, where, sections) {
  if (!(await page.evaluate(() => typeof window.axe !== 'undefined'))) await page.addScriptTag({content: axeSource});
  for (const section of sections) {
    const found = await page.evaluate((s) => window.axe.run(s, {runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']})
      .then((r) => r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)), section);
    web.check(found.length === 0, `${where}: axe finds no violation in ${section}${found.length ? '\n  ' + found.join('\n  ') : ''}`);
  }
}

// The page's two views: a phone (390x844, touch, DPR 3) and a laptop (1280x800).
const views = [
  [{width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true}, 'phone'],
  [{width: 1280, height: 800}, 'laptop'],
];

// Serves webDir, starts chromium and runs visit(browser, url, view, where) in each view, then
// more(browser, url); the work folder is removed and the checks' verdict said at the end.
function runViews(puppeteer, webDir, work, visit, more = async () => {}) {
  (async () => {
    const server = await web.serve(webDir);
    const browser = await web.launch(puppeteer);
    const url = `http://127.0.0.1:${server.address().port}/`;
    try {
      for (const [view, where] of views) await visit(browser, url, view, where);
      await more(browser, url);
    } finally {
      await web.close(browser);
      server.close();
      fs.rmSync(work, {recursive: true, force: true});
    }
    web.finish();
  })().catch((e) => { console.log(`FAIL: ${e.stack}`); process.exit(1); });
}

module.exports = {yenOf, changed, typeInto, axe, runViews};
