#!/usr/bin/env node
// SPDX-License-Identifier: GPL-2.0-or-later
// The screen's size on the page in chromium (its device pixel ratio set as a display's is): where
// a whole number of device pixels per screen pixel fills at least three quarters of the room, each
// screen pixel is a square of exactly that many device pixels of its colour in a screenshot;
// elsewhere (a phone, a 1280x800 laptop at DPR 1) the canvas fills the room, smoothly filtered.
// Usage: scale_test.js LOAN WEB_DIR SOURCE_DIR
'use strict';
const web = require('./browser');

const [, webDir] = process.argv.slice(2);
const puppeteer = web.requireSetup(webDir);

// [what, viewport, device pixels per screen pixel or null for a smooth fill, the room's CSS width filled or null]
const cases = [
  ['DPR 1 at 1920x1080', {width: 1920, height: 1080, deviceScaleFactor: 1}, 2, null],
  ['DPR 2 at 1280x800', {width: 1280, height: 800, deviceScaleFactor: 2}, 3, null],
  ['DPR 3 at 1280x800', {width: 1280, height: 800, deviceScaleFactor: 3}, 4, null],
  ['DPR 1 at 1280x800 (1 pixel would fill 44 %)', {width: 1280, height: 800, deviceScaleFactor: 1}, null, 'stage'],
  ['a 390x844 phone at DPR 3', {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true}, null, 390],
];

// Each screen pixel of the shot's canvas at (left, top) is a whole x whole square of its colour.
function squares(shot, canvas, left, top, whole) {
  let wrong = 0;
  for (let y = 0; y < 480; ++y) {
    for (let x = 0; x < 640; ++x) {
      for (let dy = 0; dy < whole; ++dy) {
        for (let dx = 0; dx < whole; ++dx) {
          const at = ((top + y * whole + dy) * shot.width + left + x * whole + dx) * 4;
          const p = (y * 640 + x) * 3;
          if (shot.rgba[at] !== canvas[p] || shot.rgba[at + 1] !== canvas[p + 1] || shot.rgba[at + 2] !== canvas[p + 2]) ++wrong;
        }
      }
    }
  }
  return wrong;
}

(async () => {
  const server = await web.serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/classic.html`;
  {
    for (const [what, viewport, whole, fills] of cases) {
      const browser = await web.launch(puppeteer, [`--force-device-scale-factor=${viewport.deviceScaleFactor}`]);
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport);
      await web.open(page, url);
      const got = await page.evaluate(() => new Promise((resolve) => {
        const canvas = document.getElementById('screen');
        const observer = new ResizeObserver((entries) => {
          observer.disconnect();
          const device = entries[0].devicePixelContentBoxSize[0];
          const box = canvas.getBoundingClientRect();
          const stage = document.getElementById('stage').getBoundingClientRect();
          resolve({width: device.inlineSize, height: device.blockSize, left: box.left * devicePixelRatio,
            top: box.top * devicePixelRatio, cssWidth: box.width, cssHeight: box.height, stageWidth: stage.width,
            stageHeight: stage.height, rendering: getComputedStyle(canvas).imageRendering});
        });
        observer.observe(canvas, {box: 'device-pixel-content-box'});
      }));
      const shown = JSON.stringify(got);
      if (whole) {
        web.check(got.width === 640 * whole && got.height === 480 * whole,
          `${what}: the canvas covers ${640 * whole}x${480 * whole} device pixels, ${whole} per screen pixel (${shown})`);
        // The layout's unit is 1/64 CSS pixel.
        web.check(Math.abs(got.left - Math.round(got.left)) < 0.05 && Math.abs(got.top - Math.round(got.top)) < 0.05,
          `${what}: its corner is on a device pixel`);
        web.check(got.rendering === 'pixelated', `${what}: drawn with nearest-neighbour sampling (${got.rendering})`);
        await web.type(page, '4');  // the rate table: strokes and figures all over the screen
        const shot = web.pngPixels(await page.screenshot({type: 'png'}));
        const wrong = squares(shot, await web.canvasRgb(page), Math.round(got.left), Math.round(got.top), whole);
        web.check(wrong === 0, `${what}: every screen pixel is ${whole}x${whole} device pixels of its colour (${wrong} differ)`);
      } else {
        const room = fills === 'stage' ? Math.min(got.stageWidth, got.stageHeight * 4 / 3) : fills;
        web.check(Math.abs(got.cssWidth - room) < 0.5 && Math.abs(got.cssHeight - room * 3 / 4) < 0.5,
          `${what}: the canvas fills the room, ${room} CSS pixels wide (${shown})`);
        web.check(got.rendering === 'auto', `${what}: drawn with smooth filtering (${got.rendering})`);
      }
      await context.close();
      await web.close(browser);
    }
  }
  server.close();
  web.finish();
})().catch((e) => { console.log(`FAIL: ${e.stack}`); process.exit(1); });
