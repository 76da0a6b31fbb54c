// The page in a real browser: headless Chromium, driven through
// playwright-core, loads the built site from a local static server (and
// from its folder, as file://), runs both passes on levels chosen or
// dropped onto it with circles typed or picked on the path, downloads each
// output and requires it byte for byte equal to what the native tool writes
// for the same level and answers (given through a pipe).
//
//   node tests/web/page_test.mjs [SITE_DIR [NATIVE_TOOL [OUTPUT_DIR [ZIP...]]]]
//
// Defaults: build-web/site, build/tiletune, build-web/test-output (for the
// screenshots and generated levels). Each ZIP (the Windows download, the
// page's own) is unpacked and its page/index.html opened from the folder;
// without any, the page's zip in build-web is tried when it exists. Levels
// in ../shared/levels are tried when that folder exists.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {chromium} from 'playwright-core';
import {writeWanderingLevel} from '../../bench/page_bench.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const siteDir = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));
const nativeTool = path.resolve(process.argv[3] || path.join(root, 'build/tiletune'));
const outputDir = path.resolve(process.argv[4] || path.join(root, 'build-web/test-output'));
const sharedLevels = path.resolve(root, '../shared/levels');
const zipsGiven = process.argv.slice(5).map((z) => path.resolve(z));
const buildWeb = path.join(root, 'build-web');
const zips = zipsGiven.length ? zipsGiven : fs.existsSync(buildWeb)
  ? fs.readdirSync(buildWeb).filter((n) => /^tiletune-.*-page\.zip$/.test(n)).map((n) => path.join(buildWeb, n)) : [];

const OUTPUT_NAMES = {1: 'less_midspin_bug.adofai', 2: 'get_speed.adofai'};

// ---- the native tool, run as a script would: answers piped in ----

function answersFor(pass, circles) {
  if (pass === 1) return '1\n';
  return `2\n${circles.length}\n` + circles.map((c) => `${c.start}\n${c.end}\n${c.bpm}\n`).join('');
}

function runNative(levelName, levelBytes, pass, circles, extraArgs = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tiletune-web-native-'));
  try {
    fs.writeFileSync(path.join(dir, levelName), levelBytes);
    const run = spawnSync(nativeTool, [...extraArgs, levelName], {cwd: dir, input: answersFor(pass, circles),
                                                                 maxBuffer: 1 << 28});
    const outputPath = path.join(dir, OUTPUT_NAMES[pass]);
    const csvPath = path.join(dir, 'changes.csv');
    const timelinePath = path.join(dir, 'timeline.csv');
    return {
      status: run.status,
      // The page names the output as its download, without a folder.
      err: run.stderr.toString('utf8').split(fs.realpathSync(dir) + path.sep).join(''),
      output: fs.existsSync(outputPath) ? fs.readFileSync(outputPath) : null,
      csv: fs.existsSync(csvPath) ? fs.readFileSync(csvPath) : null,
      timeline: fs.existsSync(timelinePath) ? fs.readFileSync(timelinePath) : null,
    };
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

const nativeHasChangeList = () =>
  spawnSync(nativeTool, ['--help']).stdout.toString().includes('--changes');

// ---- a static server for the built site, on a loopback port ----

const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css'};

function startServer() {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(siteDir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(siteDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- the page, as a person uses it ----

let server, context, profileDir, baseUrl;
const pageErrors = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(siteDir, 'tiletune.js')), `no built site in ${siteDir}`);
  assert.ok(fs.existsSync(nativeTool), `no native tool at ${nativeTool}`);
  fs.mkdirSync(outputDir, {recursive: true});
  server = await startServer();
  baseUrl = `http://127.0.0.1:${server.address().port}/`;
  profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tiletune-web-profile-'));
  context = await chromium.launchPersistentContext(profileDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
    viewport: {width: 1280, height: 900},
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  // However the tests ended: the browser, its profile and the server go.
  await context?.close().catch(() => {});
  if (profileDir) fs.rmSync(profileDir, {recursive: true, force: true});
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
});

async function openPage(url = baseUrl) {
  const page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  // Nothing but the page's own files may be asked for.
  page.on('request', (request) => {
    const asked = request.url();
    if (!asked.startsWith(url.startsWith('file:') ? 'file:' : baseUrl) && !asked.startsWith('blob:') &&
        !asked.startsWith('data:')) {
      pageErrors.push(`request outside the page: ${asked}`);
    }
  });
  page.setDefaultTimeout(60000);
  // Every page starts in Korean, the console's language, whatever an
  // earlier test switched to.
  await page.addInitScript(() => {
    try { localStorage.setItem('tiletune-language', 'ko'); } catch { /* no storage from a folder */ }
  });
  await page.goto(url);
  return page;
}

async function withPage(run, url) {
  const page = await openPage(url);
  try {
    return await run(page);
  } finally {
    await page.close();
  }
}

const levelFacts = (page) => page.evaluate(() => {
  const match = /(\d+)\s*$/.exec(document.getElementById('fact-range').textContent);
  return {
    tiles: Number(document.getElementById('fact-tiles').textContent),
    lastCircleFloor: match ? Number(match[1]) : 0,
    error: document.getElementById('level-error').textContent,
  };
});

// Chooses (or drops) a level and waits until the page has read it.
async function chooseLevel(page, name, bytesOrPath, how = 'choose') {
  const before = await page.evaluate(() => document.getElementById('level-name').textContent);
  if (how === 'choose') {
    await page.setInputFiles('#file', typeof bytesOrPath === 'string' ? bytesOrPath
      : {name, mimeType: 'application/octet-stream', buffer: bytesOrPath});
  } else {
    await page.evaluate(({name, base64}) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const data = new DataTransfer();
      data.items.add(new File([bytes], name));
      document.getElementById('drop').dispatchEvent(
        new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
    }, {name, base64: Buffer.from(bytesOrPath).toString('base64')});
  }
  await page.waitForFunction(([n, old]) => {
    const shown = document.getElementById('level-name').textContent;
    return shown.startsWith(n + ' ') && shown !== old && document.getElementById('progress').hidden;
  }, [name, before]);
  return levelFacts(page);
}

async function choosePass(page, pass) {
  await page.check(`input[name="pass"][value="${pass}"]`);
}

async function typeCircles(page, circles) {
  for (const circle of circles) {
    await page.click('#add-circle');
    const row = page.locator('#circles tbody tr').last();
    await row.locator('.start').fill(String(circle.start));
    await row.locator('.end').fill(String(circle.end));
    await row.locator('.bpm').fill(String(circle.bpm));
    // A field is judged once it is left.
    await row.locator('.bpm').blur();
  }
}

const tilePoint = (page, floor) => page.evaluate((f) => window.tiletune.tilePoint(f), floor);

// Screenshots of the whole page: the chart draws once it is on screen, as a
// person scrolling down sees it.
async function fullScreenshot(page, file) {
  if (await page.locator('#chart-canvas').isVisible()) {
    await page.locator('#chart-canvas').scrollIntoViewIfNeeded();
    await page.waitForTimeout(300);
  }
  await page.screenshot({path: path.join(outputDir, file), fullPage: true});
}

// The wheel zooms a view only with Ctrl held; a plain wheel scrolls the page.
async function ctrlWheel(page, deltaY) {
  await page.keyboard.down('Control');
  await page.mouse.wheel(0, deltaY);
  await page.keyboard.up('Control');
}

// Zooms in on the tile of `floor`, as a person would before clicking it,
// until it stands clear of its neighbours; returns where it lies.
async function zoomOn(page, floor) {
  await page.click('#zoom-fit');
  await page.locator('#path').scrollIntoViewIfNeeded();
  for (let tries = 0; tries < 40; ++tries) {
    const p = await tilePoint(page, floor);
    const near = await tilePoint(page, floor > 0 ? floor - 1 : floor + 1);
    if (Math.hypot(p.x - near.x, p.y - near.y) >= 16) return p;
    await page.mouse.move(p.x, p.y);
    await ctrlWheel(page, -400);
    await page.waitForTimeout(30);
  }
  assert.fail(`could not zoom in on floor ${floor}`);
}

// Clicks the tile of `floor`; where tiles lie on one another the page asks
// which one was meant, and this answers.
async function clickTile(page, floor) {
  const p = await zoomOn(page, floor);
  await page.mouse.click(p.x, p.y);
  if (await page.locator('#floor-choice').isVisible()) await page.click(`#floor-choice button[data-floor="${floor}"]`);
}

// The first floor from `from` towards `to` whose tile no other tile covers,
// so that a click on it means that floor alone; -1 when none of the first
// few hundred is.
async function clearFloor(page, from, to) {
  return page.evaluate(([from, to]) => {
    const points = [];
    const floors = Number(document.getElementById('fact-tiles').textContent);
    for (let f = 0; f <= floors; ++f) points.push(window.tiletune.tilePoint(f));
    const gaps = [];
    for (let f = 1; f < points.length; ++f) gaps.push(Math.hypot(points[f].x - points[f - 1].x, points[f].y - points[f - 1].y));
    const tile = gaps.sort((a, b) => a - b)[Math.floor(gaps.length / 2)];
    const alone = (f) => points.every((q, g) => g === f || Math.hypot(q.x - points[f].x, q.y - points[f].y) > 0.3 * tile);
    const step = from <= to ? 1 : -1;
    for (let f = from, tried = 0; f !== to + step && tried < 300; f += step, ++tried) if (alone(f)) return f;
    return -1;
  }, [from, to]);
}

// Picks each circle's floors on the path (a click on its start, then one on
// its end) and types only its BPM.
async function pickCircles(page, circles) {
  for (const circle of circles) {
    await page.click('#add-circle');
    await clickTile(page, circle.start);
    await clickTile(page, circle.end);
    const row = page.locator('#circles tbody tr').last();
    assert.equal(await row.locator('.start').inputValue(), String(circle.start), 'start picked on the path');
    assert.equal(await row.locator('.end').inputValue(), String(circle.end), 'end picked on the path');
    await row.locator('.bpm').fill(String(circle.bpm));
  }
}

// Runs the pass on the page; returns what it showed and the downloaded file.
async function runOnPage(page, pass, circles, how = 'type') {
  await choosePass(page, pass);
  if (pass === 2) await (how === 'click' ? pickCircles : typeCircles)(page, circles);
  await page.waitForFunction(() => window.tiletune.answersChecked());
  if (await page.locator('#run').isDisabled()) {
    const refusals = await page.locator('#circles .message, #level-error').allTextContents();
    return {refusedBeforeRun: refusals.filter(Boolean).join(' / '), downloadOffered: false};
  }
  await page.click('#run');
  await page.waitForSelector('#result-section', {state: 'visible'});
  return readResult(page);
}

async function readResult(page) {
  // The page moves the focus to the result in the frame after it is laid
  // out; on a busy machine that frame may come a little later.
  await page.waitForFunction(() => document.activeElement.id === 'result-heading', null, {timeout: 5000})
    .catch(() => {});
  const shown = {
    error: await page.locator('#error').isVisible() ? await page.textContent('#error') : null,
    summary: await page.textContent('#summary'),
    downloadOffered: await page.locator('#download').isVisible(),
    // Where the result was left, before anything else is clicked.
    focused: await page.evaluate(() => document.activeElement.id),
    heading: await page.locator('#result-heading').boundingBox(),
    output: null,
    outputName: null,
  };
  if (shown.downloadOffered) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    shown.outputName = download.suggestedFilename();
    shown.output = fs.readFileSync(await download.path());
    // Whatever a test compares it with, a download the page calls a
    // success is a whole level: the tool reads it to its end.
    if (shown.error === null) {
      const check = spawnSync(nativeTool, ['--lang', 'en', '-n', '--speed', await download.path()]);
      assert.equal(check.status, 0, `the download is not a whole level: ${check.stderr}`);
    }
  }
  return shown;
}

// A run that fails shows the tool's error and offers nothing; one that
// succeeds offers the very bytes the native tool wrote.
function assertSameAsNative(shown, native, pass) {
  if (native.status !== 0) {
    assert.equal(shown.downloadOffered, false, 'a refused run offered a download');
    if (!shown.refusedBeforeRun) assert.equal(shown.error, native.err);
    return;
  }
  assert.equal(shown.refusedBeforeRun, undefined, `the page refused: ${shown.refusedBeforeRun}`);
  assert.equal(shown.error, null);
  assert.ok(shown.downloadOffered, 'no download offered');
  assert.equal(shown.outputName, OUTPUT_NAMES[pass]);
  assert.ok(Buffer.compare(shown.output, native.output) === 0,
            `page output (${shown.output.length} bytes) differs from the native tool's (${native.output.length} bytes)`);
  // The summary is the tool's own standard error.
  assert.equal(shown.summary, native.err);
}

const fixture = (name) => fs.readFileSync(path.join(here, 'levels', name));

// A level of `tiles` angle tiles alternating 0 and 90 (every tile turns, so
// a circle over it writes an event on every tile) and `events` Twirl-free
// event lines; written to the output folder, its path returned.
function writeLevel(name, tiles, events) {
  const file = path.join(outputDir, name);
  const out = fs.openSync(file, 'w');
  try {
    const angles = [];
    for (let k = 0; k < tiles; ++k) angles.push(k % 2 ? '90' : '0');
    fs.writeSync(out, `{\n\t"angleData": [${angles.join(', ')}],\n\t"settings":\n\t{\n\t\t"bpm": 120\n\t},\n\t"actions":\n\t[\n`);
    const lines = [];
    for (let e = 0; e < events; ++e) {
      lines.push(`\t\t{ "floor": ${1 + e % Math.max(1, tiles)}, "eventType": "Flash", "duration": 1 }${e + 1 < events ? ',' : ''}\n`);
      if (lines.length === 10000) fs.writeSync(out, lines.splice(0).join(''));
    }
    fs.writeSync(out, lines.join('') + '\t]\n}\n');
  } finally {
    fs.closeSync(out);
  }
  return file;
}

// A level of `tiles` angle tiles with a midspin every 40th, and on each
// tile before a midspin a BPM event with an angleOffset, which the usual
// way would move and so change the speed after it: the midspin pass keeps
// the speed, and found that only after moving the first of them.
function writeKeptSpeedLevel(name, tiles) {
  const angles = [];
  for (let k = 0; k < tiles; ++k) angles.push(k % 40 === 39 ? '999' : String((k * 45) % 360));
  const events = [];
  for (let floor = 1; floor <= tiles; ++floor) {
    events.push(floor % 40 === 39
      ? `\t\t{ "floor": ${floor}, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 200, "bpmMultiplier": 1, "angleOffset": 0 }`
      : `\t\t{ "floor": ${floor}, "eventType": "MoveCamera", "duration": 1, "relativeTo": "Player", "position": [0, 0], "rotation": 0, "zoom": 100, "angleOffset": 0, "ease": "Linear", "eventTag": "" }`);
  }
  const file = path.join(outputDir, name);
  fs.writeFileSync(file, `{\n\t"angleData": [${angles.join(', ')}],\n\t"settings":\n\t{\n\t\t"bpm": 180\n\t},\n` +
                         `\t"actions":\n\t[\n${events.join(',\n')}\n\t]\n}\n`);
  return file;
}

describe('the page runs the tool', () => {
  const cases = [
    {level: 'letters.adofai', pass: 1, how: 'drop'},
    {level: 'letters.adofai', pass: 2, circles: [{start: 1, end: 9, bpm: 150}, {start: 11, end: 20, bpm: '128.5'}],
     screenshot: 'speed-pass'},
    {level: 'letters.adofai', pass: 2, circles: [{start: 1, end: 3, bpm: 150}, {start: 11, end: 20, bpm: '128.5'}],
     how: 'click'},
    {level: 'angles.adofai', pass: 1},
    {level: 'angles.adofai', pass: 2, circles: [{start: 1, end: 6, bpm: 200}, {start: 8, end: 14, bpm: '97.25'}]},
    {level: 'angles.adofai', pass: 2, circles: [{start: 2, end: 6, bpm: 200}, {start: 8, end: 14, bpm: '97.25'}],
     how: 'click'},
  ];
  for (const c of cases) {
    test(`${c.level}, pass ${c.pass}, circles ${c.how === 'click' ? 'picked on the path' : 'typed'}`, async () => {
      const bytes = fixture(c.level);
      await withPage(async (page) => {
        await chooseLevel(page, c.level, bytes, c.how === 'drop' ? 'drop' : 'choose');
        const shown = await runOnPage(page, c.pass, c.circles || [], c.how);
        const native = runNative(c.level, bytes, c.pass, c.circles || []);
        assert.equal(native.status, 0, `the native run failed: ${native.err}`);
        assertSameAsNative(shown, native, c.pass);
        assert.ok(await page.locator('#chart-canvas').isVisible(), 'no BPM chart');
        assert.ok(await page.locator('#chart-legend li').count() >= 2, 'the chart has no legend');
        if (c.screenshot) {
          await fullScreenshot(page, `${c.screenshot}-desktop.png`);
          await page.setViewportSize({width: 390, height: 844});
          await page.waitForTimeout(200);
          await fullScreenshot(page, `${c.screenshot}-390px.png`);
        }
      });
    });
  }

  test('a drag over tiles picks a circle only in the picking mode, and undo takes a drag back', async () => {
    await withPage(async (page) => {
      await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      await page.locator('#path').scrollIntoViewIfNeeded();
      const drag = async (a, b) => {
        const from = await tilePoint(page, a), to = await tilePoint(page, b);
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, {steps: 4});
        await page.mouse.move(to.x, to.y, {steps: 4});
        await page.mouse.up();
        await page.waitForTimeout(50);
      };
      // Without the mode a drag moves the view and sets nothing.
      const before = await tilePoint(page, 1);
      await drag(1, 3);
      assert.equal(await page.locator('#circles tbody tr').count(), 0, 'a drag that pans set a circle');
      assert.notDeepEqual(await tilePoint(page, 1), before, 'the drag did not move the view');
      await page.click('#zoom-fit');
      await page.click('#pick-drag');
      await drag(1, 3);
      const row = page.locator('#circles tbody tr').last();
      assert.equal(await row.locator('.start').inputValue(), '1');
      assert.equal(await row.locator('.end').inputValue(), '3');
      assert.equal(await page.isChecked('input[name="pass"][value="2"]'), true, 'picking a tile chooses the speed pass');
      await drag(6, 10);
      assert.equal(await row.locator('.start').inputValue(), '6');
      assert.equal(await row.locator('.end').inputValue(), '10');
      // The whole drag is one step back, by key or button, and forward again.
      await page.keyboard.press('Control+z');
      assert.equal(await row.locator('.start').inputValue(), '1');
      assert.equal(await row.locator('.end').inputValue(), '3');
      await page.keyboard.press('Control+Shift+z');
      assert.equal(await row.locator('.end').inputValue(), '10');
      await page.click('#undo');
      await page.click('#undo');
      assert.equal(await page.locator('#circles tbody tr').count(), 0, 'the first drag not undone');
      await page.click('#redo');
      assert.equal(await page.locator('#circles tbody tr .end').inputValue(), '3');
    });
  });

  test('a plain wheel over the path or the chart scrolls the page and leaves the view', async () => {
    await withPage(async (page) => {
      await page.setViewportSize({width: 1440, height: 900});
      await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      await runOnPage(page, 2, [{start: 1, end: 9, bpm: 150}]);
      for (const canvas of ['#path', '#chart-canvas']) {
        await page.evaluate(() => window.scrollTo(0, 0));
        const box = await page.locator(canvas).boundingBox();
        await page.evaluate((y) => window.scrollTo(0, y - 100), box.y);
        const box2 = await page.locator(canvas).boundingBox();
        await page.mouse.move(box2.x + box2.width / 2, box2.y + Math.min(box2.height / 2, 300));
        const scrolled = await page.evaluate(() => window.scrollY);
        const tile = await tilePoint(page, 5);
        const floors = await page.evaluate(() => window.tiletune.chartFloors());
        await page.mouse.wheel(0, -60);
        await page.waitForTimeout(200);
        assert.ok(await page.evaluate(() => window.scrollY) < scrolled, `${canvas}: the page did not scroll`);
        const moved = await tilePoint(page, 5);
        assert.ok(Math.abs(moved.x - tile.x) < 0.5, `${canvas}: the wheel changed the path's view`);
        assert.deepEqual(await page.evaluate(() => window.tiletune.chartFloors()), floors, `${canvas}: the wheel zoomed the chart`);
      }
    });
  });

  test('after a midspin pass, the speed pass runs on its result', async () => {
    const bytes = fixture('letters.adofai');
    const circles = [{start: 2, end: 12, bpm: 140}];
    await withPage(async (page) => {
      await chooseLevel(page, 'letters.adofai', bytes);
      const midspin = await runOnPage(page, 1, []);
      await page.click('#chain');
      await page.waitForFunction(() => document.getElementById('level-name').textContent.startsWith('less_midspin_bug.adofai ') &&
                                       document.getElementById('progress').hidden);
      const shown = await runOnPage(page, 2, circles);
      const native = runNative('less_midspin_bug.adofai', midspin.output, 2, circles);
      assertSameAsNative(shown, native, 2);
    });
  });

  test('the preview lists the changes of a dry run, as the console lists them', async () => {
    const bytes = fixture('letters.adofai');
    const cases = [{pass: 1, circles: []}, {pass: 2, circles: [{start: 1, end: 9, bpm: 150}, {start: 5, end: 20, bpm: 99}]},
                   {pass: 2, circles: [{start: 1, end: 9, bpm: 150}, {start: 11, end: 14, bpm: 180}], restore: true}];
    const listed = nativeHasChangeList();
    for (const c of cases) {
      await withPage(async (page) => {
        await chooseLevel(page, 'letters.adofai', bytes);
        await choosePass(page, c.pass);
        if (c.restore) await page.check('#restore-bpm');
        await typeCircles(page, c.circles);
        await page.click('#preview');
        await page.waitForSelector('#preview-section', {state: 'visible'});
        assert.equal(await page.locator('#download').isVisible(), false, 'a preview offers no download');
        const rows = await page.locator('#changes .rows .row').count();
        const native = runNative('letters.adofai', bytes, c.pass, c.circles,
                                 listed ? [...(c.restore ? ['--restore-bpm'] : []), '--dry-run', '--changes', 'changes.csv'] : []);
        if (!listed) return;
        const csvLines = native.csv.toString('utf8').split(/\r?\n/).filter(Boolean);
        assert.equal(rows, Math.min(csvLines.length - 1, rows), 'rows shown');
        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-csv')]);
        assert.equal(fs.readFileSync(await download.path()).toString('utf8'), native.csv.toString('utf8'));
        // The rows that return to the level's BPM are marked in the table too.
        const restoring = csvLines.map((line, i) => (line.endsWith(',restore') ? i : -1)).filter((i) => i > 0);
        if (c.restore) assert.ok(restoring.length > 0, 'the console wrote no restoring row');
        for (const i of restoring) {
          await page.evaluate((top) => { document.getElementById('changes').scrollTop = top; }, (i - 1) * 26);
          await page.waitForTimeout(50);
          assert.equal(await page.locator(`#changes .rows .row[aria-rowindex="${i + 1}"].restore`).count(), 1,
                       `row ${i} not marked as restoring`);
        }
        if (!c.restore) assert.equal(await page.locator('#changes .rows .row.restore').count(), 0);
      });
    }
  });

  // Larger than a piece of the download (256 KiB), so a copy abandoned
  // part-way would leave bytes in it.
  test('a midspin pass that keeps the speed of thousands of tiles downloads the console\'s level', async () => {
    const file = writeKeptSpeedLevel('kept-speed.adofai', 2000);
    assert.ok(fs.statSync(file).size > 256 * 1024);
    await withPage(async (page) => {
      await chooseLevel(page, 'kept-speed.adofai', file);
      const shown = await runOnPage(page, 1, []);
      const native = runNative('kept-speed.adofai', fs.readFileSync(file), 1, []);
      assertSameAsNative(shown, native, 1);
    });
    fs.rmSync(file);
  });

  test('a million BPM events: the download is offered and the chart drawn', async () => {
    const tiles = 1000001;
    const file = writeLevel('million.adofai', tiles, 10);
    const circles = [{start: 1, end: tiles - 1, bpm: 150}];
    await withPage(async (page) => {
      const facts = await chooseLevel(page, 'million.adofai', file);
      assert.equal(facts.lastCircleFloor, tiles - 1);
      const shown = await runOnPage(page, 2, circles);
      const native = runNative('million.adofai', fs.readFileSync(file), 2, circles);
      assertSameAsNative(shown, native, 2);
      // The circle's colour fills columns of the chart, once it is in view.
      await page.locator('#chart-canvas').scrollIntoViewIfNeeded();
      await page.waitForTimeout(300);
      const coloured = await page.evaluate(() => {
        const canvas = document.getElementById('chart-canvas');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let count = 0;
        for (let i = 0; i < data.length; i += 4) count += data[i] === 0x2a && data[i + 1] === 0x6f && data[i + 2] === 0xdb;
        return count;
      });
      assert.ok(coloured > 1000, `the chart shows ${coloured} pixels of the circle`);
    });
    fs.rmSync(file);
  });

  test('a 50 MB level loads and runs with no long task on the page', async () => {
    const file = writeLevel('fifty.adofai', 300000, 1000000);
    assert.ok(fs.statSync(file).size > 50e6, 'the level is 50 MB');
    await withPage(async (page) => {
      await page.evaluate(() => {
        window.longTasks = [];
        new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration)))
          .observe({type: 'longtask'});
      });
      const facts = await chooseLevel(page, 'fifty.adofai', file);
      const shown = await runOnPage(page, 2, [{start: 1, end: facts.lastCircleFloor, bpm: 150}]);
      assert.ok(shown.downloadOffered, 'no download offered');
      // The aim is no task over 200 ms; the benchmark (bench/page_bench.mjs)
      // measures it. Here only a bound five times the aim, which no busy
      // machine crosses, and only a page that freezes does.
      const longest = await page.evaluate(() => Math.max(0, ...window.longTasks));
      console.log(`# 50 MB level: longest task ${longest.toFixed(0)} ms`);
      assert.ok(longest < 1000, `a task of ${longest} ms on the page`);
    });
    fs.rmSync(file);
  });

  test('panning and zooming a 37,000-tile path leaves no task that freezes the page', async () => {
    const real = path.join(sharedLevels, 'angles-large-many-midspins.adofai');
    const file = fs.existsSync(real) ? real : writeWanderingLevel(path.join(outputDir, 'wander-37k.adofai'), 37000);
    await withPage(async (page) => {
      await page.setViewportSize({width: 1440, height: 900});
      await page.evaluate(() => {
        window.longTasks = [];
        new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration)))
          .observe({type: 'longtask'});
      });
      await chooseLevel(page, path.basename(file), file);
      await page.waitForTimeout(300);
      const opened = await page.evaluate(() => window.longTasks.splice(0));
      await page.locator('#path').scrollIntoViewIfNeeded();
      const box = await page.locator('#path').boundingBox();
      const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
      await page.mouse.move(cx, cy);
      await page.mouse.down();
      for (let k = 0; k < 40; ++k) await page.mouse.move(cx + Math.cos(k / 3) * 200, cy + Math.sin(k / 3) * 150);
      await page.mouse.up();
      for (let k = 0; k < 6; ++k) await ctrlWheel(page, -240);
      for (let k = 0; k < 6; ++k) await ctrlWheel(page, 240);
      await page.waitForTimeout(300);
      const moving = await page.evaluate(() => window.longTasks.splice(0));
      const longest = (tasks) => Math.max(0, ...tasks).toFixed(0);
      console.log(`# ${path.basename(file)}: longest task at open ${longest(opened)} ms, while moving ${longest(moving)} ms`);
      // The aims (50 ms moving, 200 ms at open) are the benchmark's to
      // measure; this only catches a page that freezes, far beyond them.
      assert.ok(Math.max(0, ...moving) < 500, `a task of ${longest(moving)} ms while the path moved`);
      assert.ok(Math.max(0, ...opened) < 1000, `a task of ${longest(opened)} ms at open`);
    });
    if (file !== real) fs.rmSync(file);
  });

  test('a newer file chosen while one loads wins, and a run can be cancelled', async () => {
    const big = writeLevel('big.adofai', 200000, 400000);
    await withPage(async (page) => {
      await page.setInputFiles('#file', big);
      await page.waitForSelector('#progress', {state: 'visible'});
      const facts = await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      assert.equal(facts.tiles, 23);
      await page.waitForTimeout(500);
      assert.match(await page.textContent('#level-name'), /^letters\.adofai /);

      await chooseLevel(page, 'big.adofai', big);
      await choosePass(page, 2);
      await typeCircles(page, [{start: 1, end: 199999, bpm: 150}]);
      await page.click('#run');
      await page.waitForSelector('#progress', {state: 'visible'});
      await page.click('#cancel');
      await page.waitForFunction(() => document.getElementById('progress').hidden &&
                                       !document.getElementById('run').disabled);
      assert.equal(await page.locator('#download').isVisible(), false);
    });
    fs.rmSync(big);
  });

  test('a file chosen again is read again, changed or after a cancelled load', async () => {
    const big = writeLevel('again.adofai', 200000, 400000);
    await withPage(async (page) => {
      const first = await chooseLevel(page, 'again.adofai', fixture('letters.adofai'));
      assert.equal(await page.inputValue('#file'), '', 'the chooser keeps the file, so choosing it again is no change');
      const second = await chooseLevel(page, 'again.adofai', fixture('angles.adofai'));
      assert.notEqual(second.tiles, first.tiles, 'the file chosen again was not read again');
      // A load cancelled, then the same file chosen again.
      await page.setInputFiles('#file', big);
      await page.waitForSelector('#progress', {state: 'visible'});
      await page.evaluate(() => document.getElementById('cancel').click());
      await page.waitForSelector('#progress', {state: 'hidden'});
      assert.equal(await page.locator('#level-info').isVisible(), false, 'the load was not cancelled');
      const third = await chooseLevel(page, 'again.adofai', big);
      assert.equal(third.tiles, 200000);
    });
    fs.rmSync(big);
  });

  test('from a folder (file://) the page runs as from a server', async () => {
    const bytes = fixture('angles.adofai');
    const circles = [{start: 1, end: 6, bpm: 200}];
    await withPage(async (page) => {
      await chooseLevel(page, 'angles.adofai', bytes);
      assertSameAsNative(await runOnPage(page, 2, circles), runNative('angles.adofai', bytes, 2, circles), 2);
    }, pathToFileURL(path.join(siteDir, 'index.html')).href);
  });

  test('at 390 px the page does not scroll sideways', async () => {
    await withPage(async (page) => {
      await page.setViewportSize({width: 390, height: 844});
      await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      await choosePass(page, 2);
      await typeCircles(page, [{start: 1, end: 9, bpm: '128.5'}, {start: 0, end: 99, bpm: 'x'}]);
      await page.click('#circles tbody tr:first-child .remove');
      await page.locator('#circles tbody tr .start').fill('3');
      await page.locator('#circles tbody tr .end').fill('9');
      await page.locator('#circles tbody tr .bpm').fill('150');
      await page.click('#preview');
      await page.waitForSelector('#preview-section', {state: 'visible'});
      await page.click('#run');
      await page.waitForSelector('#result-section', {state: 'visible'});
      for (const language of ['ko', 'en']) {
        await page.click(`[data-language="${language}"]`);
        const widths = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
        assert.ok(widths[0] <= widths[1], `${language}: the page is ${widths[0]} px wide in ${widths[1]}`);
        await fullScreenshot(page, `phone-${language}.png`);
      }
      // The choice is kept for later visits; later tests expect Korean.
      await page.click('[data-language="ko"]');
    });
  });

  test('what is not a whole level is refused with the tool\'s words and no download', async () => {
    const picture = Buffer.concat([Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex'), Buffer.alloc(64, 7)]);
    const letters = fixture('letters.adofai').toString('latin1');
    const cutOff = Buffer.from(letters.slice(0, letters.indexOf('"floor": 13')), 'latin1');
    const cases = [
      {name: 'picture.png', bytes: picture},
      {name: 'empty.adofai', bytes: Buffer.alloc(0)},
      {name: 'cut-off.adofai', bytes: cutOff},
      {name: 'bad-angle-list.adofai', bytes: fixture('bad-angle-list.adofai')},
      // A path of no tile leaves neither pass anything to do.
      {name: 'no-tiles.adofai', bytes: Buffer.from('{"pathData": "", "settings": {"bpm": 100}, "actions": []}\n')},
      {name: 'no-angles.adofai', bytes: Buffer.from('{"angleData": [], "actions": []}\n')},
    ];
    for (const c of cases) {
      for (const pass of [1, 2]) {
        const native = runNative(c.name, c.bytes, pass, []);
        assert.notEqual(native.status, 0, `${c.name}: the native tool accepted it`);
        await withPage(async (page) => {
          await chooseLevel(page, c.name, c.bytes);
          const shown = await runOnPage(page, pass, []);
          assert.equal(shown.downloadOffered, false, `${c.name}, pass ${pass}: a download offered`);
          const words = shown.refusedBeforeRun || shown.error;
          assert.ok(words && native.err.includes(words.trim().split('\n')[0]),
                    `${c.name}, pass ${pass}: the page said "${words}", the tool "${native.err}"`);
          if (shown.refusedBeforeRun) assert.equal(await page.getAttribute('#file', 'aria-invalid'), 'true');
        });
      }
    }
  });

  test('answers are checked as they are typed, and refusals tied to their fields', async () => {
    await withPage(async (page) => {
      await page.click('[data-language="ko"]');
      const {lastCircleFloor: last} = await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      await choosePass(page, 2);
      await typeCircles(page, [{start: 1, end: last, bpm: 150}]);
      const row = page.locator('#circles tbody tr').last();
      const cases = [
        ['start', '1', true], ['start', String(last), true], ['start', '0', false],
        ['start', String(last + 1), false], ['start', '1.5', false],
        // An end below the start is an empty circle to the tool.
        ['end', '1', true], ['end', '0', true], ['end', String(last + 1), false], ['end', 'x', false],
        ['bpm', '128.5', true], ['bpm', '+7', true], ['bpm', '.5', true], ['bpm', '150.', true],
        ['bpm', '0', false], ['bpm', '-5', false], ['bpm', '1e2', false], ['bpm', '12x', false],
        ['bpm', '1 2', false],
      ];
      for (const [field, text, accepted] of cases) {
        const input = row.locator('.' + field);
        await input.fill(text);
        // Run follows at once; the mark waits until the field is left.
        assert.equal(await page.locator('#run').isEnabled(), accepted, `${field} "${text}": run button while typing`);
        await input.blur();
        const message = row.locator(`.${field} + .message`);
        const refusal = await message.textContent();
        assert.equal(refusal === '', accepted, `${field} "${text}": "${refusal}"`);
        assert.equal(await page.locator('#run').isEnabled(), accepted, `${field} "${text}": run button`);
        assert.equal(await input.getAttribute('aria-invalid'), String(!accepted));
        assert.equal(await input.getAttribute('aria-describedby'), await message.getAttribute('id'));
        assert.ok(await page.getByLabel(/마법진의/).count() >= 3, 'fields labelled with the tool\'s prompts');
        // The console's own refusal of the same answer.
        if (text === '1.5') assert.equal(refusal, '정수를 입력하세요.');
        // A BPM with an exponent is told how to write it, in the console's words.
        if (text === '1e2') assert.equal(refusal, 'BPM은 지수 없이 숫자로 쓰세요: 100');
        await input.fill(field === 'bpm' ? '150' : field === 'start' ? '1' : String(last));
      }
    });
  });

  test('a level without floors for a circle refuses any circle', async () => {
    await withPage(async (page) => {
      const level = Buffer.from('{\n\t"pathData": "R!",\n\t"actions":\n\t[\n\t]\n}\n');
      await chooseLevel(page, 'short.adofai', level);
      await choosePass(page, 2);
      // The tool runs the speed pass without circles on any level.
      assert.ok(await page.locator('#run').isEnabled(), 'no circles refused');
      await page.click('#add-circle');
      assert.notEqual(await page.textContent('#count-message'), '');
      assert.ok(await page.locator('#run').isDisabled());
    });
  });

  test('every real level comes out as the native tool writes it, circles typed or picked',
       {skip: !fs.existsSync(sharedLevels)}, async () => {
    for (const name of fs.readdirSync(sharedLevels).filter((n) => n.endsWith('.adofai')).sort()) {
      const bytes = fs.readFileSync(path.join(sharedLevels, name));
      for (const [pass, how] of [[1, 'type'], [2, 'type'], [2, 'click']]) {
        try {
          await withPage(async (page) => {
            const {lastCircleFloor} = await chooseLevel(page, name, bytes);
            let circles = [];
            if (pass === 2 && lastCircleFloor >= 1) {
              const start = how === 'click' ? await clearFloor(page, 1, lastCircleFloor) : 1;
              const end = how === 'click' ? await clearFloor(page, lastCircleFloor, 1) : lastCircleFloor;
              if (start >= 1 && end >= 1) circles = [{start, end, bpm: 150}];
            }
            const shown = await runOnPage(page, pass, circles, how);
            assertSameAsNative(shown, runNative(name, bytes, pass, circles), pass);
          });
        } catch (error) {
          error.message = `${name}, pass ${pass}, ${how}: ${error.message}`;
          throw error;
        }
      }
    }
  });

  test('a download\'s page opens from its folder and runs both passes', {skip: zips.length === 0}, async () => {
    const bytes = fixture('angles.adofai');
    const circles = [{start: 1, end: 6, bpm: 200}];
    for (const zip of zips) {
      const unpacked = fs.mkdtempSync(path.join(os.tmpdir(), 'tiletune-zip-'));
      try {
        const unzip = spawnSync('python3', ['-m', 'zipfile', '-e', zip, unpacked]);
        assert.equal(unzip.status, 0, `${zip}: ${unzip.stderr}`);
        const found = spawnSync('find', [unpacked, '-path', '*/page/index.html']).stdout.toString().trim().split('\n');
        assert.equal(found.length, 1, `${zip}: page/index.html found ${found.length} times`);
        for (const pass of [1, 2]) {
          await withPage(async (page) => {
            await chooseLevel(page, 'angles.adofai', bytes);
            const used = pass === 2 ? circles : [];
            assertSameAsNative(await runOnPage(page, pass, used), runNative('angles.adofai', bytes, pass, used), pass);
          }, pathToFileURL(found[0]).href);
        }
      } finally {
        fs.rmSync(unpacked, {recursive: true, force: true});
      }
    }
  });

  // Inside the canvas, and far enough from its neighbour to click.
  async function assertTileInView(page, floor, what) {
    await page.waitForTimeout(50);
    const p = await tilePoint(page, floor);
    const box = await page.locator('#path').boundingBox();
    assert.ok(p && p.x >= box.x && p.x <= box.x + box.width && p.y >= box.y && p.y <= box.y + box.height,
              `${what}: floor ${floor} at ${JSON.stringify(p)}, the canvas at ${JSON.stringify(box)}`);
    const next = await tilePoint(page, floor + 1);
    assert.ok(Math.hypot(p.x - next.x, p.y - next.y) >= 12, `${what}: floor ${floor} too small to aim at`);
  }

  test('a floor typed in #goto, a circle\'s start or end, or a preview row is brought into view', async () => {
    const file = writeLevel('long.adofai', 3000, 10);
    await withPage(async (page) => {
      await chooseLevel(page, 'long.adofai', file);
      await page.locator('#path').scrollIntoViewIfNeeded();
      await page.fill('#goto', '2500');
      await assertTileInView(page, 2500, '#goto');
      assert.equal(await page.getAttribute('#goto', 'aria-invalid'), 'false');
      await page.fill('#goto', '3001');
      assert.equal(await page.getAttribute('#goto', 'aria-invalid'), 'true');
      assert.notEqual(await page.textContent('#goto-message'), '');
      await page.click('#zoom-fit');
      await page.keyboard.press('Control+g');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'goto');
      // +/- keep the tile gone to in view.
      await page.fill('#goto', '1200');
      for (let i = 0; i < 3; ++i) await page.click('#zoom-out');
      for (let i = 0; i < 3; ++i) await page.click('#zoom-in');
      await assertTileInView(page, 1200, 'zoomed out and in again');

      await choosePass(page, 2);
      await page.click('#zoom-fit');
      await typeCircles(page, [{start: 2000, end: 2010, bpm: 150}]);
      await assertTileInView(page, 2010, 'a typed end');
      await page.locator('#circles tbody tr .start').fill('700');
      await assertTileInView(page, 700, 'a typed start');

      await page.click('#zoom-fit');
      await page.click('#preview');
      await page.waitForSelector('#preview-section', {state: 'visible'});
      await page.click('#changes .rows .row:nth-child(3)');
      const floor = Number(await page.getAttribute('#changes .rows .row:nth-child(3)', 'data-floor'));
      await assertTileInView(page, floor, 'a preview row clicked');
    });
    fs.rmSync(file);
  });

  test('circles the tool would refuse disable Run with the field marked', async () => {
    const huge = '1' + '0'.repeat(308);
    const cases = [
      {name: 'start outside the range', circles: [{start: 0, end: 3, bpm: 150}], marked: '.start'},
      {name: 'end outside the range', circles: [{start: 1, end: 23, bpm: 150}], marked: '.end'},
      {name: 'bpm 0', circles: [{start: 1, end: 3, bpm: 0}], marked: '.bpm', console: true},
      {name: 'bpm that doubles past the largest number', circles: [{start: 1, end: 3, bpm: huge}], marked: '.bpm',
       console: true},
      {name: 'a BPM too small for the circle\'s tiles', circles: [{start: 1, end: 3, bpm: '0.0000001'}],
       marked: '.bpm', console: true},
      {name: 'the second circle wrong', circles: [{start: 1, end: 3, bpm: 150}, {start: 12, end: 23, bpm: 90}],
       marked: '.end'},
    ];
    await withPage(async (page) => {
      await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      for (const c of cases) {
        await page.evaluate(() => document.querySelectorAll('#circles .remove').forEach((b) => b.click()));
        await choosePass(page, 2);
        await typeCircles(page, c.circles);
        await page.waitForFunction(() => window.tiletune.answersChecked());
        assert.ok(await page.locator('#run').isDisabled(), `${c.name}: Run enabled`);
        assert.ok(await page.locator('#preview').isDisabled(), `${c.name}: Preview enabled`);
        const field = c.marked === '#circles' ? page.locator('#circles')
          : page.locator(`#circles tbody tr ${c.marked}[aria-invalid="true"]`);
        assert.equal(await field.count(), 1, `${c.name}: no field marked`);
        const described = await field.getAttribute('aria-describedby');
        const message = (await page.textContent(`#${described}`)).trim();
        assert.notEqual(message, '', `${c.name}: no message tied to the field`);
        const note = await page.textContent('#run-note');
        assert.ok(note.includes(message), `${c.name}: Run's reason "${note}" lacks "${message}"`);
        // Where the console refuses the answer too, in the same words.
        if (c.console) {
          const native = runNative('letters.adofai', fixture('letters.adofai'), 2, c.circles);
          assert.ok(native.err.includes(message), `${c.name}: the page said "${message}", the tool "${native.err}"`);
        }
      }
      // A BPM just below the limit is taken.
      const row = page.locator('#circles tbody tr').last();
      await row.locator('.start').fill('1');
      await row.locator('.end').fill('3');
      await row.locator('.bpm').fill('1' + '0'.repeat(307));
      await page.evaluate(() => document.querySelectorAll('#circles .remove')[0].click());
      assert.ok(await page.locator('#run').isEnabled(), 'a finite BPM refused');
    });
  });

  test('a level cut short is refused when it is opened, before any circle', async () => {
    const letters = fixture('letters.adofai').toString('latin1');
    const cutOff = Buffer.from(letters.slice(0, letters.indexOf('"floor": 13')), 'latin1');
    const native = runNative('cut-off.adofai', cutOff, 1, []);
    assert.notEqual(native.status, 0);
    await withPage(async (page) => {
      const facts = await chooseLevel(page, 'cut-off.adofai', cutOff);
      assert.notEqual(facts.error, '', 'the cut-off level was taken');
      // The console's refusal, without its news that no file was written:
      // at open, nothing was to be.
      assert.doesNotMatch(facts.error, /파일을 만들지 않았습니다/);
      assert.ok(native.err.split('\n').includes(`${facts.error} 파일을 만들지 않았습니다.`),
                `the page said "${facts.error}", the tool "${native.err}"`);
      assert.equal(await page.getAttribute('#file', 'aria-invalid'), 'true');
      assert.equal(await page.locator('#path-section').isVisible(), false);
      for (const pass of [1, 2]) {
        await choosePass(page, pass);
        assert.ok(await page.locator('#run').isDisabled(), `pass ${pass}: Run enabled`);
      }
      // The refusal follows the language.
      await page.click('[data-language="en"]');
      await page.waitForFunction((ko) => document.getElementById('level-error').textContent !== ko, facts.error);
      const english = runNative('cut-off.adofai', cutOff, 1, [], ['--lang', 'en']);
      const refusal = await page.textContent('#level-error');
      assert.doesNotMatch(refusal, /No file was written/);
      assert.ok(english.err.split('\n').includes(`${refusal} No file was written.`), refusal);
      await page.click('[data-language="ko"]');
    });
  });

  test('a midspin tile is picked from the tiles under the click, and a circle\'s end is dragged', async () => {
    await withPage(async (page) => {
      await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      await choosePass(page, 2);
      await page.click('#add-circle');
      assert.match(await page.textContent('#next-pick'), /시작/);
      // Floor 5 is a midspin tile, on the tile of floor 4 (and the path
      // comes back there at floor 9).
      const at = await zoomOn(page, 4);
      await page.mouse.click(at.x, at.y);
      const choices = await page.locator('#floor-choice button').evaluateAll((bs) => bs.map((b) => b.dataset.floor));
      assert.deepEqual(choices, ['4', '5', '9']);
      await page.click('#floor-choice button[data-floor="5"]');
      const row = page.locator('#circles tbody tr').last();
      assert.equal(await row.locator('.start').inputValue(), '5');
      assert.match(await page.textContent('#next-pick'), /끝/);
      await clickTile(page, 8);
      assert.equal(await row.locator('.end').inputValue(), '8');
      // The square at the end, dragged to floor 12.
      const from = await tilePoint(page, 8), to = await tilePoint(page, 12);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, {steps: 4});
      await page.mouse.move(to.x, to.y, {steps: 4});
      await page.mouse.up();
      assert.equal(await row.locator('.start').inputValue(), '5');
      assert.equal(await row.locator('.end').inputValue(), '12');
    });
  });

  test('the chart opens on the circles, for the floors in view, and shows the whole level on request', async () => {
    const file = writeLevel('chart.adofai', 4000, 10);
    const circles = [{start: 1500, end: 1520, bpm: 150}, {start: 1700, end: 1710, bpm: 90}];
    await withPage(async (page) => {
      await chooseLevel(page, 'chart.adofai', file);
      await runOnPage(page, 2, circles);
      await page.waitForSelector('#chart', {state: 'visible'});
      const view = await page.evaluate(() => window.tiletune.chartFloors());
      assert.ok(view.from <= 1500 && view.to >= 1710, `the chart shows floors ${view.from} to ${view.to}`);
      assert.ok(view.to - view.from < 1000, `the chart opens on the whole level: ${view.from} to ${view.to}`);
      await page.click('#chart-whole');
      assert.deepEqual(await page.evaluate(() => window.tiletune.chartFloors()), {from: 0, to: 4000});
      await page.click('#chart-circles');
      await page.locator('#chart-canvas').scrollIntoViewIfNeeded();
      const box = await page.locator('#chart-canvas').boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await ctrlWheel(page, -500);
      await page.waitForTimeout(50);
      const zoomed = await page.evaluate(() => window.tiletune.chartFloors());
      assert.ok(zoomed.to - zoomed.from < view.to - view.from, 'the wheel zooms the chart');
    });
    fs.rmSync(file);
  });

  // The lines the console tells after the path's facts, as the page names
  // the output (without its folder).
  const consoleReport = (native) => native.err.split('\n').slice(1, -1);
  const shownReport = (page, where) => page.locator(`${where} p`).allTextContents();
  // The page's lines are the console's, but that its advice names the
  // page's control where the console's names the option.
  const RESTORE_HINT = {ko: '“마법진이 끝나면', en: 'Tick “Return'};
  function assertConsolesReport(lines, told, language) {
    assert.equal(lines.length, told.length, `${language}: ${lines.join(' | ')}`);
    lines.forEach((line, k) => {
      if (told[k].includes('--restore-bpm')) assert.ok(line.startsWith(RESTORE_HINT[language]), line);
      else assert.equal(line, told[k], `${language}, line ${k + 1}`);
    });
  }

  test('the result and the preview are the console\'s report, line by line, in both languages', async () => {
    const bytes = fixture('letters.adofai');
    // Overlapping, backwards and leaving the level faster: every kind of line.
    const circles = [{start: 1, end: 9, bpm: '128.5'}, {start: 6, end: 12, bpm: 90}, {start: 20, end: 14, bpm: 150}];
    await withPage(async (page) => {
      await page.click('[data-language="ko"]');
      await chooseLevel(page, 'letters.adofai', bytes);
      const shown = await runOnPage(page, 2, circles);
      assert.ok(shown.downloadOffered, shown.refusedBeforeRun);
      for (const language of ['ko', 'en']) {
        await page.click(`[data-language="${language}"]`);
        const native = runNative('letters.adofai', bytes, 2, circles, ['--lang', language]);
        const told = consoleReport(native);
        assertConsolesReport(await shownReport(page, '#result-view'), told, language);
        assert.ok(told.some((l) => l.includes('--restore-bpm')), 'no line names the option');
        assert.ok(await page.locator('#result-view .swatch').count() >= circles.length, 'circle lines in their colours');
      }
      assert.equal(await page.textContent('#summary'), shown.summary, 'the console\'s lines changed');
      // The dry run tells what a dry run of the console tells.
      await page.click('#preview');
      await page.waitForSelector('#preview-section', {state: 'visible'});
      const native = runNative('letters.adofai', bytes, 2, circles, ['--lang', 'en', '--dry-run']);
      const preview = await shownReport(page, '#preview-summary');
      assert.equal(preview[0], consoleReport(native)[0]);
      assert.equal(preview.length, consoleReport(native).length);
      await page.click('[data-language="ko"]');
    });
  });

  test('what the tool takes the page takes: no circle, a circle whose end is below its start', async () => {
    const bytes = fixture('letters.adofai');
    for (const circles of [[], [{start: 9, end: 3, bpm: 150}], [{start: 1, end: 3, bpm: 150}, {start: 12, end: 11, bpm: 90}]]) {
      await withPage(async (page) => {
        await page.click('[data-language="en"]');
        await chooseLevel(page, 'letters.adofai', bytes);
        const shown = await runOnPage(page, 2, circles);
        const native = runNative('letters.adofai', bytes, 2, circles, ['--lang', 'en']);
        assertSameAsNative(shown, native, 2);
        assertConsolesReport(await shownReport(page, '#result-view'), consoleReport(native), 'en');
        await page.click('[data-language="ko"]');
      });
    }
  });

  test('a BPM too small for its circle is refused before the run, in the words of a terminal', async () => {
    // Tiles that turn almost all the way back take a BPM near 1 at least.
    const level = Buffer.from('{\n\t"angleData": [0, 179.9999, 0, 179.9999, 0, 90],\n\t"settings": { "bpm": 100 },\n' +
                              '\t"actions":\n\t[\n\t]\n}\n');
    await withPage(async (page) => {
      await page.click('[data-language="en"]');
      await chooseLevel(page, 'tight.adofai', level);
      await choosePass(page, 2);
      await typeCircles(page, [{start: 1, end: 4, bpm: '0.5'}]);
      await page.waitForFunction(() => window.tiletune.answersChecked());
      const bpm = page.locator('#circles tbody tr .bpm');
      assert.equal(await bpm.getAttribute('aria-invalid'), 'true');
      assert.ok(await page.locator('#run').isDisabled());
      const refusal = await page.textContent('#circles tbody tr .bpm + .message');
      const native = runNative('tight.adofai', level, 2, [{start: 1, end: 4, bpm: '0.5'}], ['--lang', 'en']);
      assert.equal(native.status, 1);
      assert.ok(native.err.includes(refusal) && refusal.includes('circle 1'), `page "${refusal}", tool "${native.err}"`);
      // The smallest BPM it names is taken, and the run is the console's.
      const smallest = /(\d+\.\d+)/.exec(refusal)[1];
      await bpm.fill(smallest);
      const shown = await runOnPage(page, 2, []);
      assertSameAsNative(shown, runNative('tight.adofai', level, 2, [{start: 1, end: 4, bpm: smallest}], ['--lang', 'en']), 2);
      // Moving the circle onto tiles that take any BPM clears the refusal.
      await page.locator('#circles tbody tr .start').fill('5');
      await page.locator('#circles tbody tr .end').fill('5');
      await bpm.fill('0.5');
      await page.waitForFunction(() => window.tiletune.answersChecked());
      assert.ok(await page.locator('#run').isEnabled(), 'a BPM the circle takes refused');
      await page.click('[data-language="ko"]');
    });
  });

  test('overlapping circles and the speed after them are told as the console tells them', async () => {
    const bytes = fixture('letters.adofai');
    const circles = [{start: 1, end: 8, bpm: 150}, {start: 5, end: 12, bpm: 100}];
    const native = runNative('letters.adofai', bytes, 2, circles, ['--lang', 'en']);
    const told = native.err.split('\n');
    const overlaps = told.filter((l) => l.includes('overlap'));
    assert.ok(overlaps.length > 0, `the console told no overlap: ${native.err}`);
    await withPage(async (page) => {
      await page.click('[data-language="en"]');
      await chooseLevel(page, 'letters.adofai', bytes);
      await runOnPage(page, 2, circles);
      const warnings = await page.locator('#result-view .warning').allTextContents();
      for (const line of overlaps) assert.ok(warnings.includes(line), `the page lacks "${line}": ${warnings}`);
      assert.equal(warnings.filter((w) => w.startsWith('After circle')).length,
                   told.filter((l) => l.startsWith('After circle')).length, 'aftermath lines');
      await page.click('[data-language="ko"]');
    });
  });

  test('a BPM event already in a circle is warned of, as a warning', async () => {
    const level = Buffer.from('{\n\t"pathData": "RRURRURR",\n\t"actions":\n\t[\n\t\t{ "floor": 2, "eventType": "SetSpeed", ' +
                              '"speedType": "Bpm", "beatsPerMinute": 100, "bpmMultiplier": 1 }\n\t]\n}\n');
    await withPage(async (page) => {
      await chooseLevel(page, 'earlier.adofai', level);
      const shown = await runOnPage(page, 2, [{start: 1, end: 6, bpm: 120}]);
      assertSameAsNative(shown, runNative('earlier.adofai', level, 2, [{start: 1, end: 6, bpm: 120}]), 2);
      const warnings = await page.locator('#result-view .warning').allTextContents();
      assert.ok(warnings.some((w) => w.includes('이미 BPM 이벤트가 있었습니다')), `warnings: ${warnings}`);
    });
  });

  test('#restore-bpm writes the file the console\'s --restore-bpm writes; the speed by floor saves as --timeline', async () => {
    const bytes = fixture('letters.adofai');
    const circles = [{start: 1, end: 9, bpm: '128.5'}, {start: 12, end: 20, bpm: 90}];
    for (const restore of [false, true]) {
      await withPage(async (page) => {
        await chooseLevel(page, 'letters.adofai', bytes);
        await choosePass(page, 2);
        if (restore) await page.check('#restore-bpm');
        const shown = await runOnPage(page, 2, circles);
        const native = runNative('letters.adofai', bytes, 2, circles,
                                 [...(restore ? ['--restore-bpm'] : []), '--timeline', 'timeline.csv']);
        assert.equal(native.status, 0, native.err);
        // The console names the timeline it wrote; the page offers it instead.
        native.err = native.err.split('\n').filter((l) => !l.includes('timeline.csv')).join('\n');
        assertSameAsNative(shown, native, 2);
        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-timeline')]);
        assert.equal(fs.readFileSync(await download.path()).toString('utf8'), native.timeline.toString('utf8'),
                     `restore ${restore}: the timeline differs`);
        // Without restoring, the floors after each circle run at another
        // speed, and the page says so as warnings.
        assert.equal(await page.locator('#result-view .warning').count(), restore ? 0 : 2);
      });
    }
  });

  test('screenshots at 1440 and 390 px: a real level with two circles', async () => {
    const real = path.join(sharedLevels, 'letters-classic.adofai');
    const [name, bytes] = fs.existsSync(real) ? ['letters-classic.adofai', fs.readFileSync(real)]
      : ['letters.adofai', fixture('letters.adofai')];
    for (const [width, height] of [[1440, 900], [390, 844]]) {
      await withPage(async (page) => {
        await page.setViewportSize({width, height});
        const {lastCircleFloor: last} = await chooseLevel(page, name, bytes);
        if (width >= 1200) {
          const pathBox = await page.locator('#path').boundingBox();
          assert.ok(pathBox.y + pathBox.height / 2 < height, `the path starts at ${pathBox.y} px, below the first screen`);
        }
        const circles = last > 100 ? [{start: 880, end: 905, bpm: 180}, {start: 930, end: 960, bpm: '128.5'}]
          : [{start: 1, end: 9, bpm: 150}, {start: 11, end: 20, bpm: '128.5'}];
        const {heading, focused} = await runOnPage(page, 2, circles);
        // The result where the eye is, with the keyboard's focus.
        assert.ok(heading.y >= 0 && heading.y + heading.height <= height, `${width} px: the result's heading at ${heading.y}`);
        assert.equal(focused, 'result-heading');
        await page.locator('#result-heading').scrollIntoViewIfNeeded();
        await page.screenshot({path: path.join(outputDir, `result-${width}px.png`)});
        await page.fill('#goto', String(circles[1].start));
        await page.waitForTimeout(200);
        const widths = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
        assert.ok(widths[0] <= widths[1], `${width} px: the page is ${widths[0]} px wide`);
        if (width >= 1200) {
          // The path and the circle table side by side, not one under the other.
          const pathBox = await page.locator('#path-section').boundingBox();
          const circleBox = await page.locator('#circle-section').boundingBox();
          assert.ok(circleBox.x >= pathBox.x + pathBox.width - 1, 'the circle table is not beside the path');
          assert.ok(pathBox.width + circleBox.width > 1100, 'the content is capped');
        }
        await fullScreenshot(page, `workbench-${width}px.png`);
      });
    }
  });

  test('the page raised no script error and fetched nothing from elsewhere', () => {
    assert.deepEqual(pageErrors, []);
  });
});

// ---- the times of the tiles: charted, and played ----

// The page as a maker opens it, from its folder (file://), offline.
const withFolderPage = (run) => withPage(run, pathToFileURL(path.join(siteDir, 'index.html')).href);

// Every click the page hands to Web Audio, with the tile the player named
// on it: the `when` of a source is the audio clock's time it sounds at.
async function recordClicks(page) {
  await page.addInitScript(() => {
    window.clicks = [];
    for (const kind of [AudioScheduledSourceNode, AudioBufferSourceNode, OscillatorNode]) {
      if (!Object.prototype.hasOwnProperty.call(kind.prototype, 'start')) continue;
      const start = kind.prototype.start;
      kind.prototype.start = function (when, ...rest) {
        window.clicks.push({when, floor: this.tiletuneFloor, accent: this.tiletuneAccent});
        return start.call(this, when, ...rest);
      };
    }
  });
}

const playerState = (page) => page.evaluate(() => window.tiletune.player());
const clicksNow = (page) => page.evaluate(() => window.clicks.slice());

async function waitForPlayer(page, state) {
  await page.waitForFunction((s) => window.tiletune.player().state === s, state, {timeout: 60000});
}

// The time each floor is reached on a side of the pass, in seconds, as the
// core gave it to the page.
const coreTimes = (page, side) => page.evaluate((s) => [...window.tiletune.times()[s].reached], side);

// The native tool's --times CSV of a run, as rows of numbers (NaN empty).
function nativeTimes(levelName, bytes, circles) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tiletune-web-times-'));
  try {
    fs.writeFileSync(path.join(dir, levelName), bytes);
    const run = spawnSync(nativeTool, ['-n', '--times', 'times.csv', levelName], {cwd: dir, input: answersFor(2, circles)});
    assert.equal(run.status, 0, run.stderr.toString());
    const csv = fs.readFileSync(path.join(dir, 'times.csv'));
    const [head, ...rows] = csv.toString('utf8').trim().split(/\r?\n/);
    const names = head.split(',');
    const table = rows.map((row) => Object.fromEntries(row.split(',').map((v, i) => [names[i], v === '' ? NaN : Number(v)])));
    return Object.assign(table, {csv});
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

const realLevel = path.join(sharedLevels, 'letters-classic.adofai');
const hasRealLevel = fs.existsSync(realLevel);

describe('the page shows each tile\'s time and plays the level', () => {
  test('letters-classic, circle 41-52@180: time per tile is flat at 333.333 ms there, as the core says',
       {skip: !hasRealLevel && 'no ../shared/levels'}, async () => {
    const bytes = fs.readFileSync(realLevel);
    const circles = [{start: 41, end: 52, bpm: 180}];
    const native = nativeTimes('letters-classic.adofai', bytes, circles);
    await withFolderPage(async (page) => {
      await chooseLevel(page, 'letters-classic.adofai', bytes);
      await runOnPage(page, 2, circles);
      // After the speed pass the chart opens in time per tile.
      assert.equal(await page.getAttribute('#chart-ms', 'aria-pressed'), 'true');
      await page.locator('#chart-canvas').scrollIntoViewIfNeeded();
      await page.waitForFunction(() => window.tiletune.chartColumns()?.unit === 'ms');
      const {series, view} = await page.evaluate(() => window.tiletune.chartColumns());
      const circle = series.find((s) => s.from === 41 && s.to === 52);
      assert.ok(circle, 'no series for the circle');
      const drawn = circle.low.map((low, c) => [low, circle.high[c]]).filter(([low]) => low === low);
      assert.ok(drawn.length > 10, `the circle covers ${drawn.length} columns`);
      for (const [low, high] of drawn) {
        assert.ok(Math.abs(low - 60000 / 180) < 1e-6 && Math.abs(high - 60000 / 180) < 1e-6, `${low}..${high} ms`);
      }
      // The tiles after the circle whose time changed are drawn apart.
      assert.ok(series.some((s) => s.from === 53 && s.colour === '#b3261e'), 'the aftermath is not marked');
      assert.ok(view.from <= 41 && view.to >= 52, `the chart opened on ${view.from}..${view.to}`);
      // Every floor's times as the console's CSV has them.
      const shown = await page.evaluate(() => {
        const t = window.tiletune.times();
        return {msAfter: [...t.after.ms], msBefore: [...t.before.ms], reached: [...t.after.reached]};
      });
      for (const row of native) {
        for (const [column, values] of [['ms_after', shown.msAfter], ['ms_before', shown.msBefore],
                                        ['time_after', shown.reached]]) {
          const a = row[column], b = values[row.floor];
          assert.ok(a === b || Math.abs(a - b) < 1e-5 || (a !== a && b !== b), `floor ${row.floor} ${column}: ${a} / ${b}`);
        }
      }
      // Saved, the times are the console's --times.
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-times')]);
      assert.ok(Buffer.compare(fs.readFileSync(await download.path()), native.csv) === 0, 'the saved times differ from --times');
      // The tip at a circle's tile tells its time, before and after.
      assert.deepEqual(await page.evaluate(() => window.tiletune.chartValue(45)), {before: 222.222222222222222, after: 60000 / 180});
      // BPM stays a click away.
      await page.click('#chart-bpm');
      await page.waitForFunction(() => window.tiletune.chartColumns()?.unit === 'BPM');
      assert.equal(await page.textContent('#chart-title'), '층별 BPM');
      await page.click('#chart-ms');
      assert.equal(await page.textContent('#chart-title'), '타일별 시간 (ms)');
    });
  });

  test('the clicks of a circle played with its lead-in fall at the core\'s times, the first accented', async () => {
    const [name, bytes, circle] = hasRealLevel ? ['letters-classic.adofai', fs.readFileSync(realLevel), {start: 41, end: 52, bpm: 180}]
      : ['letters.adofai', fixture('letters.adofai'), {start: 11, end: 20, bpm: 300}];
    await withFolderPage(async (page) => {
      await recordClicks(page);
      await page.reload();
      await chooseLevel(page, name, bytes);
      await runOnPage(page, 2, [circle]);
      await page.selectOption('#play-from', 'circle-0');
      await page.click('#play');
      await waitForPlayer(page, 'stopped');
      const clicks = await clicksNow(page);
      const reached = await coreTimes(page, 'after');
      const floors = clicks.map((c) => c.floor);
      assert.equal(floors[0], circle.start - 4, 'the lead-in');
      assert.equal(floors.at(-1), circle.end + 1, 'the tile after the circle');
      assert.deepEqual(clicks.filter((c) => c.accent).map((c) => c.floor), [circle.start]);
      for (let k = 1; k < clicks.length; ++k) {
        const scheduled = clicks[k].when - clicks[0].when;
        const core = reached[floors[k]] - reached[floors[0]];
        assert.ok(Math.abs(scheduled - core) < 0.001, `floor ${floors[k]}: ${scheduled} s, the core ${core} s`);
      }
      // Each tile of the circle one beat of its BPM after the one before.
      const inside = clicks.filter((c) => c.floor > circle.start && c.floor <= circle.end);
      for (const c of inside) {
        const before = clicks[clicks.indexOf(c) - 1];
        assert.ok(Math.abs(c.when - before.when - 60 / circle.bpm) < 0.001, `floor ${c.floor}`);
      }
    });
  });

  test('play, pause (Space), stop (Esc), tempo and before/after while playing', async () => {
    const bytes = fixture('letters.adofai');
    await withFolderPage(async (page) => {
      await recordClicks(page);
      await page.reload();
      await chooseLevel(page, 'letters.adofai', bytes);
      await runOnPage(page, 2, [{start: 1, end: 9, bpm: 150}]);
      await page.locator('#player').scrollIntoViewIfNeeded();
      await page.click('#play');
      await page.waitForFunction(() => window.tiletune.player().floor >= 2);
      // Space pauses, away from any field: the tile stays.
      await page.locator('#path').focus();
      await page.keyboard.press('Space');
      const paused = await playerState(page);
      assert.equal(paused.state, 'paused');
      const handed = (await clicksNow(page)).length;
      await page.waitForTimeout(400);
      assert.equal((await playerState(page)).floor, paused.floor, 'the marker moved while paused');
      assert.equal(await page.textContent('#play-text'), '재생');
      // Space again plays on from there, with no click repeated.
      await page.keyboard.press('Space');
      await page.waitForFunction((n) => window.clicks.length > n + 1, handed);
      const resumed = await clicksNow(page);
      assert.ok(resumed[handed].floor > paused.floor, `played on from ${resumed[handed].floor}`);
      // 50 %: each tile takes twice its time; the side switch keeps playing
      // and the gaps follow the level's own times.
      const gaps = async (side, factor, from) => {
        await page.waitForFunction((n) => window.clicks.length >= n + 4, from);
        const clicks = (await clicksNow(page)).slice(from + 1);
        const reached = await coreTimes(page, side);
        for (let k = 1; k < clicks.length; ++k) {
          const core = (reached[clicks[k].floor] - reached[clicks[k - 1].floor]) * factor;
          assert.ok(Math.abs(clicks[k].when - clicks[k - 1].when - core) < 0.001,
                    `${side} at ${100 / factor} %, floor ${clicks[k].floor}: ${clicks[k].when - clicks[k - 1].when} s, the core ${core} s`);
        }
      };
      let from = (await clicksNow(page)).length;
      await page.selectOption('#tempo', '50');
      await gaps('after', 2, from);
      from = (await clicksNow(page)).length;
      await page.click('#play-before');
      assert.equal((await playerState(page)).state, 'playing');
      assert.equal((await playerState(page)).side, 'before');
      await gaps('before', 2, from);
      from = (await clicksNow(page)).length;
      await page.selectOption('#tempo', '25');
      await gaps('before', 4, from);
      // Esc stops: the marker goes, and Play starts from the start again.
      await page.keyboard.press('Escape');
      const stopped = await playerState(page);
      assert.equal(stopped.state, 'stopped');
      assert.equal(stopped.floor, -1);
      const count = (await clicksNow(page)).length;
      await page.waitForTimeout(300);
      assert.equal((await clicksNow(page)).length, count, 'clicks after Esc');
      await page.selectOption('#tempo', '100');
      await page.click('#play');
      await page.waitForFunction((n) => window.clicks.length > n, count);
      assert.equal((await clicksNow(page))[count].floor, 0);
      await page.click('#stop');
    });
  });

  test('before any pass the level plays as it is, and a tile of unknown time is passed and marked', async () => {
    // No BPM in the settings: nothing is known before the first BPM event.
    const level = Buffer.from('{\n\t"pathData": "RRRRURRRRR",\n\t"settings": { "version": 13 },\n\t"actions":\n\t[\n' +
                              '\t\t{ "floor": 4, "eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 240, "bpmMultiplier": 1 }\n\t]\n}\n');
    await withFolderPage(async (page) => {
      await recordClicks(page);
      await page.reload();
      await chooseLevel(page, 'no-bpm.adofai', level);
      await page.waitForSelector('#player', {state: 'visible'});
      assert.equal(await page.isDisabled('#play-after'), true, 'an "after" without a pass');
      const marked = [];
      await page.exposeFunction('markedTile', (text) => marked.push(text));
      await page.evaluate(() => new MutationObserver(() => {
        const status = document.getElementById('player-status');
        if (status.classList.contains('unknown')) window.markedTile(status.textContent);
      }).observe(document.getElementById('player-status'), {attributes: true, childList: true, subtree: true}));
      await page.click('#play');
      await waitForPlayer(page, 'stopped');
      const floors = (await clicksNow(page)).map((c) => c.floor);
      assert.deepEqual(floors.slice(0, 2), [0, 2], 'the start and floor 1 share their time');
      assert.equal(floors.at(-1), 10);
      assert.ok(marked.length > 0, 'no tile marked as of unknown time');
    });
  });

  test('before any run, a circle typed in the table plays its stretch as the level has it', async () => {
    await withFolderPage(async (page) => {
      await recordClicks(page);
      await page.reload();
      await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      await choosePass(page, 2);
      await typeCircles(page, [{start: 11, end: 20, bpm: 150}]);
      const from = await page.locator('#play-from option').evaluateAll((options) => options.map((o) => o.value));
      assert.ok(from.includes('circle-0'), `Play offers ${from}`);
      await page.selectOption('#play-from', 'circle-0');
      await page.click('#play');
      await waitForPlayer(page, 'stopped');
      assert.deepEqual((await playerState(page)).range, {from: 7, to: 21});
      const floors = (await clicksNow(page)).map((c) => c.floor);
      assert.equal(floors[0], 7);
      assert.equal(floors.at(-1), 21);
    });
  });

  test('after the midspin pass its pairs are charted at their time before, and marked as they play', async () => {
    await withFolderPage(async (page) => {
      await recordClicks(page);
      await page.reload();
      await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      await runOnPage(page, 1, []);
      // The midspin pass opens on BPM; time per tile is a click away.
      assert.equal(await page.getAttribute('#chart-bpm', 'aria-pressed'), 'true');
      await page.locator('#chart-canvas').scrollIntoViewIfNeeded();
      await page.click('#chart-ms');
      await page.waitForFunction(() => window.tiletune.chartColumns()?.unit === 'ms');
      const {series} = await page.evaluate(() => window.tiletune.chartColumns());
      assert.ok(series.some((s) => s.colour === '#e8710a' && s.low.some((v) => v === v)), 'the pairs are not drawn');
      assert.match(await page.textContent('#chart-legend'), /미드스핀 쌍/);
      const pairs = await page.evaluate(() => [...window.tiletune.times().pair].flatMap((p, f) => (p ? [f] : [])));
      assert.ok(pairs.length > 0, 'no pair marked by the core');
      const marked = [];
      await page.exposeFunction('markedTile', (floor) => marked.push(floor));
      await page.evaluate(() => new MutationObserver(() => {
        if (document.getElementById('player-status').classList.contains('unknown')) {
          window.markedTile(window.tiletune.player().floor);
        }
      }).observe(document.getElementById('player-status'), {attributes: true, childList: true, subtree: true}));
      await page.selectOption('#play-from', 'floor');
      await page.fill('#play-floor', String(Math.max(0, pairs[0] - 2)));
      await page.click('#play');
      await page.waitForFunction((f) => window.tiletune.player().floor > f + 1, pairs[0]);
      await page.click('#stop');
      assert.ok(marked.length > 0 && marked.every((f) => pairs.includes(f)), `marked ${marked}, pairs ${pairs}`);
      // Their clicks fall at the core's times after the pass all the same.
      const clicks = await clicksNow(page);
      const reached = await coreTimes(page, 'after');
      for (let k = 1; k < clicks.length; ++k) {
        const core = reached[clicks[k].floor] - reached[clicks[0].floor];
        assert.ok(Math.abs(clicks[k].when - clicks[0].when - core) < 0.001, `floor ${clicks[k].floor}`);
      }
    });
  });

  test('a 40,000-tile level plays without a long task, the view following the marker', async () => {
    const big = path.join(outputDir, 'big-40000.adofai');
    const made = spawnSync('python3', [path.join(root, '../shared/perf/biglevel.py'), big, '40000', '40000', '--angles']);
    if (made.status !== 0) return;
    await withFolderPage(async (page) => {
      await page.setInputFiles('#file', big);
      await page.waitForSelector('#player', {state: 'visible', timeout: 120000});
      await page.locator('#path').scrollIntoViewIfNeeded();
      await page.evaluate(() => {
        window.longTasks = [];
        new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration)))
          .observe({type: 'longtask'});
      });
      await page.click('#zoom-in');
      await page.click('#zoom-in');
      await page.click('#play');
      await page.waitForFunction(() => window.tiletune.player().floor >= 30, null, {timeout: 60000});
      const floor = (await playerState(page)).floor;
      const p = await page.evaluate((f) => window.tiletune.tilePoint(f), floor);
      const box = await page.locator('#path').boundingBox();
      assert.ok(p.x >= box.x && p.x <= box.x + box.width && p.y >= box.y && p.y <= box.y + box.height,
                `floor ${floor} is out of the view`);
      await page.click('#stop');
      const longTasks = await page.evaluate(() => window.longTasks);
      assert.ok(longTasks.every((d) => d < 250), `long tasks while playing: ${longTasks.join(', ')} ms`);
    });
    fs.rmSync(big, {force: true});
  });
});

describe('the maker\'s workbench', () => {
  test('after a finished circle, the next click on the path starts a new circle', async () => {
    await withFolderPage(async (page) => {
      await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      await choosePass(page, 2);
      await clickTile(page, 1);
      await clickTile(page, 3);
      assert.match(await page.textContent('#next-pick'), /2번째 마법진의 시작/);
      await clickTile(page, 11);
      await clickTile(page, 14);
      const rows = page.locator('#circles tbody tr');
      assert.equal(await rows.count(), 2);
      assert.deepEqual([await rows.nth(0).locator('.start').inputValue(), await rows.nth(0).locator('.end').inputValue()], ['1', '3']);
      assert.deepEqual([await rows.nth(1).locator('.start').inputValue(), await rows.nth(1).locator('.end').inputValue()], ['11', '14']);
      // The badge sits below the path, never over its tiles.
      const badge = await page.locator('#next-pick').boundingBox(), canvas = await page.locator('#path').boundingBox();
      assert.ok(badge.y >= canvas.y + canvas.height - 1, 'the badge covers the path');
    });
  });

  test('tiles are picked from the keyboard', async () => {
    await withFolderPage(async (page) => {
      await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      await page.locator('#path').focus();
      await page.keyboard.press('Home');
      for (let k = 0; k < 2; ++k) await page.keyboard.press('Shift+ArrowRight');
      await page.keyboard.press('Enter');
      await page.keyboard.press('PageDown');
      await page.keyboard.press(']');
      await page.keyboard.press('Enter');
      const row = page.locator('#circles tbody tr').last();
      assert.equal(await row.locator('.start').inputValue(), '2');
      assert.equal(await row.locator('.end').inputValue(), '13');
      assert.equal(await page.textContent('#announce'), '층 13');
    });
  });

  test('Preview keeps the run\'s result, and the result lists its changes', async () => {
    const bytes = fixture('letters.adofai');
    const circles = [{start: 1, end: 9, bpm: 150}];
    const native = runNative('letters.adofai', bytes, 2, circles, ['--changes', 'changes.csv']);
    await withFolderPage(async (page) => {
      await chooseLevel(page, 'letters.adofai', bytes);
      await runOnPage(page, 2, circles);
      await page.click('#preview');
      await page.waitForSelector('#preview-section', {state: 'visible'});
      assert.ok(await page.locator('#result-section').isVisible(), 'the preview took the result away');
      assert.ok(await page.locator('#download').isVisible(), 'the download went');
      await page.reload();
      await chooseLevel(page, 'letters.adofai', bytes);
      await runOnPage(page, 2, circles);
      assert.equal(await page.locator('#preview-section').isVisible(), false);
      await page.click('#show-changes');
      await page.waitForSelector('#preview-section', {state: 'visible'});
      assert.equal(await page.textContent('#preview-heading'), '바뀐 내용');
      const rows = native.csv.toString('utf8').trim().split('\n').length - 1;
      assert.equal(await page.textContent('#preview-count'), `변경 ${rows}건`);
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-csv')]);
      assert.ok(Buffer.compare(fs.readFileSync(await download.path()), native.csv) === 0, 'the changes differ from --changes');
    });
  });

  test('a circle set is saved, loaded back, and copied as the command that does the same', async () => {
    const bytes = fixture('letters.adofai');
    const circles = [{start: 1, end: 9, bpm: 150}, {start: 11, end: 20, bpm: '128.5'}];
    await withFolderPage(async (page) => {
      await chooseLevel(page, 'letters.adofai', bytes);
      await choosePass(page, 2);
      await typeCircles(page, circles);
      await page.check('#restore-bpm');
      const [saved] = await Promise.all([page.waitForEvent('download'), page.click('#save-circles')]);
      assert.equal(saved.suggestedFilename(), 'letters.circles.json');
      const setFile = path.join(outputDir, 'letters.circles.json');
      fs.copyFileSync(await saved.path(), setFile);
      assert.ok(fs.statSync(setFile).size < 1024, 'the set is not small');
      await page.context().grantPermissions(['clipboard-read', 'clipboard-write']).catch(() => {});
      await page.click('#copy-command');
      const command = await page.textContent('#command');
      assert.equal(command, 'tiletune --circle 1-9@150 --circle 11-20@128.5 --restore-bpm letters.adofai');
      // The command, run in the level's folder, writes what the page writes.
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tiletune-web-command-'));
      fs.writeFileSync(path.join(dir, 'letters.adofai'), bytes);
      const args = command.split(' ').slice(1);
      const run = spawnSync(nativeTool, args, {cwd: dir, input: ''});
      assert.equal(run.status, 0, run.stderr.toString());
      const written = fs.readFileSync(path.join(dir, 'get_speed.adofai'));
      fs.rmSync(dir, {recursive: true, force: true});
      const shown = await readResult(await (async () => {
        await page.click('#run');
        await page.waitForSelector('#result-section', {state: 'visible'});
        return page;
      })());
      assert.ok(Buffer.compare(shown.output, written) === 0, 'the command writes another file than the page');
      // Loaded into a fresh page, the set is the table again.
      await page.reload();
      await chooseLevel(page, 'letters.adofai', bytes);
      await page.setInputFiles('#load-circles', setFile);
      await page.waitForFunction(() => document.querySelectorAll('#circles tbody tr').length === 2);
      const rows = page.locator('#circles tbody tr');
      for (const [i, c] of circles.entries()) {
        assert.equal(await rows.nth(i).locator('.start').inputValue(), String(c.start));
        assert.equal(await rows.nth(i).locator('.end').inputValue(), String(c.end));
        assert.equal(await rows.nth(i).locator('.bpm').inputValue(), String(c.bpm));
      }
      assert.ok(await page.isChecked('#restore-bpm'));
      assert.ok(await page.isChecked('input[name="pass"][value="2"]'));
      // Anything else is refused, and the table kept.
      await page.setInputFiles('#load-circles', {name: 'other.json', mimeType: 'application/json', buffer: Buffer.from('{"a": 1}')});
      await page.waitForFunction(() => document.getElementById('circle-set-message').textContent.includes('other.json'));
      assert.equal(await rows.count(), 2);
      fs.rmSync(setFile);
    });
  });

  test('a command on show follows the circles and the language, says when it is not the one copied, and goes once they cannot run', async () => {
    await withFolderPage(async (page) => {
      await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      await choosePass(page, 2);
      await typeCircles(page, [{start: 1, end: 9, bpm: 150}]);
      await page.click('#copy-command');
      assert.equal(await page.textContent('#command'), 'tiletune --circle 1-9@150 letters.adofai');
      const bpm = page.locator('#circles tbody tr .bpm');
      const steps = [
        {change: () => bpm.fill('200'), command: 'tiletune --circle 1-9@200 letters.adofai', note: '이 명령을 복사해 쓰세요:'},
        {change: () => page.check('#restore-bpm'), command: 'tiletune --circle 1-9@200 --restore-bpm letters.adofai',
         note: '이 명령을 복사해 쓰세요:'},
        {change: () => page.click('button[data-language="en"]'),
         command: 'tiletune --lang en --circle 1-9@200 --restore-bpm letters.adofai', note: 'Copy this command:'},
        {change: () => bpm.fill(''), command: null, note: ''},
      ];
      for (const {change, command, note} of steps) {
        await change();
        if (command === null) assert.ok(await page.locator('#command').isHidden(), 'a command for no circle stays');
        else assert.equal(await page.textContent('#command'), command);
        assert.equal(await page.textContent('#circle-set-message'), note);
      }
    });
  });

  test('the BPM field is empty until typed, the level\'s BPM beside it; the file box speaks the page\'s language', async () => {
    const bytes = fixture('letters.adofai');
    const native = runNative('letters.adofai', bytes, 2, [{start: 1, end: 9, bpm: 150}], ['-n', '--timeline', 'timeline.csv']);
    const [, first] = native.timeline.toString('utf8').split('\n');
    const levelBpm = first.split(',')[1];
    await withFolderPage(async (page) => {
      assert.equal(await page.textContent('#drop .choose'), '파일 고르기');
      const input = await page.locator('#file').boundingBox();
      assert.ok(!input || input.width <= 1, 'the browser\'s own file button shows');
      await chooseLevel(page, 'letters.adofai', bytes);
      await choosePass(page, 2);
      await page.click('#add-circle');
      const row = page.locator('#circles tbody tr').last();
      assert.equal(await row.locator('.bpm').getAttribute('placeholder'), null);
      await page.waitForFunction(() => document.querySelector('#circles .bpm-hint').textContent !== '');
      assert.equal(await row.locator('.bpm-hint').textContent(), `레벨: ${levelBpm} BPM`);
      const text = await page.evaluate(() => document.body.innerText);
      assert.doesNotMatch(text, /No file chosen|선택된 파일 없음/);
      await page.click('[data-language="en"]');
      assert.equal(await page.textContent('#drop .choose'), 'Choose a file');
      assert.equal(await row.locator('.bpm-hint').textContent(), `level: ${levelBpm} BPM`);
      await page.click('[data-language="ko"]');
    });
  });

  test('numbers carry no thousands separators anywhere', async () => {
    const file = writeLevel('wide.adofai', 12000, 1500);
    await withFolderPage(async (page) => {
      await chooseLevel(page, 'wide.adofai', file);
      const shown = await runOnPage(page, 2, [{start: 1, end: 11000, bpm: 150}]);
      assert.ok(shown.downloadOffered);
      await page.click('#show-changes');
      await page.waitForSelector('#preview-section', {state: 'visible'});
      for (const language of ['ko', 'en']) {
        await page.click(`[data-language="${language}"]`);
        const text = await page.evaluate(() => document.body.innerText);
        assert.doesNotMatch(text, /\d,\d{3}/, `${language}: a number with a separator`);
        assert.match(text, /12000/);
      }
      await page.click('[data-language="ko"]');
    });
    fs.rmSync(file);
  });

  test('at 390 px: the change table shows it scrolls, and Run stays reachable with many circles', async () => {
    const bytes = fixture('letters.adofai');
    await withFolderPage(async (page) => {
      await page.setViewportSize({width: 390, height: 844});
      await chooseLevel(page, 'letters.adofai', bytes);
      await choosePass(page, 2);
      const many = Array.from({length: 12}, (_, k) => ({start: 1 + k, end: 2 + k, bpm: 100 + k}));
      await typeCircles(page, many);
      for (const at of ['first', 'last']) {
        await page.locator(`#circles tbody tr >> nth=${at === 'first' ? 0 : -1}`).scrollIntoViewIfNeeded();
        const run = await page.locator('#run').boundingBox();
        assert.ok(run.y >= 0 && run.y + run.height <= 844, `Run off screen by the ${at} circle (${run.y})`);
      }
      await page.click('#preview');
      await page.waitForSelector('#preview-section', {state: 'visible'});
      assert.ok(await page.locator('#preview-section .scroll-note').isVisible(), 'nothing says the table scrolls');
      const [scroll, client] = await page.locator('#changes').evaluate((e) => [e.scrollWidth, e.clientWidth]);
      assert.ok(scroll > client, 'the table does not scroll sideways');
    });
  });

  test('a midspin run charts no circle left in the table, and plays none', async () => {
    await withFolderPage(async (page) => {
      await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      await choosePass(page, 2);
      await typeCircles(page, [{start: 2, end: 9, bpm: 200}]);
      const shown = await runOnPage(page, 1, []);
      assert.ok(shown.downloadOffered, 'no download offered');
      assert.doesNotMatch(await page.textContent('#chart-legend'), /1번째 마법진/);
      assert.ok(await page.locator('#chart-circles').isHidden(), 'the chart offers circles the run had none of');
      const from = await page.locator('#play-from option').evaluateAll((options) => options.map((o) => o.value));
      assert.deepEqual(from.filter((v) => v.startsWith('circle')), []);
    });
  });

  test('the chart\'s floor numbers stand whole inside it, the last floor of a long level too', async () => {
    const file = writeLevel('long-chart.adofai', 10000, 0);
    await withFolderPage(async (page) => {
      // Every number drawn under the chart, with where its ends fall.
      await page.evaluate(() => {
        const fill = CanvasRenderingContext2D.prototype.fillText;
        window.chartLabels = [];
        CanvasRenderingContext2D.prototype.fillText = function (text, x, y, ...rest) {
          if (this.canvas.id === 'chart-canvas' && this.textAlign === 'center' && this.textBaseline === 'top') {
            const half = this.measureText(text).width / 2;
            window.chartLabels.push({text: String(text), left: x - half, right: x + half, width: this.canvas.clientWidth});
          }
          return fill.call(this, text, x, y, ...rest);
        };
      });
      await chooseLevel(page, 'long-chart.adofai', file);
      const shown = await runOnPage(page, 2, [{start: 1, end: 100, bpm: 240}]);
      assert.ok(shown.downloadOffered, 'no download offered');
      for (const width of [1280, 390]) {
        await page.setViewportSize({width, height: 844});
        await page.locator('#chart-canvas').scrollIntoViewIfNeeded();
        await page.evaluate(() => { window.chartLabels = []; });
        await page.click('#chart-whole');
        await page.waitForFunction(() => window.chartLabels.some((l) => l.text === '10000'));
        const labels = await page.evaluate(() => window.chartLabels);
        for (const l of labels) assert.ok(l.left >= 0 && l.right <= l.width, `at ${width} px "${l.text}" runs from ${l.left} to ${l.right} of ${l.width}`);
      }
    });
  });

  test('the times and the workbench raised no script error', () => {
    assert.deepEqual(pageErrors, []);
  });
});

// The time of every tile as the module hands it to the page: the same
// bytes as the console's --times, and columns that agree with them.
describe('the core\'s times in the browser', () => {
  function nativeTimes(name, bytes, args) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tiletune-web-times-'));
    try {
      fs.writeFileSync(path.join(dir, name), bytes);
      const run = spawnSync(nativeTool, ['--lang', 'en', '-n', '--times', 'times.csv', ...args, name], {cwd: dir});
      assert.equal(run.status, 0, run.stderr.toString());
      return {csv: fs.readFileSync(path.join(dir, 'times.csv')).toString('utf8'), err: run.stderr.toString('utf8')};
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }
  }

  const pageTimes = (page, name, bytes, answers) => page.evaluate(async ({name, base64, answers}) => {
    const core = await tiletuneCore()();
    const level = new core.Level(name);
    level.append(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    level.facts('en');
    const result = level.run(answers, true, undefined, 'en', false);
    const times = result.times;
    const out = {
      status: result.status,
      csv: new TextDecoder().decode(level.timesCsv()),
      count: times.count,
      msAfter: Array.from(times.msAfter),
      timeAfter: Array.from(times.timeAfter),
      mark: Array.from(times.mark),
      markNames: times.markNames,
      otherTimingTiles: times.otherTimingTiles,
      otherTimingTypes: times.otherTimingTypes,
      note: times.note,
    };
    level.delete();
    return out;
  }, {name, base64: Buffer.from(bytes).toString('base64'), answers});

  const cases = [
    {name: 'letters.adofai', bytes: () => fixture('letters.adofai'), pass: 2, circles: [{start: 1, end: 8, bpm: 150}]},
    {name: 'angles.adofai', bytes: () => fixture('angles.adofai'), pass: 1, circles: []},
  ];
  if (fs.existsSync(path.join(sharedLevels, 'letters-classic.adofai'))) {
    cases.push({name: 'letters-classic.adofai', bytes: () => fs.readFileSync(path.join(sharedLevels, 'letters-classic.adofai')),
                pass: 2, circles: [{start: 41, end: 52, bpm: 180}], beat: [41, 52, 1000 / 3]});
  }
  if (fs.existsSync(path.join(sharedLevels, 'angles-classic-decorations.adofai'))) {
    cases.push({name: 'angles-classic-decorations.adofai',
                bytes: () => fs.readFileSync(path.join(sharedLevels, 'angles-classic-decorations.adofai')),
                pass: 1, circles: []});
  }

  test('the times are the console\'s --times, as CSV and as columns', async () => {
    await withPage(async (page) => {
      for (const c of cases) {
        const bytes = c.bytes();
        const args = c.pass === 1 ? ['--midspin'] : ['--speed', ...c.circles.map((x) => `--circle=${x.start}-${x.end}@${x.bpm}`)];
        const native = nativeTimes(c.name, bytes, args);
        const shown = await pageTimes(page, c.name, bytes, answersFor(c.pass, c.circles));
        assert.equal(shown.status, 0, c.name);
        assert.equal(shown.csv, native.csv, `${c.name}: the times differ from --times`);
        const rows = native.csv.trim().split('\r\n').slice(1).map((row) => row.split(','));
        assert.equal(shown.count, rows.length, c.name);
        assert.equal(shown.msAfter.length, rows.length + 1, `${c.name}: columns are indexed by floor`);
        for (const row of rows) {
          const floor = Number(row[0]);
          for (const [column, cell] of [[shown.msAfter, row[5]], [shown.timeAfter, row[7]]]) {
            if (cell === '') {
              assert.ok(Number.isNaN(column[floor]), `${c.name}: floor ${floor} should be unknown`);
            } else {
              assert.ok(Math.abs(column[floor] - Number(cell)) <= 5e-7, `${c.name}: floor ${floor}: ${column[floor]} vs ${cell}`);
            }
          }
          const words = row[8] === '' ? [] : row[8].split(' ');
          assert.deepEqual(shown.markNames.filter((word, bit) => shown.mark[floor] & (1 << bit)), words,
                           `${c.name}: floor ${floor}'s marks`);
        }
        if (c.beat) {
          const [from, to, ms] = c.beat;
          for (let floor = from; floor <= to; ++floor) {
            assert.ok(Math.abs(shown.msAfter[floor] - ms) < 1e-6, `${c.name}: floor ${floor} takes ${shown.msAfter[floor]} ms`);
          }
        }
        // Tiles the model cannot time are counted in the console's words.
        const told = native.err.split('\n').find((line) => line.startsWith('Tiles holding events')) ?? '';
        assert.equal(shown.note, told, c.name);
        assert.equal(shown.otherTimingTiles > 0, told !== '', c.name);
      }
    });
  });
});
