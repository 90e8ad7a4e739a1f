// Loads a VRML 2.0 world in X_ITE inside headless Chromium and works its root with real
// pointer events: the world must load without a parse error or a console complaint, and
// pressing and pointing at the root must collapse and expand its subtree, show its name and
// size in the head-up display and start and stop its subtree turning, as the options asked.
//
//   node check_world.mjs --world FILE --toggle click|over --hud none|click|over
//                        --rotate none|click|over [--shots DIR]
//
// Exit status: 0 the world behaved; 1 the world is faulty (every complaint is printed);
// 2 the harness itself failed (no Chromium, no X_ITE, bad usage), so that a test expecting a
// faulty world cannot pass on a broken harness.
// Chromium, the blocked requests, the watchdog and the pointer on the root are
// tests/browser/harness.mjs's, shared by both browser checks; X_ITE is the one that
// third_party/x_ite pins for the web page.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import {
  Check, FAULTY, findRoot as findRootNear, press as pressOn, rootState, waitFor as waitForRoot, xiteDist,
} from '../browser/harness.mjs';

const check = new Check('check_world');
const here = path.dirname(fileURLToPath(import.meta.url));

const args = check.parseArgs(process.argv.slice(2),
                             { toggle: 'click', hud: 'none', rotate: 'none', shots: null, world: undefined });
for (const key of ['toggle', 'hud', 'rotate']) {
  if (!['none', 'click', 'over'].includes(args[key])) check.usageFailure(`bad --${key} ${args[key]}`);
}
const worldText = (() => {
  try {
    return fs.readFileSync(args.world);
  } catch (e) {
    check.usageFailure(`cannot read the world: ${e.message}`);
  }
})();

if (!fs.existsSync(path.join(xiteDist, 'x_ite.min.js'))) {
  await check.harnessFailure(`x_ite is not installed in third_party/x_ite (scripts/install-deps runs npm ci there)`);
}

// The world gets a fixed canvas so that the projection of the root is the same on every run.
const WIDTH = 640;
const HEIGHT = 480;
const PAGE = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>world</title>
<script src="/x_ite/x_ite.min.js"></script>
<style>html, body { margin: 0; padding: 0; overflow: hidden; background: #000; }
x3d-canvas { display: block; width: ${WIDTH}px; height: ${HEIGHT}px; }</style></head>
<body><x3d-canvas splashScreen="false" contextMenu="false" notifications="false"></x3d-canvas>
</body></html>`;
const TYPES = {
  '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.wasm': 'application/wasm', '.png': 'image/png', '.jpg': 'image/jpeg', '.svg': 'image/svg+xml',
  '.ttf': 'font/ttf', '.otf': 'font/otf', '.woff': 'font/woff', '.woff2': 'font/woff2',
};

const complain = (text) => check.complain(text);
const origin = await check.serve((url, send) => {
  if (url.pathname === '/') return send(200, 'text/html; charset=utf-8', PAGE);
  if (url.pathname === '/world.wrl') return send(200, 'model/vrml', worldText);
  if (url.pathname.startsWith('/x_ite/')) {
    const file = path.normalize(path.join(xiteDist, decodeURIComponent(url.pathname.slice(7))));
    if (file.startsWith(xiteDist + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile()) {
      return send(200, TYPES[path.extname(file)] ?? 'application/octet-stream', fs.readFileSync(file));
    }
  }
  if (url.pathname !== '/favicon.ico') complain(`the page asked for ${url.pathname}, which is not there`);
  return send(404, 'text/plain', 'not found');
});

// Nothing but this machine's server: a world or X_ITE reaching out would make the test depend
// on the network, and is a complaint of its own.
const page = await check.openBrowser({
  playwrightDir: here, width: WIDTH, height: HEIGHT, own: (url) => new URL(url).hostname === '127.0.0.1',
});

async function shot(name) {
  if (!args.shots) return;
  fs.mkdirSync(args.shots, { recursive: true });
  await page.screenshot({ path: path.join(args.shots, `${name}.png`) }).catch(() => {});
}

try {
  await page.goto(`${origin}/`, { waitUntil: 'load', timeout: 60_000 });
  await page.waitForFunction(() => typeof X3D !== 'undefined' && X3D.getBrowser(), null, { timeout: 60_000 });
} catch (e) {
  await check.harnessFailure(`X_ITE did not start: ${e.message}`);
}

const load = await page.evaluate(async () => {
  const browser = X3D.getBrowser();
  try {
    await browser.loadURL(new X3D.MFString('/world.wrl'));
    return { ok: true, version: `${browser.getName()} ${browser.getVersion()}` };
  } catch (e) {
    return { ok: false, error: String(e?.message ?? e) };
  }
});
if (!load.ok) {
  complain(`X_ITE could not load the world: ${load.error}`);
  await shot('load-failed');
  await check.finish(FAULTY);
}
console.log(`check_world: ${load.version} loaded ${args.world}`);

// Scripts and fonts settle during the first frames; a complaint from them is a load complaint.
await page.waitForTimeout(500);
await shot('loaded');
if (check.complaints.length > 0) await check.finish(FAULTY);

// ---- interactions on the root ----------------------------------------------------------

const state = () => rootState(page);
const waitFor = (what, test, timeout) => waitForRoot(page, what, test, timeout);

// The root's subtree turns when Trans0's rotation keeps changing. The clock runs on wall time,
// so on a busy machine with few frames a change may take a while to show; standing still is
// judged over a full second after the event has had its frames.
const rotation = async () => {
  const r = (await state()).rotation;
  if (!r) throw new Error('the world has no Trans0 node to turn the root subtree');
  return r;
};
const differ = (a, b) => a.reduce((sum, v, i) => sum + Math.abs(v - b[i]), 0) > 1e-3;

async function expectTurning(expected, when) {
  await page.waitForTimeout(300);
  const first = await rotation();
  if (expected) {
    const end = Date.now() + 10_000;
    while (Date.now() < end) {
      await page.waitForTimeout(200);
      if (differ(first, await rotation())) return;
    }
    throw new Error(`${when}: the root subtree does not turn (Trans0.rotation stays ${first.join(' ')})`);
  }
  await page.waitForTimeout(1000);
  const second = await rotation();
  if (differ(first, second)) {
    throw new Error(`${when}: the root subtree turns (Trans0.rotation went from ${first.join(' ')} ` +
                    `to ${second.join(' ')}), expected it to stand still`);
  }
}

// Where the root is on the screen: the root stands at the world's origin (the writer puts no
// transform above it), seen from the bound viewpoint, whose field of view spans the smaller
// side of the canvas.
const projected = await page.evaluate(({ width, height }) => {
  const browser = X3D.getBrowser();
  const vp = browser.activeViewpoint;
  const position = vp ? [vp.position.x, vp.position.y, vp.position.z] : [0, 0, 10];
  const o = vp ? [vp.orientation.x, vp.orientation.y, vp.orientation.z, vp.orientation.angle] : [0, 0, 1, 0];
  const fov = vp && vp.fieldOfView > 0 && vp.fieldOfView < Math.PI ? vp.fieldOfView : Math.PI / 4;
  // The point relative to the eye, turned back by the viewpoint's orientation (Rodrigues).
  const d = [0 - position[0], 0 - position[1], 0 - position[2]];
  const len = Math.hypot(o[0], o[1], o[2]) || 1;
  const k = [o[0] / len, o[1] / len, o[2] / len];
  const a = -o[3];
  const dot = k[0] * d[0] + k[1] * d[1] + k[2] * d[2];
  const cross = [k[1] * d[2] - k[2] * d[1], k[2] * d[0] - k[0] * d[2], k[0] * d[1] - k[1] * d[0]];
  const c = [0, 1, 2].map((i) => d[i] * Math.cos(a) + cross[i] * Math.sin(a) + k[i] * dot * (1 - Math.cos(a)));
  const f = 1 / Math.tan(fov / 2);
  const half = Math.min(width, height) / 2;
  const rect = browser.element.getBoundingClientRect();
  return {
    x: rect.left + width / 2 + (f * c[0] / -c[2]) * half,
    y: rect.top + height / 2 - (f * c[1] / -c[2]) * half,
    depth: -c[2],
  };
}, { width: WIDTH, height: HEIGHT });

const findRoot = () => findRootNear(page, projected);
const press = (spot) => pressOn(page, spot);

async function pointAwayAndBack(spot) {
  // The top right corner is sky in the first view: nothing of the tree is there.
  await page.mouse.move(WIDTH - 5, 5, { steps: 4 });
  await waitFor('pointer off the root', (s) => s.isOver === false, 5000);
  await page.mouse.move(spot.x, spot.y, { steps: 4 });
  await waitFor('pointer back over the root', (s) => s.isOver === true, 5000);
}

// The head-up display names the root and its size: the first DrawDir is the root, and its
// ShowFilename node carries the text the display should get.
function expectedHud() {
  const text = worldText.toString('latin1');
  const root = /DrawDir\s*\{[^}]*?filename\s+"([^"]*)"/.exec(text.slice(text.search(/\bGroup\s*\{/)));
  const show = /DEF\s+ShowFilename0\s+ShowFilename\s*\{\s*filename\s+"([^"]*)"\s+filesize\s+"([^"]*)"/.exec(text);
  if (!root) throw new Error('the world has no DrawDir for the root');
  if (!show) throw new Error('the world has no ShowFilename0 for the root');
  if (show[1] !== root[1]) throw new Error(`ShowFilename0 names "${show[1]}", the root is "${root[1]}"`);
  return [show[1], show[2]];
}

async function expectChoice(expected, when) {
  await waitFor(`${when}: Switch0.whichChoice should become ${expected}`, (s) => s.whichChoice === expected);
}

async function expectHud(when) {
  const want = expectedHud();
  await waitFor(`${when}: HudText.string should become ${JSON.stringify(want)}`,
                (s) => JSON.stringify(s.hud) === JSON.stringify(want));
}

async function expectNoChange(before, when) {
  await page.waitForTimeout(400);
  const now = await state();
  if (now.whichChoice !== before.whichChoice) {
    throw new Error(`${when}: Switch0.whichChoice changed from ${before.whichChoice} to ${now.whichChoice}`);
  }
  if (JSON.stringify(now.hud) !== JSON.stringify(before.hud)) {
    throw new Error(`${when}: HudText.string changed to ${JSON.stringify(now.hud)}`);
  }
}

const steps = [];
let step = 'start';
try {
  step = 'first state';
  const initial = await state();
  if (initial.whichChoice !== 0) throw new Error(`Switch0.whichChoice is ${initial.whichChoice}, expected 0`);
  if (args.hud !== 'none' && initial.hud === null) throw new Error('the world has no HudText node');
  if (args.rotate !== 'none') await expectTurning(false, 'before any event');

  step = 'pointing at the root';
  const spot = await findRoot();
  steps.push(`root found at (${spot.x}, ${spot.y}), projected (${projected.x.toFixed(1)}, ${projected.y.toFixed(1)})`);
  if (args.toggle === 'over') await expectChoice(-1, step);
  if (args.hud === 'over') await expectHud(step);
  if (args.rotate === 'over') await expectTurning(true, step);
  if (args.toggle !== 'over' && args.hud !== 'over') await expectNoChange(initial, step);
  if (args.rotate === 'click') await expectTurning(false, step);
  await shot('pointed');

  step = 'first press on the root';
  const beforePress = await state();
  await press(spot);
  if (args.toggle === 'click') await expectChoice(-1, step);
  if (args.hud === 'click') await expectHud(step);
  if (args.rotate === 'click') await expectTurning(true, step);
  if (args.toggle !== 'click' && args.hud !== 'click') await expectNoChange(beforePress, step);
  await shot('pressed');

  step = 'second press on the root';
  await press(spot);
  if (args.toggle === 'click') await expectChoice(0, step);
  if (args.rotate === 'click') await expectTurning(false, step);
  if (args.toggle === 'over') await expectChoice(-1, step);
  if (args.rotate === 'over') await expectTurning(true, step);

  step = 'pointing away from the root and back';
  await pointAwayAndBack(spot);
  if (args.toggle === 'over') await expectChoice(0, step);
  if (args.rotate === 'over') await expectTurning(false, step);
  if (args.toggle === 'click') await expectChoice(0, step);
  await shot('done');
  steps.push('collapse, expand' + (args.hud !== 'none' ? ', head-up display' : '') +
             (args.rotate !== 'none' ? ', start and stop of the turning' : '') + ' all worked');
} catch (e) {
  complain(e.message.startsWith(step) ? e.message : `${step}: ${e.message}`);
  await shot('failed');
}

for (const s of steps) console.log(`check_world: ${s}`);
if (check.complaints.length > 0) {
  for (const n of check.notes) console.log(`check_world: note: ${n}`);
  console.error(`check_world: ${check.complaints.length} complaint(s) about ${args.world}`);
  await check.finish(FAULTY);
}
console.log(`check_world: ${args.world} passed`);
await check.finish(0);
