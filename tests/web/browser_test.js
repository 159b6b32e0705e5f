#!/usr/bin/env node
// The web page in Debian's headless chromium against the native launcher:
//   node browser_test.js --native build/default --site build/wasm/site
// Every scenario of scenarios.json through the page's URL (keys, clock,
// program) gives the native screenshots and files byte for byte; keys
// typed through the browser's input, a drop event and the file chooser do
// what they do natively; a reload keeps an edit and a delete.
'use strict';
const assert = require('assert');
const child = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const option = (name) => {
  const i = args.indexOf(name);
  return i < 0 ? null : path.resolve(args[i + 1]);
};
const nativeBuild = option('--native');
const site = option('--site');
const spec = JSON.parse(fs.readFileSync(path.join(__dirname, 'scenarios.json'), 'utf8'));
const Types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

function serve(root) {
  const server = http.createServer((req, res) => {
    const file = path.join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/$/, '/index.html'));
    if (!file.startsWith(root) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function tempDir(label) {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'mosak-web-' + label + '-'));
}

function readTree(root) {
  const out = {};
  const walk = (dir, rel) => {
    for (const name of fs.readdirSync(dir).sort()) {
      const full = path.join(dir, name);
      const p = rel ? rel + '/' + name : name;
      if (fs.statSync(full).isDirectory()) { out[p] = null; walk(full, p); }
      else out[p] = fs.readFileSync(full);
    }
  };
  walk(root, '');
  return out;
}

// The programs' files are stubs in the page; the build's markers are no files.
const compared = (p) => !/(^|\/)BIN\/[^/]*\.EXE$/.test(p) && !/\.made$/.test(p);

function runNative(work, program, keys) {
  const drives = path.join(work, 'drives');
  for (const d of ['C', 'D']) fs.cpSync(path.join(nativeBuild, 'demo', d), path.join(drives, d), { recursive: true });
  const r = child.spawnSync(path.join(nativeBuild, 'bin', 'palmtop'), ['--headless', '--clock', spec.clock,
    '--drive', 'C=' + path.join(drives, 'C'), '--drive', 'D=' + path.join(drives, 'D'),
    '--keys', keys, '--screenshot', 'final.pbm', program], { cwd: work });
  return { status: r.status, drives: readTree(drives) };
}

function url(base, params) {
  const q = new URLSearchParams(params);
  return base + '/?' + q.toString();
}

async function settle(page, keysTaken) {
  await page.waitForFunction((n) => {
    const s = document.getElementById('status').textContent;
    return (s === 'waiting' && (n === undefined || window.palmtopKeysTaken() >= n)) || s.startsWith('ended');
  }, { timeout: 20000 }, keysTaken);
  return page.$eval('#status', (e) => e.textContent);
}

const bytes = (page, expr) => page.evaluate((e) => {
  const v = eval(e); // eslint-disable-line no-eval
  return v ? Array.from(v) : null;
}, expr);

function sameTree(native, web, label) {
  const paths = new Set([...Object.keys(native), ...Object.keys(web)].filter(compared));
  for (const p of [...paths].sort()) {
    const a = native[p];
    const b = web[p];
    assert.ok(p in native && p in web, `${label}: ${p} only ${p in native ? 'natively' : 'in the page'}`);
    if (a === null || b === null) { assert.strictEqual(a, b, `${label}: ${p} a folder on one side only`); continue; }
    assert.ok(Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0, `${label}: ${p} differs`);
  }
}

async function scenario(browser, base, s) {
  const work = tempDir('native');
  const native = runNative(work, s.program, s.keys);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url(base, { program: s.program, keys: s.keys, clock: spec.clock }));
  const status = await settle(page);
  const expected = native.status === 124 ? 'waiting' : 'ended ' + native.status;
  assert.strictEqual(status, expected, s.name + ': status');
  const shots = await page.evaluate(() => {
    const all = window.palmtopShots();
    const out = {};
    for (const k of Object.keys(all)) out[k] = Array.from(all[k]);
    return out;
  });
  for (const name of fs.readdirSync(work).filter((f) => f.endsWith('.pbm') && f !== 'final.pbm')) {
    assert.ok(shots[name], s.name + ': no shot ' + name);
    assert.ok(Buffer.from(shots[name]).equals(fs.readFileSync(path.join(work, name))), s.name + ': shot ' + name + ' differs');
  }
  const screen = Buffer.from(await bytes(page, 'window.palmtopScreen()'));
  assert.ok(screen.equals(fs.readFileSync(path.join(work, 'final.pbm'))), s.name + ': final screen differs');
  sameTree(native.drives, await page.evaluate(() => window.palmtopDrives()), s.name);
  await context.close();
  fs.rmSync(work, { recursive: true, force: true });
  console.log('ok   ' + s.name);
}

// Keys typed through the browser's input: the window's key map, as natively.
async function typed(browser, base) {
  const work = tempDir('native');
  const native = runNative(work, 'C:\\BIN\\MOSAK.EXE', 'RIGHT DOWN F1');
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url(base, { clock: spec.clock }));
  await settle(page);
  let n = 0;
  for (const key of ['ArrowRight', 'ArrowDown', 'F1']) {
    await page.keyboard.press(key);
    await settle(page, ++n);
  }
  const screen = Buffer.from(await bytes(page, 'window.palmtopScreen()'));
  assert.ok(screen.equals(fs.readFileSync(path.join(work, 'final.pbm'))), 'typed keys: screen differs');
  await context.close();
  assert.strictEqual(native.status, 124);
  console.log('ok   typed keys');
}

// The key bar's keys (a Ctrl latch among them) and "Switch off and on".
async function keyBar(browser, base) {
  const work = tempDir('native');
  runNative(work, 'C:\\BIN\\MOSAK.EXE', 'RIGHT F1');
  const first = tempDir('native');
  runNative(first, 'C:\\BIN\\MOSAK.EXE', '');
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url(base, { clock: spec.clock }));
  await settle(page);
  await page.keyboard.press('ArrowRight');
  await settle(page, 1);
  const [f1] = await page.$$('xpath/.//div[@id="keybar"]/button[text()="F1"]');
  await f1.click();
  await settle(page, 2);
  let screen = Buffer.from(await bytes(page, 'window.palmtopScreen()'));
  assert.ok(screen.equals(fs.readFileSync(path.join(work, 'final.pbm'))), 'key bar: F1 differs');
  await page.click('#restart');
  await page.waitForFunction(() => window.palmtopKeysTaken() === 0 && document.getElementById('status').textContent === 'waiting');
  screen = Buffer.from(await bytes(page, 'window.palmtopScreen()'));
  assert.ok(screen.equals(fs.readFileSync(path.join(first, 'final.pbm'))), 'switch off and on: not the first screen');
  await context.close();
  console.log('ok   key bar and switch off and on');
}

// The page's paste brings its text onto the palmtop's clipboard, then PASTE.
async function pasted(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url(base, { clock: spec.clock }));
  await settle(page);
  await page.evaluate(() => {
    const t = new DataTransfer();
    t.setData('text/plain', 'Caf\u00e9\nline');
    document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: t, bubbles: true, cancelable: true }));
  });
  await settle(page, 1);
  assert.strictEqual(await page.evaluate(() => window.palmtopClipboard()), 'Caf\u00e9\nline', 'paste: clipboard');
  await context.close();
  console.log('ok   paste into the clipboard');
}

// A drop event and the file chooser: the icon lands under an 8.3 name and
// becomes the palmtop icon native ico2icn makes of it.
async function dropped(browser, base) {
  const work = tempDir('ico2icn');
  const source = path.join(nativeBuild, 'demo', 'C', 'WINICONS', 'STAR.ICO');
  fs.copyFileSync(source, path.join(work, 'MYSTAR.ICO'));
  child.execFileSync(path.join(nativeBuild, 'bin', 'ico2icn'), [path.join(work, 'MYSTAR.ICO')]);
  const expected = fs.readFileSync(path.join(work, 'MYSTAR.ICN'));
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url(base, { clock: spec.clock }));
  await settle(page);
  const data = Array.from(fs.readFileSync(source));
  await page.evaluate((d) => {
    const t = new DataTransfer();
    t.items.add(new File([new Uint8Array(d)], 'my star.ico'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: t, bubbles: true, cancelable: true }));
  }, data);
  await page.waitForSelector('#added figure');
  let drives = await page.evaluate(() => window.palmtopDrives());
  assert.ok(drives['C/WINICONS/MYSTAR.ICO'], 'drop: no C:\\WINICONS\\MYSTAR.ICO');
  assert.ok(Buffer.from(drives['C/WINICONS/MYSTAR.ICN']).equals(expected), 'drop: the icon differs from ico2icn\'s');
  const chooser = await page.$('#choose');
  fs.copyFileSync(source, path.join(work, 'star.ico'));
  await chooser.uploadFile(path.join(work, 'star.ico'));
  await page.waitForFunction(() => document.querySelectorAll('#added figure').length === 2);
  drives = await page.evaluate(() => window.palmtopDrives());
  // STAR.ICO is taken: the chosen file gets a name of its own.
  assert.ok(drives['C/WINICONS/STAR~1.ICN'], 'chooser: no C:\\WINICONS\\STAR~1.ICN');
  assert.ok(Buffer.from(drives['C/WINICONS/STAR~1.ICN']).equals(expected), 'chooser: the icon differs');
  await context.close();
  fs.rmSync(work, { recursive: true, force: true });
  console.log('ok   drop and chooser');
}

// An edit (the editor saves AAAA.ICN) and a delete survive a reload.
async function reload(browser, base) {
  const editor = spec.scenarios.find((s) => s.name === 'editor').keys;
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url(base, { keys: editor.replace(/ F10$/, '') + ' RIGHT F4 "y"', clock: spec.clock }));
  await settle(page);
  const before = await page.evaluate(() => window.palmtopDrives());
  assert.ok(before['C/ICONS/AAAA.ICN'], 'reload: the editor saved nothing');
  const Drives = require(path.join(site, 'drives.js'));
  const demo = Drives.parsePack(fs.readFileSync(path.join(site, 'demo.pack')));
  const gone = [...demo.keys()].filter((p) => /\.ICN$/.test(p) && !(p in before));
  assert.strictEqual(gone.length, 1, 'reload: the delete took no icon');
  await page.evaluate(() => window.palmtopPersisted());
  await page.goto(url(base, { clock: spec.clock }));
  await settle(page);
  const after = await page.evaluate(() => window.palmtopDrives());
  assert.deepStrictEqual(Object.keys(after).sort(), Object.keys(before).sort(), 'reload: other files');
  assert.ok(Buffer.from(after['C/ICONS/AAAA.ICN']).equals(Buffer.from(before['C/ICONS/AAAA.ICN'])));
  await context.close();
  assert.ok(!(gone[0] in after), 'reload: the deleted icon is back');
  console.log('ok   reload keeps an edit and a delete (' + gone[0] + ')');
}

async function main() {
  const server = await serve(site);
  const base = 'http://127.0.0.1:' + server.address().port;
  const profile = tempDir('profile');
  const flags = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile];
  if (process.geteuid && process.geteuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args: flags });
  let failed = false;
  try {
    for (const s of spec.scenarios) await scenario(browser, base, s);
    await typed(browser, base);
    await keyBar(browser, base);
    await pasted(browser, base);
    await dropped(browser, base);
    await reload(browser, base);
  } catch (e) {
    failed = true;
    console.log('FAIL ' + (e && e.message ? e.message : e));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
}

main();
