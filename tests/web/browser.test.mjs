// The browser build played in the system's headless Chromium, as a person would: the title, a key
// into the first level, running and jumping, pausing by Escape, by the back gesture and by a
// gamepad's start button, the pause menu's web address, the saved state across a reload, and a
// phone's touch screen with its on-screen keys. What the page shows is compared with the native
// game's own pictures of the same scenes. Run by tools/web-check, which sets:
//   WEB_SITE         the built page (build-web/site)
//   WEB_SCREENSHOTS  where the screenshots go, for a person to look at
//   WEB_NATIVE_GAME  the native game, which draws the reference pictures
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import puppeteer from 'puppeteer-core';

import { serve } from '../../web/serve.mjs';
import { decodePng } from './png.mjs';

const site = process.env.WEB_SITE;
const shots = process.env.WEB_SCREENSHOTS;
const nativeGame = process.env.WEB_NATIVE_GAME;
const trace = '/tmp/trace.jsonl';  // in the page's file system
const view = { width: 400, height: 240 };  // the title's and the first level's

let server, base, browser, desktop, scratch;
const problems = [];  // page errors and the game's complaints, from every page

function findOnPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir, name);
    if (fs.existsSync(file)) return file;
  }
  throw new Error(`${name} is not on PATH (tools/setup --web installs it)`);
}

// What the tests read: a fake gamepad the page sees through the Gamepad API, and window.open
// recorded instead of opening an address no test may reach.
function shims() {
  window.testPads = [];
  Object.defineProperty(navigator, 'getGamepads', { value: () => window.testPads, configurable: true });
  window.testOpened = [];
  window.open = (url, target, features) => {
    window.testOpened.push([String(url), String(target), String(features)]);
    return null;
  };
}

// complaints: false for a page whose complaints are the point.
async function newPage(viewport, complaints = true) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(shims);
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (!complaints) return;
    const text = m.text();
    if (m.type() === 'error' || /^(warning:|no sound device|no per-user data folder|cannot )/.test(text))
      problems.push(`console: ${text}`);
  });
  return page;
}

async function open(page, query = '') {
  await page.goto(`${base}/index.html?trace=${trace}${query}`, { waitUntil: 'load' });
}

// The last complete line of the game's trace, reduced to what the tests look at.
function lastFrame(page) {
  return page.evaluate((file) => {
    const FS = window.Module && window.Module.FS;
    if (!FS) return null;
    let size;
    try {
      size = FS.stat(file).size;
    } catch {
      return null;
    }
    const n = Math.min(size, 1 << 18);
    const bytes = new Uint8Array(n);
    const fd = FS.open(file, 'r');
    FS.read(fd, bytes, 0, n, size - n);
    FS.close(fd);
    const lines = new TextDecoder().decode(bytes).split('\n');
    lines.pop();  // unfinished, or empty
    for (let i = lines.length - 1; i >= 0; --i) {
      let f;
      try {
        f = JSON.parse(lines[i]);
      } catch {
        continue;  // cut at the front
      }
      const control = f.entities.find((e) => e.type === 'control');
      const hero = f.entities.find((e) => e.type === 'player');
      return {
        frame: f.frame,
        scene: f.scene,
        pause: control ? control.pause : null,
        selector: control ? control.selector : null,
        hero: hero ? { x: hero.x, y: hero.y, vsp: hero.vsp, grounded: hero.grounded } : null,
      };
    }
    return null;
  }, trace);
}

// Polls the trace until `ok` holds; a guard against a hang, not a measure of speed.
async function until(page, what, ok, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  let f = null;
  while (Date.now() < end) {
    f = await lastFrame(page);
    if (f && ok(f)) return f;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}; last frame: ${JSON.stringify(f)}`);
}

// A key pressed and released, then two frames: two presses between the same two frames count as
// one, as on the desktop.
async function press(page, key) {
  await page.keyboard.press(key);
  const f = await lastFrame(page);
  await until(page, `the frames after ${key}`, (g) => g.frame >= f.frame + 2);
}

function pageValue(page, expr) {
  return page.evaluate(expr);
}

async function untilPage(page, what, expr, seconds = 30) {
  try {
    await page.waitForFunction(expr, { timeout: seconds * 1000, polling: 50 });
  } catch (e) {
    throw new Error(`timed out waiting for ${what}`);
  }
}

// --- pictures -----------------------------------------------------------------------------------

// The game's own letterbox (runtime/input.cpp) in the screen's pixels.
function letterbox(width, height) {
  const fit = Math.min(width / view.width, height / view.height);
  const scale = fit >= 1 ? Math.floor(fit) : fit;
  return { scale, x: Math.floor((width - view.width * scale) / 2), y: Math.floor((height - view.height * scale) / 2) };
}

async function screenshot(page, name) {
  const file = path.join(shots, name);
  await page.screenshot({ path: file, type: 'png' });
  return decodePng(fs.readFileSync(file));
}

// The view as the page shows it: black bars around it, every view pixel a uniform square of
// `scale` screen pixels (but where the page's own `keep` boxes lie over it, in screen pixels).
// Returns the view's pixels, one sample per square.
function viewOf(png, keep = []) {
  const lb = letterbox(png.width, png.height);
  const at = (x, y) => (y * png.width + x) * 4;
  const inView = (x, y) => x >= lb.x && x < lb.x + view.width * lb.scale && y >= lb.y && y < lb.y + view.height * lb.scale;
  const kept = (x, y) => keep.some((k) => x >= k.x && x < k.x + k.width && y >= k.y && y < k.y + k.height);
  let lit = 0;
  for (let y = 0; y < png.height; ++y)
    for (let x = 0; x < png.width; ++x) {
      const i = at(x, y);
      if (!inView(x, y) && !kept(x, y) && png.rgba[i] + png.rgba[i + 1] + png.rgba[i + 2] > 0) ++lit;
    }
  assert.equal(lit, 0, `pixels lit outside the letterboxed view (scale ${lb.scale} at ${lb.x},${lb.y})`);
  let ragged = 0;
  const pixels = Buffer.alloc(view.width * view.height * 4);
  for (let vy = 0; vy < view.height; ++vy)
    for (let vx = 0; vx < view.width; ++vx) {
      const x0 = lb.x + vx * lb.scale, y0 = lb.y + vy * lb.scale;
      const first = at(x0, y0);
      png.rgba.copy(pixels, (vy * view.width + vx) * 4, first, first + 4);
      if (kept(x0, y0) || kept(x0 + lb.scale - 1, y0 + lb.scale - 1)) continue;
      for (let dy = 0; dy < lb.scale; ++dy)
        for (let dx = 0; dx < lb.scale; ++dx) {
          const i = at(x0 + dx, y0 + dy);
          if (png.rgba[i] !== png.rgba[first] || png.rgba[i + 1] !== png.rgba[first + 1] || png.rgba[i + 2] !== png.rgba[first + 2])
            ++ragged;
        }
    }
  assert.equal(ragged, 0, `the view is not drawn in whole ${lb.scale} x ${lb.scale} squares (smoothed or scaled unevenly)`);
  return { scale: lb.scale, rgba: pixels };
}

function near(a, i, b, j) {
  return Math.abs(a[i] - b[j]) + Math.abs(a[i + 1] - b[j + 1]) + Math.abs(a[i + 2] - b[j + 2]) <= 24;
}

// The share of view pixels that match the native picture.
function likeness(shown, reference) {
  let same = 0;
  for (let i = 0; i < view.width * view.height * 4; i += 4) if (near(shown, i, reference.rgba, i)) ++same;
  return same / (view.width * view.height);
}

// Where the on-screen keys are drawn: the pixels in which the native pictures with and without
// the touch overlay differ. Returns how many of them the page shows as with, and as without.
function overlayVotes(shown, withKeys, withoutKeys) {
  let on = 0, off = 0;
  for (let i = 0; i < view.width * view.height * 4; i += 4) {
    if (near(withKeys.rgba, i, withoutKeys.rgba, i)) continue;
    if (near(shown, i, withKeys.rgba, i)) ++on;
    else if (near(shown, i, withoutKeys.rgba, i)) ++off;
  }
  return { on, off };
}

function distinctColours(rgba) {
  const seen = new Set();
  for (let i = 0; i < rgba.length; i += 4) seen.add((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
  return seen.size;
}

function nativePicture(name, args) {
  const file = path.join(scratch, `${name}.png`);
  execFileSync(nativeGame, ['--headless', ...args, '--screenshot', file], { stdio: 'ignore' });
  return decodePng(fs.readFileSync(file));
}

// The fullscreen button's box in screen pixels, which may lie on the black bars.
async function buttonBox(page, dpr) {
  const b = await page.$eval('#fullscreen', (e) => (e.hidden ? null : e.getBoundingClientRect().toJSON()));
  if (!b) return [];
  return [{ x: Math.floor(b.x * dpr) - 1, y: Math.floor(b.y * dpr) - 1, width: Math.ceil(b.width * dpr) + 2, height: Math.ceil(b.height * dpr) + 2 }];
}

// --- the run ------------------------------------------------------------------------------------

const levelFrames = 120;  // frames into the level for the overlay pictures
let reference;

before(async () => {
  for (const [name, value] of Object.entries({ WEB_SITE: site, WEB_SCREENSHOTS: shots, WEB_NATIVE_GAME: nativeGame }))
    if (!value) throw new Error(`${name} is not set; run tools/web-check`);
  fs.mkdirSync(shots, { recursive: true });
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'bastigo-web-'));
  reference = {
    title: nativePicture('title', ['--frames', '1']),
    levelKeys: nativePicture('level-keys', ['--scene', 'Level1_1', '--frames', String(levelFrames), '--device-class', '0']),
    levelPlain: nativePicture('level-plain', ['--scene', 'Level1_1', '--frames', String(levelFrames), '--device-class', '7']),
  };
  server = await serve(site);
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await puppeteer.launch({
    executablePath: findOnPath('chromium'),
    headless: true,
    userDataDir: path.join(scratch, 'profile'),
    args: [
      '--disable-gpu', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
    ],
  });
  desktop = await newPage({ width: 1000, height: 600 });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

test('the page starts on the title, letterboxed at a whole scale, as the native game draws it', async () => {
  await open(desktop, '&storage-check=41');
  await until(desktop, 'the title', (f) => f.scene === 'title' && f.frame >= 30);
  const png = await screenshot(desktop, 'title.png');
  const shown = viewOf(png, await buttonBox(desktop, 1));
  assert.equal(shown.scale, 2);
  assert.ok(distinctColours(shown.rgba) > 16, 'the view is blank');
  const like = likeness(shown.rgba, reference.title);
  assert.ok(like > 0.9, `only ${(like * 100).toFixed(1)} % of the title matches the native game's`);
  assert.ok(await pageValue(desktop, () => !document.getElementById('fullscreen').hidden), 'no fullscreen button');
  // The game lives on the stack below where its frame loop began; calls from the page must not
  // start above that and overwrite it (runtime/sdl/web.cpp).
  const stack = await pageValue(desktop, () => [Module.stackSave(), Module.frameLoopStack]);
  assert.ok(stack[1] > 0 && stack[0] <= stack[1], `the stack pointer ${stack[0]} is above the frame loop's ${stack[1]}`);
});

test('the first keys choose a hero, go on to Level1_1 and start the sound', async () => {
  // Headless Chromium does not hold the sound back until the visitor's first gesture, as a
  // browser does: the test holds it back itself.
  await desktop.evaluate(() => Module.SDL2.audioContext.suspend());
  assert.equal(await pageValue(desktop, () => Module.SDL2.audioContext.state), 'suspended');
  // The menu: "Start" opens the heroes with the cursor on the first, and a second press plays it.
  await press(desktop, 'Space');
  await press(desktop, 'Space');
  const start = await until(desktop, 'Level1_1', (f) => f.scene === 'Level1_1');
  await untilPage(desktop, 'the sound to start', () => Module.SDL2.audioContext.state === 'running');
  // A desktop browser: no on-screen keys.
  await until(desktop, 'the level to settle', (f) => f.frame >= start.frame + levelFrames);
  const shown = viewOf(await screenshot(desktop, 'level.png'), await buttonBox(desktop, 1));
  const votes = overlayVotes(shown.rgba, reference.levelKeys, reference.levelPlain);
  assert.ok(votes.off > 4 * votes.on, `the touch overlay shows on a desktop (${JSON.stringify(votes)})`);
});

test('the arrows run and space jumps', async () => {
  const before = await until(desktop, 'the hero', (f) => f.hero && f.hero.grounded === 1);
  await desktop.keyboard.down('ArrowRight');
  await until(desktop, 'the hero to run right', (f) => f.hero.x >= before.hero.x + 40);
  await desktop.keyboard.up('ArrowRight');
  await desktop.keyboard.press('Space');
  await until(desktop, 'the hero to jump', (f) => f.hero.vsp < 0 && f.hero.grounded === 0);
  await until(desktop, 'the hero to land', (f) => f.hero.grounded === 1);
});

test('Escape and the back gesture pause; the pause menu opens its web address in a new tab', async () => {
  await press(desktop, 'Escape');
  await until(desktop, 'the pause', (f) => f.pause === 1);
  await screenshot(desktop, 'paused.png');
  await press(desktop, 'ArrowDown');
  await press(desktop, 'ArrowDown');
  await until(desktop, 'the third entry', (f) => f.selector === 3);
  await press(desktop, 'Space');
  await untilPage(desktop, 'the privacy page', () => window.testOpened.length > 0);
  assert.deepEqual(await pageValue(desktop, () => window.testOpened), [['https://bastigo.example.com/privacy', '_blank', 'noopener']]);
  await press(desktop, 'Escape');
  await until(desktop, 'the game to go on', (f) => f.pause === 0);

  await desktop.evaluate(() => history.back());
  await until(desktop, 'the back gesture to pause', (f) => f.pause === 1);
  await press(desktop, 'Escape');
  await until(desktop, 'the game to go on', (f) => f.pause === 0);
});

test('a gamepad pauses with start and runs with the d-pad', async () => {
  const setPad = (pressed) =>
    desktop.evaluate((pressed) => {
      const first = window.testPads.length === 0;
      window.testPads = [{
        id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
        timestamp: performance.now(), axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: pressed.includes(i), value: pressed.includes(i) ? 1 : 0 })),
      }];
      if (first) window.dispatchEvent(Object.assign(new Event('gamepadconnected'), { gamepad: window.testPads[0] }));
    }, pressed);
  const start = 9, right = 15;
  await setPad([]);
  const frame = (await lastFrame(desktop)).frame;
  await until(desktop, 'a few frames', (f) => f.frame >= frame + 5);
  await setPad([start]);
  await until(desktop, 'start to pause', (f) => f.pause === 1);
  await setPad([]);
  const paused = (await lastFrame(desktop)).frame;
  await until(desktop, 'a few frames', (f) => f.frame >= paused + 5);
  await setPad([start]);
  await until(desktop, 'start to resume', (f) => f.pause === 0);
  await setPad([]);
  const before = await until(desktop, 'the hero', (f) => f.hero.grounded === 1);
  await setPad([right]);
  await until(desktop, 'the d-pad to run right', (f) => f.hero.x >= before.hero.x + 40);
  await setPad([]);
});

test('the fullscreen button fills the screen and Alt+Enter leaves it, without pausing', async () => {
  await desktop.click('#fullscreen');
  await untilPage(desktop, 'fullscreen', () => document.fullscreenElement !== null);
  // The page hides the button on fullscreenchange, which the browser sends a frame after
  // fullscreenElement is set.
  await untilPage(desktop, 'the button to hide in fullscreen',
    () => document.fullscreenElement !== null && document.getElementById('fullscreen').hidden, 5);
  await desktop.keyboard.down('Alt');
  await desktop.keyboard.press('Enter');
  await desktop.keyboard.up('Alt');
  await untilPage(desktop, 'fullscreen to end', () => document.fullscreenElement === null);
  const f = await lastFrame(desktop);
  await until(desktop, 'a few frames', (g) => g.frame >= f.frame + 10);
  assert.equal((await lastFrame(desktop)).pause, 0);
});

test('what the storage wrote survives a reload and is there before the first scene; the keys play', async () => {
  // Written at the first page's start (storage-check=41) and stored in IndexedDB since.
  assert.equal(await pageValue(desktop, () => Module.storageCheckRead), -1);
  await untilPage(desktop, 'the write to IndexedDB', () => Module.storageSyncs >= 1);
  await open(desktop, '&storage-check=42');
  await until(desktop, 'the title again', (f) => f.scene === 'title' && f.frame >= 10);
  assert.equal(await pageValue(desktop, () => Module.storageCheckRead), 41);
  await screenshot(desktop, 'reloaded.png');
  // The keyboard's way in works on the reloaded page too.
  await press(desktop, 'Space');
  await press(desktop, 'Space');
  await until(desktop, 'the keys to go on to Level1_1', (f) => f.scene === 'Level1_1');
});

test('a phone shows the on-screen keys, sharp on its dense screen, and plays by touch', async () => {
  const phone = await newPage({ width: 844, height: 390, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  await open(phone);
  assert.ok(await pageValue(phone, () => matchMedia('(pointer: coarse)').matches), 'the phone has no coarse pointer');
  await until(phone, 'the title', (f) => f.scene === 'title' && f.frame >= 10);
  const title = viewOf(await screenshot(phone, 'phone-title.png'), await buttonBox(phone, 2));
  assert.equal(title.scale, 3);
  // Page pixels of a view pixel: the view is 3 screen pixels a pixel from (244, 30), 2 a page pixel.
  const lb = letterbox(844 * 2, 390 * 2);
  const at = (vx, vy) => [(lb.x + vx * lb.scale) / 2, (lb.y + vy * lb.scale) / 2];
  // Touch leads to the world map through the title's start control (at view 284,124, 104 x 30).
  await phone.touchscreen.tap(...at(336, 139));
  await until(phone, 'the world map', (f) => f.scene === 'room_worlds');
  // The numbered levels a page leads to are still to come: the touch keys are tried on Level1_1.
  await open(phone, '&scene=Level1_1');
  const start = await until(phone, 'Level1_1', (f) => f.scene === 'Level1_1');
  await until(phone, 'the level to settle', (f) => f.frame >= start.frame + levelFrames);
  const shown = viewOf(await screenshot(phone, 'phone-level.png'), await buttonBox(phone, 2));
  const votes = overlayVotes(shown.rgba, reference.levelKeys, reference.levelPlain);
  assert.ok(votes.on > 4 * votes.off, `no touch overlay on a phone (${JSON.stringify(votes)})`);

  const before = await until(phone, 'the hero', (f) => f.hero && f.hero.grounded === 1);
  await phone.touchscreen.touchStart(...at(118, 170));  // the right arrow
  await until(phone, 'the hero to run right', (f) => f.hero.x >= before.hero.x + 40);
  await phone.touchscreen.touchEnd();
  // Far right on the jump key: only the screen's own pixels put a touch there inside the view.
  await phone.touchscreen.tap(...at(380, 200));
  await until(phone, 'the hero to jump', (f) => f.hero.vsp < 0 && f.hero.grounded === 0);
  await phone.close();
});

test('the address is the command line, and a wrong one stops the page with the game\'s message', async () => {
  const page = await newPage({ width: 800, height: 480 }, false);
  await page.goto(`${base}/index.html?hero=9`, { waitUntil: 'load' });
  await untilPage(page, 'the message', () => !document.getElementById('message').hidden);
  assert.match(await page.$eval('#message', (e) => e.textContent), /--hero: 9 is not within 1 to 8/);
  await page.close();
});

test('no page errors and no complaints from the game', () => {
  assert.deepEqual(problems, []);
});
