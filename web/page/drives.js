// The palmtop's drives as a tree of entries kept by the page: path ("C/BIN/
// MOSAK.CFG") -> {dir, mode, mtime, data}. Every program instance gets its
// own copy in its file system, and the tree is read back when it ends.
(function (root) {
  'use strict';
  const Drives = {};

  // The demo drives' pack (web/pack_drives.py) as a tree.
  Drives.parsePack = function (buffer) {
    const bytes = new Uint8Array(buffer);
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const magic = new TextDecoder().decode(bytes.subarray(0, 6));
    if (magic !== 'PDRV1\n') throw new Error('not a drive pack');
    const tree = new Map();
    let at = 6;
    while (at < bytes.length) {
      const kind = bytes[at];
      const length = view.getUint16(at + 1, true);
      const path = new TextDecoder().decode(bytes.subarray(at + 3, at + 3 + length));
      at += 3 + length;
      const mode = view.getUint32(at, true);
      const mtime = view.getUint32(at + 4, true);
      const size = view.getUint32(at + 8, true);
      at += 12;
      tree.set(path, { dir: kind === 1, mode, mtime, data: kind === 1 ? null : bytes.slice(at, at + size) });
      at += size;
    }
    return tree;
  };

  const ordered = (tree) => [...tree.keys()].sort();

  // Fills an instance's file system under `top` from the tree.
  Drives.load = function (FS, top, tree) {
    FS.mkdir(top);
    for (const path of ordered(tree)) {
      const e = tree.get(path);
      const full = top + '/' + path;
      if (e.dir) FS.mkdir(full, 0o777);
      else FS.writeFile(full, e.data);
    }
    // Modes and times last: a read-only folder still takes its files.
    for (const path of ordered(tree).reverse()) {
      const e = tree.get(path);
      const full = top + '/' + path;
      FS.chmod(full, e.mode);
      FS.utime(full, e.mtime * 1000, e.mtime * 1000);
    }
  };

  // The tree an instance's file system holds under `top`.
  Drives.read = function (FS, top) {
    const tree = new Map();
    const walk = (dir, rel) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const full = dir + '/' + name;
        const path = rel ? rel + '/' + name : name;
        const st = FS.lstat(full);
        const mtime = Math.floor(st.mtime.getTime() / 1000);
        if (FS.isDir(st.mode)) {
          tree.set(path, { dir: true, mode: st.mode & 0o777, mtime, data: null });
          walk(full, path);
        } else if (FS.isFile(st.mode)) {
          tree.set(path, { dir: false, mode: st.mode & 0o777, mtime, data: FS.readFile(full) });
        }
      }
    };
    walk(top, '');
    return tree;
  };

  const same = (a, b) => {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  };

  // Brings an instance's file system to the tree, changing only what
  // differs, so that files the program holds open stay the same files.
  Drives.sync = function (FS, top, tree) {
    const now = Drives.read(FS, top);
    for (const path of [...now.keys()].sort().reverse()) {
      const e = now.get(path);
      const want = tree.get(path);
      if (want && want.dir === e.dir) continue;
      const full = top + '/' + path;
      FS.chmod(full, 0o777);
      if (e.dir) FS.rmdir(full);
      else FS.unlink(full);
      now.delete(path);
    }
    for (const path of ordered(tree)) {
      const want = tree.get(path);
      const have = now.get(path);
      const full = top + '/' + path;
      if (!have) {
        const parent = full.substring(0, full.lastIndexOf('/'));
        FS.chmod(parent, 0o777);
        if (want.dir) FS.mkdir(full, 0o777);
        else FS.writeFile(full, want.data);
      } else if (!want.dir && !same(have.data, want.data)) {
        FS.chmod(full, 0o666);
        FS.writeFile(full, want.data);
      }
    }
    for (const path of ordered(tree).reverse()) {
      const want = tree.get(path);
      const full = top + '/' + path;
      FS.chmod(full, want.mode);
      FS.utime(full, want.mtime * 1000, want.mtime * 1000);
    }
  };

  // Calls `changed` whenever the instance's file system is written.
  Drives.watch = function (FS, changed) {
    for (const name of ['write', 'rename', 'unlink', 'rmdir', 'mkdir', 'mknod', 'truncate',
      'ftruncate', 'chmod', 'fchmod', 'utime', 'symlink']) {
      const original = FS[name];
      if (typeof original !== 'function') continue;
      FS[name] = function () {
        changed();
        return original.apply(this, arguments);
      };
    }
  };

  Drives.equal = function (a, b) {
    if (a.size !== b.size) return false;
    for (const [path, e] of a) {
      const f = b.get(path);
      if (!f || f.dir !== e.dir || (!e.dir && !same(e.data, f.data))) return false;
    }
    return true;
  };

  if (typeof module === 'object' && module.exports) module.exports = Drives;
  else root.Drives = Drives;
})(this);
