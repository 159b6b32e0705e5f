// The virtual palmtop of the web page, and of the Node runner: the page is
// the launcher. Every program start is a new instance of the one module; a
// program that starts another is suspended (Asyncify) while the session's
// record and the drives go to the child and, when it ends, back.
(function (root) {
  'use strict';
  const Drives = typeof module === 'object' && module.exports ? require('./drives.js') : root.Drives;
  const Top = '/drives';
  const TokenShot = 2;
  const TokenPortOnly = 1;
  // A program that only polls the keyboard is let sleep longer once it has
  // been idle this long, so that an idle page costs next to nothing.
  const IdleAfterMs = 1000;
  const IdleWaitMs = 250;
  const StatusLauncherError = 125;

  class Machine {
    // options: factory (the module's PalmtopModule), wasmModule (compiled),
    // tree (Drives), keys (script text), clock (local seconds or null),
    // and the callbacks onScreen(pbm), onStatus(text), onOutput(text, err),
    // onShot(name, pbm), onClipboard(text), onDrivesChanged(tree).
    constructor(options) {
      this.o = options;
      this.tree = options.tree;
      this.tokens = [];
      this.next = 0;
      this.scripted = false;
      this.queue = [];
      this.wake = null;
      this.current = null;
      this.lastKey = Date.now();
      this.shownSerial = -1;
      this.clipboardSerial = -1;
      this.status = 'starting';
      this.instances = 0;
      this.keysTaken = 0;
    }

    setStatus(text) {
      if (this.status === text) return;
      this.status = text;
      if (this.o.onStatus) this.o.onStatus(text);
    }

    async instance(name, argv) {
      const machine = this;
      const inst = { name, dirty: false };
      inst.ended = new Promise((resolve) => { inst.resolveEnd = resolve; });
      const listeners = typeof process === 'object' && process.listeners
        ? { u: process.listeners('uncaughtException').length, r: process.listeners('unhandledRejection').length }
        : null;
      const mod = await this.o.factory({
        noInitialRun: true,
        thisProgram: argv[0],
        instantiateWasm(info, receive) {
          WebAssembly.instantiate(machine.o.wasmModule, info).then((i) => receive(i));
          return {};
        },
        print: (t) => machine.output(t, false),
        printErr: (t) => machine.output(t, true),
        quit: (status, toThrow) => { throw toThrow; },
        onExit: (code) => inst.resolveEnd(code),
        onAbort: () => inst.resolveEnd(134),
        palmtopWait: (ms) => machine.wait(inst, ms),
        palmtopExec: (program, packed) => machine.exec(inst, program, packed),
      });
      // The glue adds process handlers per instance under Node; one set is enough.
      if (listeners) {
        for (const [kind, count] of [['uncaughtException', listeners.u], ['unhandledRejection', listeners.r]]) {
          const all = process.listeners(kind);
          for (const l of all.slice(count)) if (count > 0 || all.length > 1) process.removeListener(kind, l);
        }
      }
      inst.mod = mod;
      inst.session = mod._web_session();
      inst.sessionSize = mod._web_session_size();
      Drives.load(mod.FS, Top, this.tree);
      Drives.watch(mod.FS, () => { inst.dirty = true; });
      let cmdline = '';
      for (const a of argv) cmdline += a + '\0';
      mod.FS.writeFile('/proc/self/cmdline', cmdline);
      this.call(mod, '_web_choose', name);
      ++this.instances;
      return inst;
    }

    // Calls an export with string arguments placed in the instance's memory.
    call(mod, fn, ...args) {
      const held = [];
      const values = args.map((a) => {
        if (typeof a !== 'string') return a;
        const size = mod.lengthBytesUTF8(a) + 1;
        const p = mod._malloc(size);
        mod.stringToUTF8(a, p, size);
        held.push(p);
        return p;
      });
      const result = mod[fn](...values);
      for (const p of held) mod._free(p);
      return result;
    }

    output(text, isError) {
      if (this.o.onOutput) this.o.onOutput(text, isError);
    }

    run(inst, args) {
      this.current = inst;
      try {
        inst.mod.callMain(args);
      } catch (e) {
        if (!(e && e.name === 'ExitStatus')) {
          this.output(String(e), true);
          inst.resolveEnd(StatusLauncherError);
        }
      }
      return inst.ended;
    }

    // Runs `program` (a DOS path) as the launcher does; its exit status.
    async start(program, args) {
      const launcher = await this.instance('PALMTOP', ['palmtop', program, ...args]);
      const mod = launcher.mod;
      mod._web_session_attach(1);
      const keys = this.o.keys || '';
      const count = this.call(mod, '_web_parse_script', keys);
      if (count < 0) {
        this.output('palmtop: ' + mod.UTF8ToString(mod._web_script_error()), true);
        this.setStatus('ended ' + StatusLauncherError);
        return StatusLauncherError;
      }
      for (let i = 0; i < count; ++i) {
        const t = mod._web_token(i) >>> 0;
        this.tokens.push({ kind: t >>> 24, port: (t >>> 16) & 0xff, code: t & 0xffff,
          name: (t >>> 24) === TokenShot ? mod.UTF8ToString(mod._web_token_name(i)) : '' });
      }
      this.scripted = this.tokens.length > 0;
      const hasClock = this.o.clock !== null && this.o.clock !== undefined;
      mod._web_configure(this.scripted ? 1 : 0, hasClock ? 1 : 0, hasClock ? this.o.clock : 0);
      for (const path of this.tree.keys()) {
        if (path.length === 1) this.call(mod, '_web_map_drive', path.charCodeAt(0), Top + '/' + path);
      }
      this.launcher = launcher;
      this.setStatus('running');
      const status = await this.run(launcher, [program, ...args]);
      this.finalScreen = this.screen(launcher);
      this.saveDrives(launcher);
      this.setStatus('ended ' + status);
      return status;
    }

    copySession(from, to) {
      const bytes = from.mod.HEAPU8.slice(from.session, from.session + from.sessionSize);
      to.mod.HEAPU8.set(bytes, to.session);
    }

    saveDrives(inst) {
      if (!inst.dirty) return false;
      inst.dirty = false;
      this.tree = Drives.read(inst.mod.FS, Top);
      if (this.o.onDrivesChanged) this.o.onDrivesChanged(this.tree);
      return true;
    }

    async exec(parent, program, packed) {
      const argv = new TextDecoder().decode(packed).split('\0');
      argv.pop();
      this.draw(parent);
      this.saveDrives(parent);
      let child;
      try {
        child = await this.instance(program, argv);
      } catch (e) {
        this.output(String(e), true);
        return -1;
      }
      this.copySession(parent, child);
      child.mod._web_session_attach(0);
      const status = await this.run(child, argv.slice(1));
      this.copySession(child, parent);
      if (this.saveDrives(child)) Drives.sync(parent.mod.FS, Top, this.tree);
      parent.dirty = false;
      this.current = parent;
      return status;
    }

    // Runs a batch tool (ICO2ICN, ICN2PNG) on the drives beside the program
    // that waits; the program's drives get what it wrote. Its exit status.
    async tool(name, args) {
      const running = this.current && this.status !== 'ended' && !this.status.startsWith('ended')
        ? this.current : null;
      if (running) this.saveDrives(running);
      const inst = await this.instance(name, [name.toLowerCase(), ...args]);
      let status;
      try {
        inst.mod.callMain(args);
      } catch (e) {
        if (!(e && e.name === 'ExitStatus')) {
          this.output(String(e), true);
          inst.resolveEnd(StatusLauncherError);
        }
      }
      status = await inst.ended;
      if (this.saveDrives(inst) && running) {
        Drives.sync(running.mod.FS, Top, this.tree);
        running.dirty = false;
      }
      return status;
    }

    // Puts files into the drives (path -> bytes) beside a waiting program.
    put(files) {
      const running = this.current && !this.status.startsWith('ended') ? this.current : null;
      if (running) this.saveDrives(running);
      const now = Math.floor(Date.now() / 1000);
      for (const [path, data] of files) {
        const parts = path.split('/');
        for (let i = 1; i < parts.length; ++i) {
          const dir = parts.slice(0, i).join('/');
          if (!this.tree.has(dir)) this.tree.set(dir, { dir: true, mode: 0o755, mtime: now, data: null });
        }
        this.tree.set(path, { dir: false, mode: 0o644, mtime: now, data });
      }
      if (running) {
        Drives.sync(running.mod.FS, Top, this.tree);
        running.dirty = false;
      }
      if (this.o.onDrivesChanged) this.o.onDrivesChanged(this.tree);
    }

    screen(inst) {
      if (!inst && this.finalScreen) return this.finalScreen;
      const mod = (inst || this.current).mod;
      const p = mod._web_screen_pbm();
      return mod.HEAPU8.slice(p, p + mod._web_screen_pbm_size());
    }

    draw(inst) {
      const serial = inst.mod._web_screen_serial();
      if (serial !== this.shownSerial || inst !== this.shownInstance) {
        this.shownSerial = serial;
        this.shownInstance = inst;
        if (this.o.onScreen) this.o.onScreen(this.screen(inst));
      }
      const clip = inst.mod._web_clipboard_serial();
      if (clip !== this.clipboardSerial) {
        this.clipboardSerial = clip;
        const p = inst.mod._web_clipboard_text();
        if (p && this.o.onClipboard) this.o.onClipboard(inst.mod.UTF8ToString(p));
      }
    }

    // Switched off: every program stays where it is, for good.
    stop() {
      if (this.current && !this.stopped) this.saveDrives(this.current);
      this.stopped = true;
      if (this.timer !== undefined) clearTimeout(this.timer);
      this.wake = null;
    }

    // A program waits for a change: a scripted key, a typed one, or time.
    wait(inst, ms) {
      if (this.stopped) return new Promise(() => {});
      this.current = inst;
      const mod = inst.mod;
      if (this.scripted) {
        if (mod._web_script_wait() === 0) return null;
        while (this.next < this.tokens.length) {
          const t = this.tokens[this.next++];
          if (t.kind === TokenShot) {
            if (this.o.onShot) this.o.onShot(t.name, this.screen(inst));
            continue;
          }
          if (mod._web_deliver(t.code, t.port, t.kind === TokenPortOnly ? 1 : 0)) {
            mod._web_answer();
            return null;
          }
        }
        this.scripted = false;
        if (this.o.onScriptOut) {
          this.saveDrives(inst);
          this.o.onScriptOut(this.screen(inst), this.tree);
          return new Promise(() => {});
        }
        mod._web_unscript();
        return null;
      }
      this.draw(inst);
      if (this.queue.length > 0) {
        this.postQueued(mod);
        return null;
      }
      if (this.o.onDrivesChanged && inst.dirty && inst === this.top()) this.saveDrives(inst);
      this.setStatus('waiting');
      const idle = Date.now() - this.lastKey > IdleAfterMs;
      const delay = idle ? Math.max(ms, IdleWaitMs) : ms;
      return new Promise((resolve) => {
        this.timer = setTimeout(() => { this.wake = null; resolve(); }, delay);
        this.wake = () => { clearTimeout(this.timer); this.wake = null; resolve(); };
      });
    }

    top() {
      return this.current;
    }

    postQueued(mod) {
      while (this.queue.length > 0) {
        const k = this.queue.shift();
        if (k.clipboard !== undefined) this.call(mod, '_web_set_clipboard', k.clipboard);
        else {
          mod._web_post_key(k.code, k.port, k.portOnly ? 1 : 0);
          ++this.keysTaken;
        }
      }
    }

    // A key typed in the page (code, port, portOnly as the key map gives it).
    key(code, port, portOnly) {
      this.lastKey = Date.now();
      this.queue.push({ code, port, portOnly });
      this.poke();
    }

    // The page's clipboard text, put in before a PASTE reaches the program.
    clipboard(text) {
      this.queue.push({ clipboard: text });
      this.poke();
    }

    poke() {
      if (this.wake && this.current && !this.scripted) {
        this.postQueued(this.current.mod);
        this.setStatus('running');
        this.wake();
      }
    }

    // The window's key map, from the module (launcher/keymap.cpp).
    // `code` is the KeyboardEvent.code; modifiers: shift, ctrl, alt, num, caps.
    mapKey(code, modifiers) {
      const inst = this.current || this.launcher;
      if (!inst) return null;
      const m = this.call(inst.mod, '_web_map_key', code, modifiers);
      if (m < 0) return null;
      return { code: m & 0xffff, port: (m >>> 16) & 0xff, portOnly: (m >>> 24) !== 0 };
    }
  }

  if (typeof module === 'object' && module.exports) module.exports = { Machine, Drives };
  else root.PalmtopMachine = Machine;
})(this);
