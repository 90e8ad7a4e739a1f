// What the browser checks (tests/webpage/check_page.mjs, tests/xite/check_world.mjs) share: one
// verdict (0 passed, 1 faulty, 2 the harness itself failed, so that a test expecting a faulty
// result cannot pass on a broken harness), Debian's Chromium started headless on the software
// renderer, every request beyond what the check allows blocked and complained of, a watchdog
// against a hung browser, a local server, and the pointer worked on the root of a world.
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const FAULTY = 1;
export const HARNESS = 2;

// X_ITE as third_party/x_ite pins it: the files of the web page and of the world check alike.
export const xiteDist = path.resolve(path.dirname(fileURLToPath(import.meta.url)),
                                     '../../third_party/x_ite/node_modules/x_ite/dist');

const chromiumPath = '/usr/bin/chromium';
// A browser that stops answering must not hold the test until CTest kills it (at 180 s and
// more): the check fails with what it has seen so far.
const WATCHDOG_MS = 150_000;
// The software renderer reports its own slow paths as console warnings: about the machine, not
// about what is checked.
const driverNote = /GL Driver Message|GPU stall due to ReadPixels|Automatic fallback to software WebGL/;

export class Check {
  // `name` starts every line the check prints.
  constructor(name) {
    this.name = name;
    this.complaints = [];
    this.notes = [];
    this.cleanUps = [];
    // An exception nobody expected is the harness breaking (a crashed browser, a lost pipe),
    // not a verdict.
    process.on('uncaughtException', (e) => this.harnessFailure(`unexpected: ${e.stack ?? e}`));
  }

  // Messages may quote a whole data: URL; the start tells what happened.
  complain(text) {
    const shown = text.length > 400 ? `${text.slice(0, 400)}...` : text;
    this.complaints.push(shown);
    console.error(`${this.name}: ${shown}`);
  }

  // Tears down what was set up, last first, and exits with `status`.
  async finish(status) {
    for (const cleanUp of this.cleanUps.splice(0).reverse()) await cleanUp().catch(() => {});
    process.exit(status);
  }

  // Before anything needs tearing down.
  usageFailure(message) {
    console.error(`${this.name}: harness: ${message}`);
    process.exit(HARNESS);
  }

  async harnessFailure(message) {
    console.error(`${this.name}: harness: ${message}`);
    await this.finish(HARNESS);
  }

  // --key value pairs over `defaults`; a key whose default is undefined must be given.
  parseArgs(argv, defaults) {
    const args = { ...defaults };
    for (let i = 0; i < argv.length; i += 2) {
      const key = argv[i]?.replace(/^--/, '');
      if (!(key in args) || argv[i + 1] === undefined) this.usageFailure(`bad argument ${argv[i]}`);
      args[key] = argv[i + 1];
    }
    for (const [key, value] of Object.entries(args)) {
      if (value === undefined) this.usageFailure(`no --${key} given`);
    }
    return args;
  }

  // Serves `handle(url, send)` on 127.0.0.1 until the end; the origin, such as
  // http://127.0.0.1:PORT.
  async serve(handle) {
    const server = http.createServer((req, res) => {
      const send = (status, type, body) => { res.writeHead(status, { 'content-type': type }); res.end(body); };
      handle(new URL(req.url, 'http://127.0.0.1'), send);
    });
    await new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(0, '127.0.0.1', resolve);
    }).catch((e) => this.harnessFailure(`cannot serve on 127.0.0.1: ${e.message}`));
    this.cleanUps.push(async () => server.close());
    return `http://127.0.0.1:${server.address().port}`;
  }

  // Headless Chromium with a page of `width` x `height`, playwright-core taken from the
  // node_modules of `playwrightDir` (tests/xite), and the watchdog started. Requests for which
  // `own(url)` holds go through, and their failures are complaints; any other is blocked and a
  // complaint of its own, unless it is for data the page holds (data:, blob:). Console errors
  // and warnings, page errors and dialogs are complaints; other console messages are notes.
  async openBrowser({ playwrightDir, width, height, own }) {
    let chromium;
    try {
      ({ chromium } = createRequire(path.join(path.resolve(playwrightDir), 'package.json'))('playwright-core'));
    } catch (e) {
      await this.harnessFailure(`playwright-core is not installed in ${playwrightDir} (scripts/install-deps runs npm ci there): ${e.message}`);
    }
    if (!fs.existsSync(chromiumPath)) await this.harnessFailure(`${chromiumPath} is missing (scripts/install-deps installs chromium)`);

    const profile = fs.mkdtempSync(path.join(os.tmpdir(), `quorbel-${this.name}-`));
    this.cleanUps.push(async () => fs.rmSync(profile, { recursive: true, force: true }));
    const watchdog = setTimeout(() => {
      this.complain(`no result within ${WATCHDOG_MS / 1000} s; the page or the browser hung`);
      // Closing a hung browser may hang too.
      setTimeout(() => process.exit(FAULTY), 10_000).unref();
      this.finish(FAULTY);
    }, WATCHDOG_MS);
    this.cleanUps.push(async () => clearTimeout(watchdog));

    let context;
    try {
      context = await chromium.launchPersistentContext(profile, {
        executablePath: chromiumPath,
        headless: true,
        viewport: { width, height },
        args: [
          '--headless', '--no-sandbox', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
          '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
        ],
      });
    } catch (e) {
      await this.harnessFailure(`cannot start Chromium: ${e.message}`);
    }
    this.cleanUps.push(() => context.close());

    await context.route('**/*', (route) => {
      const url = route.request().url();
      if (own(url)) return route.continue();
      if (!/^(data|blob):/.test(url)) this.complain(`blocked a request to ${url}`);
      return route.abort();
    });

    const page = context.pages()[0] ?? (await context.newPage());
    page.on('console', (message) => {
      const text = message.text();
      const type = message.type();
      if (driverNote.test(text)) return;
      if (type === 'error' || type === 'warning') this.complain(`console ${type}: ${text}`);
      else this.notes.push(`console ${type}: ${text}`);
    });
    page.on('pageerror', (error) => this.complain(`page error: ${error.message}`));
    page.on('requestfailed', (request) => {
      if (own(request.url())) this.complain(`request failed: ${request.url()}: ${request.failure()?.errorText}`);
    });
    page.on('dialog', (dialog) => {
      this.complain(`the page opened a ${dialog.type()} dialog: ${JSON.stringify(dialog.message())}`);
      dialog.dismiss().catch(() => {});
    });
    return page;
  }
}

// The fields of the root's nodes that the checks look at, through X_ITE's scene access; null for
// a node the world does not have.
export const rootState = (page) => page.evaluate(() => {
  const scene = X3D.getBrowser().currentScene;
  const named = (name) => { try { return scene.getNamedNode(name); } catch { return null; } };
  const touch = named('Touch0');
  const hud = named('HudText');
  const r = named('Trans0')?.rotation;
  return {
    isOver: touch?.isOver ?? null,
    isActive: touch?.isActive ?? null,
    whichChoice: named('Switch0')?.whichChoice ?? null,
    hud: hud ? Array.from({ length: hud.string.length }, (_, i) => hud.string[i]) : null,
    rotation: r ? [r.x, r.y, r.z, r.angle] : null,
  };
});

// The root's state once `test` holds of it; fails after `timeout` ms with `what` and the last
// state seen.
export async function waitFor(page, what, test, timeout = 10_000) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    last = await rootState(page);
    if (test(last)) return last;
    if (Date.now() > end) throw new Error(`${what}; last seen ${JSON.stringify(last)}`);
    await page.waitForTimeout(100);
  }
}

// Where the pointer makes the root's own sensor report the pointer over it: the `projected`
// spot, or should rounding miss, the spots around it, nearest first, within the sphere's size.
export async function findRoot(page, projected) {
  const offsets = [[0, 0]];
  for (const r of [4, 8, 12]) {
    for (let i = 0; i < 8; ++i) offsets.push([r * Math.cos(i * Math.PI / 4), r * Math.sin(i * Math.PI / 4)]);
  }
  for (const [dx, dy] of offsets) {
    const spot = { x: Math.round(projected.x + dx), y: Math.round(projected.y + dy) };
    await page.mouse.move(spot.x, spot.y, { steps: 2 });
    try {
      await waitFor(page, 'pointer over the root', (s) => s.isOver === true, 1500);
      return spot;
    } catch {
      // the next spot
    }
  }
  throw new Error(`the root's TouchSensor Touch0 never reported the pointer over it near ` +
                  `(${projected.x.toFixed(1)}, ${projected.y.toFixed(1)})`);
}

// A click on `spot` that the root's sensor saw pressed and released.
export async function press(page, spot) {
  await page.mouse.move(spot.x, spot.y);
  await page.mouse.down();
  await waitFor(page, 'Touch0 active while pressed', (s) => s.isActive === true, 5000);
  await page.mouse.up();
  await waitFor(page, 'Touch0 inactive after release', (s) => s.isActive === false, 5000);
}
