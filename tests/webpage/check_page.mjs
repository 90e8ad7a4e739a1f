// Opens a web page written by conetree --html straight from disk (file://) in headless
// Chromium, as a person would by double-clicking it, and checks that it shows the world with
// nothing but the files beside it: every request outside the page's folder is blocked and
// fails the check, and so does any console error, page error or dialog. Then the tree must be
// drawn where its root stands, framed, and a click on the root must collapse its subtree (the
// pixels where the children stood change, Switch0.whichChoice becomes -1) and a second click
// bring it back; pointing at the root must show its name and size in the head-up display
// exactly as the world holds them.
//
//   node check_page.mjs --page FILE --xite-dir DIR --root-name NAME --size-unit TEXT
//                       [--shots DIR]
//
// --xite-dir is the folder whose node_modules holds playwright-core (tests/xite). Exit status:
// 0 the page works; 1 the page is faulty (every complaint is printed); 2 the harness itself
// failed (no Chromium, no playwright-core, bad usage).
// Chromium, the blocked requests, the watchdog and the pointer on the root are
// tests/browser/harness.mjs's, shared by both browser checks.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

import {
  Check, FAULTY, findRoot as findRootNear, press as pressOn, rootState, waitFor as waitForRoot,
} from '../browser/harness.mjs';

const check = new Check('check_page');
const args = check.parseArgs(process.argv.slice(2), {
  page: undefined, 'xite-dir': undefined, 'root-name': undefined, 'size-unit': undefined, shots: null,
});

const pagePath = path.resolve(args.page);
if (!fs.existsSync(pagePath)) check.usageFailure(`no page at ${pagePath}`);
const pageUrl = pathToFileURL(pagePath).href;
const folderUrl = new URL('.', pageUrl).href;

const WIDTH = 640;
const HEIGHT = 480;

const complain = (text) => check.complain(text);
const { complaints } = check;

// The page's own folder and nothing else: not the network, not the rest of the disk.
const allowed = [];
const page = await check.openBrowser({
  playwrightDir: args['xite-dir'],
  width: WIDTH,
  height: HEIGHT,
  own: (url) => url.startsWith(folderUrl),
});
page.on('request', (request) => {
  if (request.url().startsWith(folderUrl)) allowed.push(request.url().slice(folderUrl.length));
});

// ---- pixels -----------------------------------------------------------------------------

// An 8-bit, non-interlaced RGB or RGBA PNG, as Chromium's screenshots are.
function decodePng(png) {
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || ![2, 6].includes(body[9])) throw new Error('unexpected PNG format');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = (raw[y * (stride + 1) + 1 + x] + predictor) & 255;
    }
  }
  return {
    width,
    height,
    at: (x, y) => {
      const i = y * stride + x * channels;
      return [pixels[i], pixels[i + 1], pixels[i + 2]];
    },
  };
}

async function shot(name) {
  const png = await page.screenshot();
  if (args.shots) {
    fs.mkdirSync(args.shots, { recursive: true });
    fs.writeFileSync(path.join(args.shots, `${name}.png`), png);
  }
  return decodePng(png);
}

// The sky and the ground are slate blue; the root is an orange sphere.
const orange = ([r, g, b]) => r > 140 && r > b + 60 && g > b;

// Pixels of the canvas (above the line of help) that differ by more than a little, leaving out
// the head-up display's corner.
function changedPixels(a, b, canvasHeight) {
  let count = 0;
  for (let y = 0; y < canvasHeight; ++y) {
    for (let x = 0; x < a.width; ++x) {
      if (x < a.width / 2 && y < canvasHeight / 5) continue;
      const p = a.at(x, y);
      const q = b.at(x, y);
      if (Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]) > 48) ++count;
    }
  }
  return count;
}

// ---- the world, through X_ITE's scene access ---------------------------------------------

const state = () => rootState(page);
const waitFor = (what, test, timeout) => waitForRoot(page, what, test, timeout);

// Where the root, at the world's origin, is on the screen: seen from the camera as the page
// left it after framing, whose field of view spans the smaller side of the canvas.
const projectRoot = () => page.evaluate(() => {
  const browser = X3D.getBrowser();
  const viewpoint = browser.activeViewpoint.getValue();
  const view = viewpoint.getViewMatrix();
  const [x, y, z] = [view[12], view[13], view[14]];
  const rect = browser.element.getBoundingClientRect();
  const f = 1 / Math.tan(viewpoint.getUserFieldOfView() / 2);
  const half = Math.min(rect.width, rect.height) / 2;
  return {
    x: rect.left + rect.width / 2 + (f * x / -z) * half,
    y: rect.top + rect.height / 2 - (f * y / -z) * half,
    canvasHeight: Math.round(rect.bottom),
  };
});

const findRoot = (projected) => findRootNear(page, projected);
const press = (spot) => pressOn(page, spot);

let step = 'opening the page';
try {
  const started = Date.now();
  await page.goto(pageUrl, { waitUntil: 'load', timeout: 60_000 });
  step = 'showing the world';
  // A page that broke says nothing: once it has complained, a few seconds are enough.
  for (let waited = 0, since = null; ; waited += 250) {
    const world = await page.evaluate(() => document.documentElement.dataset.world);
    if (world === 'shown' || world === 'failed') break;
    if (complaints.length > 0) since ??= waited;
    if (waited >= 90_000 || (since !== null && waited - since >= 5000)) {
      throw new Error(`the page did not show the world within ${waited / 1000} s`);
    }
    await page.waitForTimeout(250);
  }
  const help = await page.locator('#help').textContent();
  if (await page.evaluate(() => document.documentElement.dataset.world) !== 'shown') {
    throw new Error(`the page says: ${help}`);
  }
  console.log(`check_page: the world was shown after ${Date.now() - started} ms; help: ${help}`);
  await page.waitForTimeout(1000);

  step = 'the tree drawn';
  const projected = await projectRoot();
  const first = await shot('shown');
  const near = [];
  for (let dy = -2; dy <= 2; ++dy) {
    for (let dx = -2; dx <= 2; ++dx) near.push(first.at(Math.round(projected.x) + dx, Math.round(projected.y) + dy));
  }
  if (!near.some(orange)) {
    throw new Error(`no orange root sphere at (${projected.x.toFixed(1)}, ${projected.y.toFixed(1)}): ` +
                    `${JSON.stringify(near[12])}`);
  }
  if (projected.x < 0 || projected.x >= WIDTH || projected.y < 0 || projected.y >= projected.canvasHeight) {
    throw new Error('the root is outside the canvas: the tree is not framed');
  }
  await page.waitForTimeout(500);
  const still = changedPixels(first, await shot('still'), projected.canvasHeight);
  if (still > 50) throw new Error(`${still} pixels changed while nothing happened`);

  step = 'pointing at the root';
  const spot = await findRoot(projected);
  const want = [args['root-name']];
  await waitFor(`HudText.string should name the root, its size and "${args['size-unit']}"`,
                (s) => s.hud?.length === 2 && s.hud[0] === want[0] && s.hud[1].endsWith(` ${args['size-unit']}`));
  await page.waitForTimeout(300);
  const before = await shot('pointed');

  step = 'a click on the root';
  await press(spot);
  await waitFor('Switch0.whichChoice should become -1', (s) => s.whichChoice === -1);
  await page.waitForTimeout(500);
  const collapsed = await shot('collapsed');
  const gone = changedPixels(before, collapsed, projected.canvasHeight);
  if (gone < 1000) throw new Error(`only ${gone} pixels changed when the subtree collapsed`);
  if (!orange(collapsed.at(Math.round(spot.x), Math.round(spot.y)))) throw new Error('the root went with its subtree');

  step = 'a second click on the root';
  await press(spot);
  await waitFor('Switch0.whichChoice should become 0', (s) => s.whichChoice === 0);
  await page.waitForTimeout(500);
  const back = changedPixels(before, await shot('expanded'), projected.canvasHeight);
  if (back > gone / 10) throw new Error(`the expanded tree differs from the first in ${back} pixels`);
  console.log(`check_page: root at (${spot.x}, ${spot.y}); collapsing changed ${gone} pixels, ` +
              `expanding again left ${back} different`);

  step = 'the page itself';
  const scripts = await page.evaluate(() => document.scripts.length);
  if (scripts !== 4) throw new Error(`the page holds ${scripts} script elements instead of its own 4`);
  const unexpected = allowed.filter((name) => ![pageUrl.slice(folderUrl.length), 'x_ite.min.js'].includes(name));
  if (unexpected.length > 0) throw new Error(`the page loaded files of its folder beyond x_ite.min.js: ${unexpected.join(', ')}`);
} catch (e) {
  complain(`${step}: ${e.message}`);
  await shot('failed').catch(() => {});
}

if (complaints.length > 0) {
  console.error(`check_page: ${complaints.length} complaint(s) about ${pagePath}`);
  await check.finish(FAULTY);
}
console.log(`check_page: ${pagePath} passed`);
await check.finish(0);
