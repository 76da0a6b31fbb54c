// The page's smoothness on large levels, in headless Chromium: the longest
// main-thread tasks (a `longtask` observer) while a level opens, while the
// whole path is dragged about and zoomed, and while the path is panned
// close up. It reports figures; nothing here passes or fails on time.
//
//   node bench/page_bench.mjs [SITE_DIR [LEVEL...]]
//
// SITE_DIR defaults to build-web/site, opened from its folder (file://).
// Without levels it writes two generated ones to build-web/bench-levels/ (a
// 37,000-tile and a 270,000-tile path that wanders and crosses itself, with
// midspins) and adds any level of ../shared/levels with 30,000 tiles or more.
// playwright-core comes from the browser test's packages: run
// `(cd tests/web && npm ci)` first.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';
import {fileURLToPath, pathToFileURL} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');
const require = createRequire(path.join(root, 'tests/web/package.json'));
const {chromium} = require('playwright-core');

const siteDir = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));
const levelDir = path.join(root, 'build-web/bench-levels');

// A path of `tiles` angle tiles: runs of straight tiles and turns of every
// size, a midspin now and then, drifting so that it covers an area and
// crosses itself as real levels do. Seeded, so every run draws the same.
export function writeWanderingLevel(file, tiles) {
  let seed = 12345;
  const random = () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 2 ** 32);
  const angles = [];
  let heading = 0;
  while (angles.length < tiles) {
    const run = 1 + Math.floor(random() * 12);
    for (let k = 0; k < run && angles.length < tiles; ++k) angles.push(heading);
    if (random() < 0.08 && angles.length < tiles) angles.push(999);
    heading = (heading + [15, 30, 45, 60, 90, 120, 180, 270, 300, 330][Math.floor(random() * 10)]) % 360;
  }
  const events = [];
  for (let f = 1; f < tiles; f += 7) events.push(`\t\t{ "floor": ${f}, "eventType": "Twirl" }`);
  fs.writeFileSync(file, `{\n\t"angleData": [${angles.join(', ')}],\n\t"settings":\n\t{\n\t\t"bpm": 150\n\t},\n` +
                         `\t"actions":\n\t[\n${events.join(',\n')}\n\t]\n}\n`);
  return file;
}

function levels() {
  const given = process.argv.slice(3);
  if (given.length) return given.map((g) => path.resolve(g));
  fs.mkdirSync(levelDir, {recursive: true});
  const made = [[37000, 'wander-37k.adofai'], [270000, 'wander-270k.adofai']].map(([tiles, name]) => {
    const file = path.join(levelDir, name);
    return fs.existsSync(file) ? file : writeWanderingLevel(file, tiles);
  });
  const shared = path.resolve(root, '../shared/levels');
  const real = fs.existsSync(shared)
    ? fs.readdirSync(shared).filter((n) => n.endsWith('.adofai')).map((n) => path.join(shared, n))
      .filter((f) => fs.statSync(f).size > 400000) : [];
  return [...made, ...real];
}

const longest = (tasks) => tasks.reduce((a, b) => Math.max(a, b), 0);
const summary = (tasks) => `longest ${longest(tasks).toFixed(0)} ms, ${tasks.length} over 50 ms` +
  (tasks.length ? `, ${tasks.reduce((a, b) => a + b, 0).toFixed(0)} ms in all` : '');

async function measure(page, what) {
  await page.evaluate(() => { window.longTasks = []; });
  await what();
  // The last frame's task is reported after it ends.
  await page.waitForTimeout(300);
  return page.evaluate(() => window.longTasks.slice());
}

async function drag(page, box, moves) {
  const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  for (let k = 0; k < moves; ++k) {
    const a = k / moves * 4 * Math.PI;
    await page.mouse.move(cx + Math.cos(a) * box.width / 4, cy + Math.sin(a) * box.height / 4);
  }
  await page.mouse.up();
}

async function zoomWithWheel(page, box, steps, delta) {
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.keyboard.down('Control');
  for (let k = 0; k < steps; ++k) {
    await page.mouse.wheel(0, delta);
    await page.waitForTimeout(16);
  }
  await page.keyboard.up('Control');
}

async function benchLevel(context, file) {
  const page = await context.newPage();
  await page.setViewportSize({width: 1440, height: 900});
  await page.addInitScript(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration)))
      .observe({type: 'longtask', buffered: true});
  });
  await page.goto(pathToFileURL(path.join(siteDir, 'index.html')).href);
  await page.waitForTimeout(500);
  const name = path.basename(file);
  const figures = {};
  figures.open = await measure(page, async () => {
    await page.setInputFiles('#file', file);
    await page.waitForFunction((n) => document.getElementById('level-name').textContent.startsWith(n + ' ') &&
                                      document.getElementById('progress').hidden, name, {timeout: 120000});
    await page.waitForTimeout(500);
  });
  const tiles = await page.textContent('#fact-tiles');
  await page.locator('#path').scrollIntoViewIfNeeded();
  const box = await page.locator('#path').boundingBox();
  figures['pan whole path'] = await measure(page, () => drag(page, box, 60));
  figures['zoom in and out'] = await measure(page, async () => {
    await zoomWithWheel(page, box, 12, -240);
    await zoomWithWheel(page, box, 12, 240);
  });
  await page.click('#zoom-fit');
  await zoomWithWheel(page, box, 6, -240);
  figures['pan zoomed in'] = await measure(page, () => drag(page, box, 60));
  await page.close();
  console.log(`${name} (${tiles} tiles):`);
  for (const [what, tasks] of Object.entries(figures)) console.log(`  ${what.padEnd(16)} ${summary(tasks)}`);
  return figures;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tiletune-bench-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  try {
    for (const file of levels()) await benchLevel(context, file);
  } finally {
    await context.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}
