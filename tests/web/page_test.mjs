// The page in a real browser: headless Chromium, driven through
// playwright-core, loads the built site from a local static server, runs
// both passes on levels chosen or dropped onto it, downloads each output and
// requires it byte for byte equal to what the native tool writes for the
// same level and answers (given through a pipe).
//
//   node tests/web/page_test.mjs [SITE_DIR [NATIVE_TOOL [OUTPUT_DIR]]]
//
// Defaults: build-web/site, build/tiletune, build-web/test-output (for the
// screenshot). Levels in ../shared/levels are tried when that folder exists.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const siteDir = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));
const nativeTool = path.resolve(process.argv[3] || path.join(root, 'build/tiletune'));
const outputDir = path.resolve(process.argv[4] || path.join(root, 'build-web/test-output'));
const sharedLevels = path.resolve(root, '../shared/levels');

const OUTPUT_NAMES = {1: 'less_midspin_bug.adofai', 2: 'get_speed.adofai'};

// ---- the native tool, run as a script would: answers piped in ----

function answersFor(pass, circles) {
  if (pass === 1) return '1\n';
  return `2\n${circles.length}\n` + circles.map((c) => `${c.start}\n${c.end}\n${c.bpm}\n`).join('');
}

function runNative(levelName, levelBytes, pass, circles) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tiletune-web-native-'));
  try {
    fs.writeFileSync(path.join(dir, levelName), levelBytes);
    const run = spawnSync(nativeTool, [levelName], {cwd: dir, input: answersFor(pass, circles)});
    const outputPath = path.join(dir, OUTPUT_NAMES[pass]);
    return {
      status: run.status,
      // The page names the output as its download, without a folder.
      err: run.stderr.toString('utf8').split(fs.realpathSync(dir) + path.sep).join(''),
      output: fs.existsSync(outputPath) ? fs.readFileSync(outputPath) : null,
    };
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// ---- a static server for the built site, on a loopback port ----

const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
               '.wasm': 'application/wasm'};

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
  assert.ok(fs.existsSync(path.join(siteDir, 'tiletune.wasm')), `no built site in ${siteDir}`);
  assert.ok(fs.existsSync(nativeTool), `no native tool at ${nativeTool}`);
  fs.mkdirSync(outputDir, {recursive: true});
  server = await startServer();
  baseUrl = `http://127.0.0.1:${server.address().port}/`;
  profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tiletune-web-profile-'));
  context = await chromium.launchPersistentContext(profileDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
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

async function openPage() {
  const page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  // Nothing but the page's own files may be asked for.
  page.on('request', (request) => {
    if (!request.url().startsWith(baseUrl) && !request.url().startsWith('blob:')) {
      pageErrors.push(`request outside the page: ${request.url()}`);
    }
  });
  page.setDefaultTimeout(15000);
  await page.goto(baseUrl);
  return page;
}

async function chooseLevel(page, name, bytes, how = 'choose') {
  if (how === 'choose') {
    await page.setInputFiles('#file', {name, mimeType: 'application/octet-stream', buffer: bytes});
  } else {
    await page.evaluate(({name, base64}) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const data = new DataTransfer();
      data.items.add(new File([bytes], name));
      document.getElementById('drop').dispatchEvent(
        new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
    }, {name, base64: Buffer.from(bytes).toString('base64')});
  }
  await page.waitForFunction((n) => document.getElementById('level-name').textContent === n, name);
  return {
    tiles: Number(await page.textContent('#fact-tiles')),
    lastCircleFloor: await page.evaluate(() => {
      const range = document.getElementById('fact-range').textContent;
      const match = /–\s*(\d+)/.exec(range);
      return match ? Number(match[1]) : 0;
    }),
  };
}

async function fillCircles(page, circles) {
  for (const circle of circles) {
    await page.click('#add-circle');
    const row = page.locator('#circles tbody tr').last();
    await row.locator('.start').fill(String(circle.start));
    await row.locator('.end').fill(String(circle.end));
    await row.locator('.bpm').fill(String(circle.bpm));
  }
}

// Runs the pass on the page; returns what it showed and the downloaded file.
async function runOnPage(page, pass, circles) {
  await page.check(`input[name="pass"][value="${pass}"]`);
  if (pass === 2) await fillCircles(page, circles);
  if (await page.locator('#run').isDisabled()) {
    const refusals = await page.locator('#circles .message').allTextContents();
    assert.fail(`the page refused the answers: ${refusals.filter(Boolean).join(' / ') || '(no level?)'}`);
  }
  await page.click('#run');
  await page.waitForSelector('#result-section', {state: 'visible'});
  const shown = {
    error: await page.locator('#error').isVisible() ? await page.textContent('#error') : null,
    summary: await page.textContent('#summary'),
    downloadOffered: await page.locator('#download').isVisible(),
    output: null,
    outputName: null,
  };
  if (shown.downloadOffered) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    shown.outputName = download.suggestedFilename();
    shown.output = fs.readFileSync(await download.path());
  }
  return shown;
}

// A run that fails shows the tool's error and offers nothing; one that
// succeeds offers the very bytes the native tool wrote.
function assertSameAsNative(shown, native, pass) {
  if (native.status !== 0) {
    assert.equal(shown.error, native.err);
    assert.equal(shown.downloadOffered, false, 'a failed run offered a download');
    return;
  }
  assert.equal(shown.error, null);
  assert.ok(shown.downloadOffered, 'no download offered');
  assert.equal(shown.outputName, OUTPUT_NAMES[pass]);
  assert.ok(Buffer.compare(shown.output, native.output) === 0,
            `page output (${shown.output.length} bytes) differs from the native tool's (${native.output.length} bytes)`);
  // The summary is the tool's own standard error.
  assert.equal(shown.summary, native.err);
}

const fixture = (name) => fs.readFileSync(path.join(here, 'levels', name));

describe('the page runs the tool', () => {
  const cases = [
    {level: 'letters.adofai', pass: 1, how: 'drop'},
    {level: 'letters.adofai', pass: 2, circles: [{start: 1, end: 9, bpm: 150}, {start: 11, end: 20, bpm: '128.5'}],
     screenshot: 'speed-pass.png'},
    {level: 'angles.adofai', pass: 1},
    {level: 'angles.adofai', pass: 2, circles: [{start: 1, end: 6, bpm: 200}, {start: 8, end: 14, bpm: '97.25'}]},
  ];
  for (const c of cases) {
    test(`${c.level}, pass ${c.pass}`, async () => {
      const bytes = fixture(c.level);
      const page = await openPage();
      try {
        await chooseLevel(page, c.level, bytes, c.how);
        const shown = await runOnPage(page, c.pass, c.circles || []);
        const native = runNative(c.level, bytes, c.pass, c.circles || []);
        assert.equal(native.status, 0, `the native run failed: ${native.err}`);
        assertSameAsNative(shown, native, c.pass);
        if (c.pass === 2) assert.ok(await page.locator('#chart svg').isVisible(), 'no BPM chart');
        if (c.screenshot) await page.screenshot({path: path.join(outputDir, c.screenshot), fullPage: true});
      } finally {
        await page.close();
      }
    });
  }

  test('a level the tool refuses shows its error and offers no download', async () => {
    const name = 'bad-angle-list.adofai';
    const bytes = fixture(name);
    const page = await openPage();
    try {
      await chooseLevel(page, name, bytes);
      for (const pass of [1, 2]) {
        const native = runNative(name, bytes, pass, []);
        assert.notEqual(native.status, 0, 'the native tool accepted the bad level');
        const shown = await runOnPage(page, pass, []);
        assert.equal(shown.error, native.err);
        assert.equal(shown.downloadOffered, false);
      }
    } finally {
      await page.close();
    }
  });

  test('answers are checked as they are typed', async () => {
    const page = await openPage();
    try {
      const {lastCircleFloor: last} = await chooseLevel(page, 'letters.adofai', fixture('letters.adofai'));
      await page.check('input[name="pass"][value="2"]');
      await fillCircles(page, [{start: 1, end: last, bpm: 150}]);
      const row = page.locator('#circles tbody tr').last();
      const cases = [
        ['start', '1', true], ['start', String(last), true], ['start', '0', false],
        ['start', String(last + 1), false], ['start', '1.5', false],
        ['end', '0', true], ['end', String(last + 1), false], ['end', 'x', false],
        ['bpm', '128.5', true], ['bpm', '+7', true], ['bpm', '.5', true], ['bpm', '150.', true],
        ['bpm', '0', false], ['bpm', '-5', false], ['bpm', '1e2', false], ['bpm', '12x', false],
        ['bpm', '1 2', false],
      ];
      for (const [field, text, accepted] of cases) {
        await row.locator('.' + field).fill(text);
        const refusal = await row.locator(`.${field} + .message`).textContent();
        assert.equal(refusal === '', accepted, `${field} "${text}": "${refusal}"`);
        assert.equal(await page.locator('#run').isEnabled(), accepted, `${field} "${text}": run button`);
        await row.locator('.' + field).fill(field === 'bpm' ? '150' : field === 'start' ? '1' : String(last));
      }
    } finally {
      await page.close();
    }
  });

  test('a level without floors for a circle refuses any circle', async () => {
    const page = await openPage();
    try {
      const level = Buffer.from('{\n\t"pathData": "R!",\n\t"actions":\n\t[\n\t]\n}\n');
      await chooseLevel(page, 'short.adofai', level);
      await page.check('input[name="pass"][value="2"]');
      assert.ok(await page.locator('#run').isEnabled(), 'no circles: nothing to refuse');
      await page.click('#add-circle');
      assert.notEqual(await page.textContent('#count-message'), '');
      assert.ok(await page.locator('#run').isDisabled());
    } finally {
      await page.close();
    }
  });

  test('every real level comes out as the native tool writes it', {skip: !fs.existsSync(sharedLevels)}, async () => {
    for (const name of fs.readdirSync(sharedLevels).filter((n) => n.endsWith('.adofai')).sort()) {
      const bytes = fs.readFileSync(path.join(sharedLevels, name));
      for (const pass of [1, 2]) {
        const page = await openPage();
        try {
          const {lastCircleFloor} = await chooseLevel(page, name, bytes);
          const circles = pass === 2 && lastCircleFloor >= 1 ? [{start: 1, end: lastCircleFloor, bpm: 150}] : [];
          const shown = await runOnPage(page, pass, circles);
          const native = runNative(name, bytes, pass, circles);
          assertSameAsNative(shown, native, pass);
        } catch (error) {
          error.message = `${name}, pass ${pass}: ${error.message}`;
          throw error;
        } finally {
          await page.close();
        }
      }
    }
  });

  test('the page raised no script error and fetched nothing from elsewhere', () => {
    assert.deepEqual(pageErrors, []);
  });
});
