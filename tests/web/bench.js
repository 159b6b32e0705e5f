#!/usr/bin/env node
// Benchmarks of the web page (figures, not checks):
//   node bench.js --site build/wasm/site [--runs 7] [--idle 5]
// the whole site gzipped (goal: at most 500 KB); navigation to the first
// screen waiting for a key in headless chromium (goal: at most 300 ms, the
// median of the runs); the main thread's share of a core while the gallery
// and LOOKSEE wait for a key (goal: at most 0.5 %).
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const value = (name, fallback) => {
  const i = args.indexOf(name);
  return i < 0 ? fallback : args[i + 1];
};
const site = path.resolve(value('--site', 'build/wasm/site'));
const runs = Number(value('--runs', 7));
const idleSeconds = Number(value('--idle', 5));
const Types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

function siteSize() {
  let raw = 0;
  let gz = 0;
  for (const f of fs.readdirSync(site)) {
    const data = fs.readFileSync(path.join(site, f));
    raw += data.length;
    gz += zlib.gzipSync(data, { level: 9 }).length;
  }
  return { raw, gz };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  const size = siteSize();
  console.log(`site: ${(size.raw / 1024).toFixed(0)} KB, ${(size.gz / 1024).toFixed(0)} KB gzipped (goal <= 500 KB)`);
  const server = http.createServer((req, res) => {
    const file = path.join(site, new URL(req.url, 'http://x').pathname.replace(/^\/$/, '/index.html'));
    if (!file.startsWith(site) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const base = 'http://127.0.0.1:' + server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mosak-bench-'));
  const flags = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile];
  if (process.geteuid && process.geteuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args: flags });
  try {
    const times = [];
    for (let i = 0; i < runs; ++i) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(base + '/?clock=2024-05-01T10:00:00');
      await page.waitForFunction(() => window.palmtopFirstWait !== undefined, { timeout: 20000 });
      times.push(await page.evaluate(() => window.palmtopFirstWait));
      await context.close();
    }
    console.log(`first screen waiting for a key: median ${median(times).toFixed(0)} ms of ${runs} (goal <= 300 ms; ${times.map((t) => t.toFixed(0)).join(' ')})`);
    for (const [label, program] of [['gallery', 'C:\\BIN\\MOSAK.EXE'], ['LOOKSEE', 'C:\\BIN\\LOOKSEE.EXE']]) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.goto(base + '/?' + new URLSearchParams({ program, clock: '2024-05-01T10:00:00' }));
      await page.waitForFunction(() => document.getElementById('status').textContent === 'waiting');
      // Past the page's idle threshold first, as a user who reads the screen.
      await new Promise((r) => setTimeout(r, 1500));
      const client = await page.createCDPSession();
      await client.send('Performance.enable');
      const busy = async () => {
        const m = (await client.send('Performance.getMetrics')).metrics;
        return m.find((x) => x.name === 'TaskDuration').value;
      };
      const before = await busy();
      const start = Date.now();
      await new Promise((r) => setTimeout(r, idleSeconds * 1000));
      const share = (await busy() - before) / ((Date.now() - start) / 1000);
      console.log(`${label} waiting for a key: ${(share * 100).toFixed(2)} % of a core (goal <= 0.5 %)`);
      await context.close();
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
