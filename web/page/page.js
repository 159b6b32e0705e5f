// The web page around the virtual palmtop: the screen, the keyboard and the
// key bar, the clipboard, the drives kept in IndexedDB, files dropped in and
// icons taken out.
(function () {
  'use strict';
  const params = new URLSearchParams(location.search);
  const DefaultProgram = 'C:\\BIN\\MOSAK.EXE';
  const Ink = [0x1d, 0x24, 0x18];
  const Glass = [0xa9, 0xb4, 0x8f];
  const canvas = document.getElementById('screen');
  const statusLine = document.getElementById('status');
  const context = canvas.getContext('2d');
  const image = context.createImageData(640, 200);
  let machine = null;
  let compiled = null;
  let screen = null;
  const shots = {};

  // ---- The screen ----------------------------------------------------------
  function draw(pbm) {
    screen = pbm;
    const header = pbm.length - 16000;
    const px = image.data;
    for (let i = 0; i < 640 * 200; ++i) {
      const ink = (pbm[header + (i >> 3)] >> (7 - (i & 7))) & 1;
      const c = ink ? Ink : Glass;
      px[i * 4] = c[0]; px[i * 4 + 1] = c[1]; px[i * 4 + 2] = c[2]; px[i * 4 + 3] = 255;
    }
    context.putImageData(image, 0, 0);
  }

  // The largest whole scale that fits the window.
  function fit() {
    const room = Math.min((window.innerWidth - 56) / 640, (window.innerHeight - 220) / 200);
    const scale = Math.max(1, Math.floor(room));
    canvas.style.width = 640 * scale + 'px';
    canvas.style.height = 200 * scale + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  function setStatus(text) {
    if (text === 'waiting' && window.palmtopFirstWait === undefined) window.palmtopFirstWait = performance.now();
    statusLine.textContent = text;
  }

  // ---- Keys ----------------------------------------------------------------
  // The modifier bits the module's key map takes.
  const Mod = { shift: 1, ctrl: 2, alt: 4, num: 8, caps: 16 };
  const latched = { ctrl: false, alt: false };

  function send(code, mods) {
    if (!machine) return false;
    if (latched.ctrl) mods |= Mod.ctrl;
    if (latched.alt) mods |= Mod.alt;
    const key = machine.mapKey(code, mods);
    if (!key) return false;
    const paste = key.code === 0xd600;
    const post = () => machine.key(key.code, key.port, key.portOnly);
    if (paste && navigator.clipboard && navigator.clipboard.readText) {
      navigator.clipboard.readText().then((t) => { if (t) machine.clipboard(t); }, () => {}).then(post);
    } else {
      post();
    }
    unlatch();
    return true;
  }

  function unlatch() {
    for (const k of Object.keys(latched)) latched[k] = false;
    for (const b of document.querySelectorAll('#keybar [data-latch]')) b.setAttribute('aria-pressed', 'false');
  }

  document.addEventListener('keydown', (e) => {
    if (e.target instanceof HTMLInputElement) return;
    if (e.repeat && (e.code === 'AltLeft' || e.code === 'AltRight')) return;
    let mods = 0;
    if (e.shiftKey) mods |= Mod.shift;
    if (e.ctrlKey) mods |= Mod.ctrl;
    if (e.altKey && !e.code.startsWith('Alt')) mods |= Mod.alt;
    if (e.getModifierState && e.getModifierState('NumLock')) mods |= Mod.num;
    if (e.getModifierState && e.getModifierState('CapsLock')) mods |= Mod.caps;
    // Ctrl+V is the page's paste (below); the palmtop's PASTE is Shift+Ins.
    if (e.ctrlKey && e.code === 'KeyV') return;
    if (send(e.code, mods)) e.preventDefault();
  });

  document.addEventListener('paste', (e) => {
    if (!machine || e.target instanceof HTMLInputElement) return;
    const text = e.clipboardData && e.clipboardData.getData('text/plain');
    if (text) machine.clipboard(text);
    send('Insert', Mod.shift);
    e.preventDefault();
  });

  const bar = document.getElementById('keybar');
  const barKeys = [];
  for (let n = 1; n <= 10; ++n) barKeys.push(['F' + n, 'F' + n, 0]);
  barKeys.push(['MENU', 'F11', 0], ['CUT', 'Delete', Mod.ctrl],
    ['COPY', 'Insert', Mod.ctrl], ['PASTE', 'Insert', Mod.shift], ['ESC', 'Escape', 0]);
  for (const [label, sym, mods] of barKeys) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.addEventListener('click', () => { send(sym, mods); canvas.focus(); });
    bar.appendChild(b);
  }
  for (const [label, name] of [['Ctrl', 'ctrl'], ['Alt', 'alt']]) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.dataset.latch = name;
    b.setAttribute('aria-pressed', 'false');
    b.addEventListener('click', () => {
      latched[name] = !latched[name];
      b.setAttribute('aria-pressed', String(latched[name]));
      canvas.focus();
    });
    bar.appendChild(b);
  }

  // ---- Drives kept in IndexedDB ------------------------------------------------
  const Db = 'mosak-palmtop';
  function openDb() {
    return new Promise((resolve, reject) => {
      const r = indexedDB.open(Db, 1);
      r.onupgradeneeded = () => r.result.createObjectStore('drives');
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }
  async function loadTree() {
    try {
      const db = await openDb();
      const saved = await new Promise((resolve) => {
        const r = db.transaction('drives').objectStore('drives').get('tree');
        r.onsuccess = () => resolve(r.result);
        r.onerror = () => resolve(null);
      });
      db.close();
      if (saved) return new Map(saved);
    } catch (e) { /* a page without IndexedDB starts from the demo each time */ }
    return null;
  }
  let saving = null;
  let pending = null;
  // At most one write a second; the newest tree wins.
  function saveTree(tree) {
    pending = tree;
    if (saving) return;
    saving = (async () => {
      while (pending) {
        const t = pending;
        pending = null;
        try {
          const db = await openDb();
          await new Promise((resolve) => {
            const tx = db.transaction('drives', 'readwrite');
            tx.objectStore('drives').put([...t.entries()], 'tree');
            tx.oncomplete = tx.onerror = tx.onabort = () => resolve();
          });
          db.close();
        } catch (e) { /* not kept */ }
        document.body.dataset.saved = String(Number(document.body.dataset.saved || 0) + 1);
        await new Promise((r) => setTimeout(r, 1000));
      }
      saving = null;
    })();
  }
  async function demoTree() {
    const r = await fetch('demo.pack');
    return Drives.parsePack(await r.arrayBuffer());
  }

  // ---- The machine -----------------------------------------------------------
  function clockParam() {
    const text = params.get('clock');
    if (!text) return null;
    const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})$/.exec(text);
    if (!m) return null;
    return Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6]) / 1000;
  }

  async function start(tree, keys) {
    if (machine) machine.stop();
    const program = params.get('program') || DefaultProgram;
    const args = params.getAll('args').flatMap((a) => a.split(/\s+/).filter(Boolean));
    const current = () => running === machine;
    let running = null;
    machine = new PalmtopMachine({
      factory: PalmtopModule, wasmModule: compiled, tree, keys,
      clock: clockParam(),
      onScreen: (pbm) => { if (current()) draw(pbm); },
      onStatus: (text) => { if (current()) setStatus(text); },
      onOutput: (t, isError) => (isError ? console.warn : console.log)(t),
      onShot: (name, pbm) => { shots[name] = pbm; },
      onClipboard: (text) => {
        if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(text).catch(() => {});
      },
      onDrivesChanged: (t) => { if (current()) { saveTree(t); listIcons(t); } },
    });
    listIcons(tree);
    running = machine;
    const status = await machine.start(program, args);
    if (running === machine) {
      setStatus('ended ' + status);
      if (machine.finalScreen) draw(machine.finalScreen);
    }
  }

  window.palmtopScreen = () => (machine ? machine.screen() : screen);
  window.palmtopShots = () => shots;
  // For checks: the drives as path -> bytes, keys the program took, and a
  // promise kept once the drives are in IndexedDB.
  window.palmtopDrives = () => {
    const out = {};
    for (const [p, e] of machine.tree) out[p] = e.dir ? null : Array.from(e.data);
    return out;
  };
  window.palmtopClipboard = () => {
    const inst = machine && machine.current;
    const p = inst ? inst.mod._web_clipboard_text() : 0;
    return p ? inst.mod.UTF8ToString(p) : null;
  };
  window.palmtopKeysTaken = () => (machine ? machine.keysTaken : 0);
  window.palmtopPersisted = async () => { while (saving || pending) await new Promise((r) => setTimeout(r, 50)); };

  document.getElementById('restart').addEventListener('click', () => {
    start(machine.tree, '');
    canvas.focus();
  });
  document.getElementById('fresh').addEventListener('click', async () => {
    if (!confirm('Put the demo drives back as they came? Your icons on them are lost.')) return;
    const tree = await demoTree();
    saveTree(tree);
    start(tree, '');
  });

  // ---- Files in and out --------------------------------------------------------
  const Pictures = ['PNG', 'BMP', 'PBM'];
  const Icons = ['ICO', 'CUR', 'ICN'];
  // An 8.3 name from a file's name: capitals, DOS's own characters only, no
  // name already in the folder (a number replaces the end instead).
  function dosName(name, taken) {
    const dot = name.lastIndexOf('.');
    const ext = (dot < 0 ? '' : name.slice(dot + 1)).toUpperCase();
    let base = (dot < 0 ? name : name.slice(0, dot)).toUpperCase().replace(/[^A-Z0-9_$~!#%&\-{}()@'^`]/g, '');
    if (!base) base = 'FILE';
    base = base.slice(0, 8);
    let candidate = base + '.' + ext;
    for (let n = 1; taken(candidate) || taken(candidate.replace(/\.[^.]*$/, '.ICN')); ++n) {
      const tail = '~' + n;
      candidate = base.slice(0, 8 - tail.length) + tail + '.' + ext;
    }
    return candidate;
  }

  async function addFiles(list) {
    if (!machine) return;
    const added = document.getElementById('added');
    for (const file of list) {
      const ext = (file.name.split('.').pop() || '').toUpperCase();
      if (!Pictures.includes(ext) && !Icons.includes(ext)) {
        setStatus(file.name + ': not an icon or a picture (.ICO .CUR .PNG .BMP .PBM .ICN)');
        continue;
      }
      const folder = Pictures.includes(ext) ? 'C/PICTURES' : 'C/WINICONS';
      const name = dosName(file.name, (n) => machine.tree.has(folder + '/' + n) || machine.tree.has('C/WINICONS/' + n));
      const data = new Uint8Array(await file.arrayBuffer());
      machine.put([[folder + '/' + name, data]]);
      let icon = ext === 'ICN' ? folder + '/' + name : null;
      if (ext !== 'ICN' && ext !== 'PBM') {
        const status = await machine.tool('ICO2ICN', ['-o', '/drives/C/WINICONS', '/drives/' + folder + '/' + name]);
        const made = 'C/WINICONS/' + name.replace(/\.[^.]*$/, '.ICN');
        if (status === 0 && machine.tree.has(made)) icon = made;
      }
      const figure = document.createElement('figure');
      const caption = document.createElement('figcaption');
      caption.textContent = (icon || folder + '/' + name).replace(/\//g, '\\').replace(/^C/, 'C:');
      if (icon) figure.appendChild(iconCanvas(machine.tree.get(icon).data));
      figure.appendChild(caption);
      figure.dataset.file = caption.textContent;
      added.appendChild(figure);
    }
    listIcons(machine.tree);
  }

  // A palmtop icon (44 x 32, one bit, after an 8-byte header) drawn twice its size.
  function iconCanvas(icn) {
    const c = document.createElement('canvas');
    c.width = 44;
    c.height = 32;
    c.style.width = '88px';
    c.style.height = '64px';
    const ctx = c.getContext('2d');
    const img = ctx.createImageData(44, 32);
    for (let y = 0; y < 32; ++y) {
      for (let x = 0; x < 44; ++x) {
        const byte = icn[8 + y * 6 + (x >> 3)] || 0;
        const ink = (byte >> (7 - (x & 7))) & 1;
        const col = ink ? Ink : Glass;
        const i = (y * 44 + x) * 4;
        img.data[i] = col[0]; img.data[i + 1] = col[1]; img.data[i + 2] = col[2]; img.data[i + 3] = 255;
      }
    }
    ctx.putImageData(img, 0, 0);
    return c;
  }

  function icons(tree) {
    return [...tree.keys()].filter((p) => /\.ICN$/i.test(p) && !tree.get(p).dir).sort();
  }

  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function listIcons(tree) {
    const ul = document.getElementById('icon-list');
    ul.textContent = '';
    for (const p of icons(tree)) {
      const li = document.createElement('li');
      const a = document.createElement('a');
      a.href = '#';
      a.textContent = p.replace(/^(.)\//, '$1:\\').replace(/\//g, '\\');
      a.addEventListener('click', (e) => {
        e.preventDefault();
        download(p.split('/').pop(), machine.tree.get(p).data, 'application/octet-stream');
      });
      li.appendChild(a);
      ul.appendChild(li);
    }
  }

  document.getElementById('zip').addEventListener('click', () => {
    const tree = machine.tree;
    const files = icons(tree).map((p) => ({ name: p, data: tree.get(p).data, mtime: new Date(tree.get(p).mtime * 1000) }));
    download('palmtop-icons.zip', Zip.makeZip(files), 'application/zip');
  });
  document.getElementById('choose').addEventListener('change', (e) => {
    addFiles([...e.target.files]);
    e.target.value = '';
  });
  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer && e.dataTransfer.files) addFiles([...e.dataTransfer.files]);
  });
  window.palmtopAddFiles = addFiles;

  // ---- Start -------------------------------------------------------------------
  (async () => {
    try {
      // A server that does not call .wasm application/wasm gets the slow way.
      compiled = await WebAssembly.compileStreaming(fetch('palmtop-module.wasm')).catch(
        async () => WebAssembly.compile(await (await fetch('palmtop-module.wasm')).arrayBuffer()));
      const tree = (await loadTree()) || (await demoTree());
      canvas.focus();
      await start(tree, params.get('keys') || '');
    } catch (e) {
      setStatus('cannot start: ' + e);
      throw e;
    }
  })();
})();
