#!/usr/bin/env node
// The web page's palmtop under Node, for checks against the native launcher:
//   run.js --site DIR [--keys TEXT | --keys-file FILE] [--clock T]
//          [--screenshot FILE.pbm] [--out DIR] [PROGRAM [ARGS...]]
// Starts from the site's demo drives; a script that runs out while a program
// waits ends the run with 124, as `palmtop --headless` does. --out gets the
// drives as they are at the end; shot:NAME tokens write NAME.
'use strict';
const fs = require('fs');
const path = require('path');

function parseArgs(argv) {
  const o = { site: null, keys: '', clock: null, screenshot: '', out: '', program: 'C:\\BIN\\MOSAK.EXE', args: [] };
  let i = 0;
  for (; i < argv.length && argv[i].startsWith('--'); ++i) {
    const name = argv[i];
    const value = argv[++i];
    if (name === '--site') o.site = value;
    else if (name === '--keys') o.keys = value;
    else if (name === '--keys-file') o.keys = fs.readFileSync(value, 'utf8');
    else if (name === '--clock') o.clock = value;
    else if (name === '--screenshot') o.screenshot = value;
    else if (name === '--out') o.out = value;
    else throw new Error('unknown option ' + name);
  }
  if (i < argv.length) {
    o.program = argv[i];
    o.args = argv.slice(i + 1);
  }
  return o;
}

// "YYYY-MM-DDTHH:MM:SS" as local seconds, as if UTC (as --clock takes it).
function clockSeconds(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})$/.exec(text);
  if (!m) throw new Error('bad clock ' + text);
  return Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]) / 1000;
}

function writeTree(dir, tree) {
  for (const p of [...tree.keys()].sort()) {
    const e = tree.get(p);
    const full = path.join(dir, p);
    if (e.dir) fs.mkdirSync(full, { recursive: true });
    else fs.writeFileSync(full, e.data);
  }
}

async function main() {
  const o = parseArgs(process.argv.slice(2));
  const site = o.site || path.join(__dirname, '..', '..', 'build', 'wasm', 'site');
  const { Machine, Drives } = require(path.join(site, 'palmtop.js'));
  const factory = require(path.join(site, 'palmtop-module.js'));
  const wasmModule = await WebAssembly.compile(fs.readFileSync(path.join(site, 'palmtop-module.wasm')));
  const tree = Drives.parsePack(fs.readFileSync(path.join(site, 'demo.pack')));
  const finish = (screen, drives, status) => {
    if (o.screenshot) fs.writeFileSync(o.screenshot, screen);
    if (o.out) writeTree(o.out, drives);
    process.exit(status);
  };
  const machine = new Machine({
    factory, wasmModule, tree, keys: o.keys,
    clock: o.clock === null ? null : clockSeconds(o.clock),
    onOutput: (t, isError) => (isError ? process.stderr : process.stdout).write(t + '\n'),
    onShot: (name, pbm) => fs.writeFileSync(name, pbm),
    onScriptOut: (screen, drives) => finish(screen, drives, 124),
  });
  const status = await machine.start(o.program, o.args);
  finish(machine.screen(), machine.tree, status);
}

main().catch((e) => {
  process.stderr.write('run.js: ' + (e && e.stack ? e.stack : e) + '\n');
  process.exit(125);
});
