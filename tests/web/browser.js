// SPDX-License-Identifier: GPL-2.0-or-later
// What the browser tests share: build/web served on 127.0.0.1, Debian's chromium driven
// headless by puppeteer-core, key scripts typed into the page, the native program's shots.
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const kSkip = 77;
const chromium = '/usr/bin/chromium';

// Exits with a message when the page cannot be tested; the missing part is named. Without
// emscripten (no bundle) the test is skipped; with it, a missing browser or driver fails.
function requireSetup(webDir) {
  if (!fs.existsSync(path.join(webDir, 'loan.js'))) {
    console.log(`SKIP: ${webDir}/loan.js is not built (make web; emscripten is installed by scripts/setup)`);
    process.exit(kSkip);
  }
  if (!fs.existsSync(chromium)) {
    console.log(`FAIL: ${chromium} is missing (scripts/setup installs chromium)`);
    process.exit(1);
  }
  try {
    return require('puppeteer-core');
  } catch (e) {
    console.log('FAIL: puppeteer-core is missing (scripts/setup runs npm ci in tests/web)');
    process.exit(1);
  }
}

const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.json': 'application/json', '.webmanifest': 'application/manifest+json'};

// A static server of dir on 127.0.0.1 at a free port; files only, nothing outside dir.
function serve(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = path.resolve(root, '.' + decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store'});
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Chromium headless with a profile of its own (a first visit: empty storage); more switches in extra.
async function launch(puppeteer, extra = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'loan-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, '--window-size=1280,800', ...extra];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args, userDataDir: profile});
  browser.profile = profile;
  return browser;
}

async function close(browser) {
  await browser.close();
  fs.rmSync(browser.profile, {recursive: true, force: true});
}

// Opens the page and waits for the program's first frame and its folder.
async function open(page, url) {
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.loanFrames >= 1, {timeout: 20000});
  await settle(page);
}

// Until the program waits for a key with none queued and the folder is stored.
async function settle(page) {
  await page.waitForFunction(() => Module._loan_idle() === 1 && !Module.loanStoring, {timeout: 20000, polling: 5});
  // The frame drawn before the wait is on the canvas once the browser has painted.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

const named = {Enter: 'Enter', Esc: 'Escape', BS: 'Backspace', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
  Right: 'ArrowRight', Tab: 'Tab'};

// Types a key script (the headless backend's syntax, without shots) into the page, one key
// at a time as a person would, each once the program waits for it.
async function type(page, script) {
  const canvas = await page.$('#screen');
  for (let i = 0; i < script.length;) {
    let done = i + 1;
    if (script[i] === '{' && script[i + 1] !== '{') {
      done = script.indexOf('}', i) + 1;
      const name = script.slice(i + 1, done - 1);
      const click = /^Click (\d+),(\d+)$/.exec(name);
      const ctrl = /^Ctrl\+([A-Z])$/.exec(name);
      if (click) {
        // The canvas is scaled by the page: the point on it that shows pixel (x, y).
        const box = await canvas.boundingBox();
        await page.mouse.click(box.x + (Number(click[1]) + 0.5) * box.width / 640, box.y + (Number(click[2]) + 0.5) * box.height / 480);
      } else if (ctrl) {
        await page.keyboard.down('Control');
        await page.keyboard.press(ctrl[1].toLowerCase());
        await page.keyboard.up('Control');
      } else if (named[name]) {
        await page.keyboard.press(named[name]);
      } else {
        throw new Error(`key script: {${name}} is not typed in the page`);
      }
    } else {
      if (script[i] === '{') done = i + 2;
      await page.keyboard.press(script[i]);
    }
    i = done;
    await settle(page);
  }
}

// The canvas's pixels as RGB bytes, read with getImageData.
async function canvasRgb(page) {
  const rgba = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  });
  const rgb = Buffer.alloc(640 * 480 * 3);
  for (let p = 0; p < 640 * 480; ++p) for (let k = 0; k < 3; ++k) rgb[p * 3 + k] = rgba[p * 4 + k];
  return rgb;
}

// The RGB bytes of a shot: a 640x480 PNG with a 4-bit palette and no filters, as the
// native program writes them.
function pngRgb(file) {
  const png = fs.readFileSync(file);
  let at = 8;
  let palette = null;
  const data = [];
  let header = null;
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const kind = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') header = {width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9]};
    if (kind === 'PLTE') palette = body;
    if (kind === 'IDAT') data.push(body);
    at += 12 + length;
  }
  if (!header || header.width !== 640 || header.height !== 480 || header.depth !== 4 || header.colour !== 3) {
    throw new Error(`${file}: not a shot of the native program`);
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = 1 + 320;
  const rgb = Buffer.alloc(640 * 480 * 3);
  for (let y = 0; y < 480; ++y) {
    if (raw[y * stride] !== 0) throw new Error(`${file}: row ${y} is filtered`);
    for (let x = 0; x < 640; ++x) {
      const byte = raw[y * stride + 1 + (x >> 1)];
      const index = x & 1 ? byte & 15 : byte >> 4;
      palette.copy(rgb, (y * 640 + x) * 3, index * 3, index * 3 + 3);
    }
  }
  return rgb;
}

// The pixels of an 8-bit RGB or RGBA PNG (a browser's screenshot): {width, height, rgba}.
function pngPixels(png) {
  let at = 8;
  let header = null;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const kind = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') header = {width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9]};
    if (kind === 'IDAT') data.push(body);
    at += 12 + length;
  }
  if (!header || header.depth !== 8 || (header.colour !== 2 && header.colour !== 6)) throw new Error('not an 8-bit RGB(A) PNG');
  const channels = header.colour === 6 ? 4 : 3;
  const stride = header.width * channels;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const out = Buffer.alloc(header.width * header.height * channels);
  for (let y = 0; y < header.height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[y * stride + i - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? out[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      out[y * stride + i] = (line[i] + predicted) & 255;
    }
  }
  const rgba = Buffer.alloc(header.width * header.height * 4, 255);
  for (let p = 0; p < header.width * header.height; ++p) out.copy(rgba, p * 4, p * channels, p * channels + 3);
  return {width: header.width, height: header.height, rgba};
}

// The native program run headless in dir on a key script: its final shot's pixels. It keeps to
// dir (LOAN_TOP) as the page keeps to its folder.
function nativeShot(loan, dir, script, env = {}, args = []) {
  fs.writeFileSync(path.join(dir, 'keys.txt'), script);
  fs.rmSync(path.join(dir, 'final.png'), {force: true});
  const r = spawnSync(path.resolve(loan), args, {cwd: dir, env: {...process.env, LOAN_VIDEO: 'headless', LOAN_KEYS: 'keys.txt',
    LOAN_SHOTS: dir, LOAN_TOP: dir, ...env}});
  if (r.status !== 3) throw new Error(`native loan on ${JSON.stringify(script)}: status ${r.status} ${r.stderr}`);
  return pngRgb(path.join(dir, 'final.png'));
}

// The screen's text of the native program's last shot in dir (25 lines of 80 cells).
function nativeText(dir) {
  return fs.readFileSync(path.join(dir, 'final.txt'), 'utf8');
}

// A folder with the default rate table, as the page's first visit holds.
function nativeFolder(source) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'loan-native-'));
  fs.copyFileSync(path.join(source, 'data', 'ｷﾝﾘﾋｮｳ'), path.join(dir, 'ｷﾝﾘﾋｮｳ'));
  return dir;
}

// How many pixels differ, and the first of them.
function compare(a, b) {
  let count = 0;
  let first = -1;
  for (let p = 0; p < 640 * 480; ++p) {
    if (a[p * 3] !== b[p * 3] || a[p * 3 + 1] !== b[p * 3 + 1] || a[p * 3 + 2] !== b[p * 3 + 2]) {
      if (first < 0) first = p;
      ++count;
    }
  }
  return {count, first: first < 0 ? null : {x: first % 640, y: Math.floor(first / 640)}};
}

// The files of the program's folder in the page, name to bytes.
async function folderFiles(page) {
  const files = await page.evaluate(() => {
    const dir = Module.loanFolder;
    const out = {};
    for (const n of FS.readdir(dir)) {
      if (FS.isFile(FS.stat(dir + '/' + n).mode)) out[n] = Array.from(FS.readFile(dir + '/' + n));
    }
    return out;
  });
  return Object.fromEntries(Object.entries(files).map(([n, b]) => [n, Buffer.from(b)]));
}

// Failures are counted and named; the run ends with status 1 when there were any.
const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}
function finish() {
  console.log(failures.length ? `${failures.length} failed` : 'all passed');
  process.exit(failures.length ? 1 : 0);
}

module.exports = {requireSetup, serve, launch, close, open, settle, type, canvasRgb, pngRgb, pngPixels, nativeShot, nativeText,
  nativeFolder,
  compare, folderFiles, check, finish};
