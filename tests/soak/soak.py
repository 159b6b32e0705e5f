#!/usr/bin/env python3
"""Key-storm soak of MOSAK and LOOKSEE on a copy of the demo drive.

Runs the programs of a sanitizer build headless under seeded random key
scripts until the key budget is spent, starting a program again whenever it
ends by itself. Every run must end with status 0, 1 (only for "No icons
found") or 124 (keys ran out while it waited); no sanitizer report, leak or
timeout; no file on the drives changed except as the programs may change
them; and every window opened and closed at a run's start must put the
screen back pixel for pixel.

Files: the programs may delete palmtop icons (MOSAK's Delete), and may write
palmtop icons (LOOKSEE's Convert, the icon editor) under any name the user
types, over an existing file too. So after each run: a file that vanished
must have been a .ICN file; a file that appeared or changed must hold a
valid palmtop icon (200 bytes starting with the icon header) and must not be
a temporary file left behind (LOOKS*.$$$). Nothing else may change: no .ICO,
no program, no configuration.

The same seed gives the same keys and the same runs, so a failure printed
with its seed is reproduced by running again with --seed.
"""

import argparse
import filecmp
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

ICN_HEADER = bytes([0x01, 0x00, 0x01, 0x00, 0x2C, 0x00, 0x20, 0x00])
ICN_SIZE = 200
SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "runtime error", "UndefinedBehaviorSanitizer")
MOSAK = "C:\\BIN\\MOSAK.EXE"
LOOKSEE = "C:\\BIN\\LOOKSEE.EXE"
EDITOR_HOST = os.path.join("D", "BIN", "ICN200LX.EXE")

# Window pairs whose closing must restore the screen, each from the state a
# program is in when it starts (LOOKSEE's about box is dismissed first).
MOSAK_PAIRS = [
    ["F1", "ESC"],
    ["F1", "SPACE"],
    ["F6", "ENTER"],
    ["MENU", "ESC"],
    ["MENU", "RIGHT", "DOWN", "ESC", "ESC"],
    ["F4", '"n"'],
    ["F4", "ESC"],
]
LOOKSEE_PAIRS = [
    ["F1", "ESC"],
    ["MENU", "ALT", "ESC", "ESC"],
]

WINDOWS_ICONS = ["APPLE.ICO", "BELL.ICO", "COLOURS.ICO", "STAR.ICO", "TREE.ICO", "C:\\WINICONS\\SUN.ICO"]
FUNCTION_KEYS = ["F%d" % n for n in range(1, 11)]
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def weighted(rng, table):
    total = sum(w for w, _ in table)
    pick = rng.uniform(0, total)
    for w, make in table:
        pick -= w
        if pick <= 0:
            return make
    return table[-1][1]


def typed(text):
    return '"%s"' % text


def random_name(rng):
    """A DOS path a user might type: mostly real icons, sometimes junk."""
    known = [
        "APPLE.ICO", "STAR.ICO", "COLOURS.ICO", "CALC.ICN", "..\\ICONS\\CALC.ICN", "APPLE.ICN",
        "C:\\WINICONS\\APPLE.ICO", "C:\\WINICONS\\", "C:\\ICONS\\CALC.ICN", "C:\\ICONS\\TOOLS",
        "C:\\ICONS\\NEW.ICN", "C:\\WINICONS\\X.ICN", "D:\\", "C:\\NOWHERE\\A.ICN", "C:\\BIN",
        "..\\..\\..", "A:\\X", "C:\\ICONS\\*.ICN", "C:\\" + "LONG" * 14,
    ]
    if rng.random() < 0.7:
        return rng.choice(known)
    return "".join(rng.choice(LETTERS + "\\.:*?0123456789 ") for _ in range(rng.randint(1, 60)))


def key_tokens(rng, program):
    """One step of the storm: a key, or a short sequence that goes deep."""
    def one(tokens):
        return lambda: tokens

    def choice(tokens):
        return lambda: [rng.choice(tokens)]

    table = [
        (30, choice(["UP", "DOWN", "LEFT", "RIGHT"])),
        (6, choice(["HOME", "END", "PGUP", "PGDN", "INS", "DEL"])),
        (8, choice(["ENTER", "TAB", "S-TAB", "SPACE", "BKSP"])),
        (4, one(["ESC"])),
        (12, choice(FUNCTION_KEYS[:9])),
        (1, one(["F10"])),
        (8, one(["MENU"])),
        (3, one(["ALT"])),
        (2, choice(["S-F%d" % n for n in range(1, 11)] + ["A-F%d" % n for n in range(1, 11)])),
        (2, choice(["CUT", "COPY", "PASTE"])),
        (5, lambda: ["A-" + rng.choice(LETTERS + "0123456789")]),
        (2, lambda: ["C-" + rng.choice(LETTERS)]),
        (8, lambda: [typed(rng.choice(LETTERS.lower() + LETTERS + "0123456789 .\\:*?-&|!"))]),
        (2, lambda: ["0x%04X" % rng.randrange(0x10000)]),
    ]
    if program == MOSAK:
        table += [
            (4, lambda: ["F7"] + [rng.choice(["F2", "F3", "F4", "F5", "F8", "F9", "DOWN"])
                                  for _ in range(rng.randint(0, 4))]),
            (2, lambda: ["F7", "ESC", "F2", typed(rng.choice(WINDOWS_ICONS)), "ENTER", "F8", "ENTER",
                         "SPACE", "F10", "F5"]),
            (3, lambda: [rng.choice(["F2", "F3", "ENTER"])]),
            (3, lambda: ["F4", rng.choice(['"y"', '"Y"', "ENTER", "A-Y", "F3", "F10", '"n"'])]),
            (3, lambda: ["MENU", rng.choice(["DOWN", "RIGHT", "LEFT"]),
                         rng.choice(["DOWN", "UP", "ENTER"]), rng.choice(["ENTER", "ESC"])]),
            (1, one(["F5"])),
        ]
    table += [
        (3, lambda: ["F2", typed(random_name(rng)), "ENTER"]),
        (2, lambda: ["F3", typed(random_name(rng)), "ENTER"]),
        (3, lambda: ["F4"] + ["F5"] * rng.randint(1, 5)),
        (2, lambda: ["F8", rng.choice(["ENTER", "BKSP", typed("X"), "ESC"]), "ENTER"]),
        (3, lambda: ["F2", typed(rng.choice(WINDOWS_ICONS)), "ENTER", "F8",
                     rng.choice(["ENTER", "BKSP", typed("N"), "END"]), "ENTER", "SPACE"]),
        (2, lambda: ["F9"] + [rng.choice(["SPACE", "TAB", "DOWN", "S-TAB"]) for _ in range(4)]
                    + [rng.choice(["ENTER", "ESC", "F10"])]),
    ]
    return weighted(rng, table)()


def storm(rng, program, count):
    tokens = []
    while len(tokens) < count:
        tokens += key_tokens(rng, program)
    return tokens


def snapshot(root):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


def file_problems(before, after):
    problems = []
    for path in sorted(before.keys() - after.keys()):
        if not path.upper().endswith(".ICN"):
            problems.append("vanished, and not a palmtop icon: " + path)
    for path in sorted(after):
        if before.get(path) == after[path]:
            continue
        what = "appeared" if path not in before else "changed"
        data = after[path]
        if re.fullmatch(r"LOOKS\d{3}\.\$\$\$", os.path.basename(path).upper()):
            problems.append("temporary file left behind: " + path)
        elif len(data) != ICN_SIZE or data[:8] != ICN_HEADER:
            problems.append("%s, and not a palmtop icon (%d bytes): %s" % (what, len(data), path))
    return problems


EVENTS = {
    "LOOKSEE started by MOSAK": re.compile(r"^MOSAK\.EXE START C:\\BIN\\LOOKSEE\.EXE"),
    "editor started": re.compile(r" START [Dd]:\\BIN\\ICN200LX\.EXE"),
    "icons deleted": re.compile(r" DOS delete \".*\.ICN\" -> 0$", re.I),
    "icons written": re.compile(r" DOS (replace|commit) .* -> 0$"),
}
READ = re.compile(r" INT 16 AX=(00|10)[0-9A-F]{2} ")


def read_trace(trace_path, events):
    """Keys the programs took with a blocking BIOS read (AH = 00h or 10h),
    and the events of the run added to `events`.

    Keys the standard read passes over and keys seen only on the port are not
    counted, so the count is at most the number of tokens delivered."""
    n = 0
    try:
        with open(trace_path, errors="replace") as f:
            for line in f:
                line = line.rstrip("\n")
                if READ.search(line):
                    n += 1
                    continue
                for name, pattern in EVENTS.items():
                    if pattern.search(line):
                        events[name] = events.get(name, 0) + 1
    except OSError:
        pass
    return n


class Soak:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.build = os.path.abspath(args.build)
        self.palmtop = os.path.join(self.build, "bin", "palmtop")
        self.demo = os.path.join(self.build, "demo")
        self.work = tempfile.mkdtemp(prefix="mosak_soak.")
        self.drives = os.path.join(self.work, "drives")
        self.runs = 0
        self.keys_used = 0
        self.statuses = {}
        self.events = {}

    def fresh_drives(self):
        shutil.rmtree(self.drives, ignore_errors=True)
        os.makedirs(self.drives)
        for letter in "CD":
            shutil.copytree(os.path.join(self.demo, letter), os.path.join(self.drives, letter),
                            symlinks=False)

    def is_directory(self, dos_path):
        if dos_path is None:
            return True
        drive, _, rest = dos_path.partition(":")
        parts = [p for p in rest.split("\\") if p]
        return os.path.isdir(os.path.join(self.drives, drive.upper(), *parts))

    def clock(self):
        day = self.rng.choice(["1995-01-02", "1999-12-31", "2000-02-29", "2024-07-15"])
        hms = self.rng.choice(["00:00:00", "12:00:00", "15:07:09", "23:59:59"])
        return day + "T" + hms

    def fail(self, run, program, argv, script_path, why, stderr=""):
        keep = os.path.join(self.work, "failed-run-%d.keys" % run)
        shutil.copy(script_path, keep)
        print("SOAK FAILED (seed %d, run %d, %s): %s" % (self.args.seed, run, program, why))
        if stderr:
            print("--- program's error stream (last lines) ---")
            print("\n".join(stderr.splitlines()[-60:]))
            print("---")
        print("command: " + " ".join(argv))
        print("keys of the run: " + keep)
        print("drives after the run: " + self.drives)
        print("reproduce: tests/soak/soak.sh --seed %d --build %s" % (self.args.seed, self.args.build))
        sys.exit(1)

    def run_once(self, program, argument, tokens, pairs):
        self.runs += 1
        run = self.runs
        rundir = os.path.join(self.work, "run")
        shutil.rmtree(rundir, ignore_errors=True)
        os.makedirs(rundir)
        script = []
        shots = []
        if program == LOOKSEE:
            script.append("ESC")  # the about box
        for k, pair in enumerate(pairs):
            a = os.path.join(rundir, "pair%d-before.pbm" % k)
            b = os.path.join(rundir, "pair%d-after.pbm" % k)
            script += ["shot:" + a] + pair + ["shot:" + b]
            shots.append((" ".join(pair), a, b))
        prefix_keys = sum(1 for t in script if not t.startswith("shot:"))
        script += tokens
        script_path = os.path.join(rundir, "keys")
        with open(script_path, "w") as f:
            f.write("\n".join(script) + "\n")
        trace = os.path.join(rundir, "trace")
        argv = [self.palmtop, "--headless", "--timeout", str(self.args.timeout), "--clock", self.clock(),
                "--drive", "C=" + os.path.join(self.drives, "C"),
                "--drive", "D=" + os.path.join(self.drives, "D"),
                "--trace", trace, "--keys-file", script_path, program]
        if argument is not None:
            argv.append(argument)
        before = snapshot(self.drives)
        try:
            done = subprocess.run(argv, capture_output=True, text=True, errors="replace",
                                  timeout=self.args.timeout * 4 + 30)
        except subprocess.TimeoutExpired:
            self.fail(run, program, argv, script_path, "the launcher itself did not end")
        status = done.returncode
        self.statuses[status] = self.statuses.get(status, 0) + 1
        stderr = done.stderr
        if any(mark in stderr for mark in SANITIZER_MARKS):
            self.fail(run, program, argv, script_path, "sanitizer report (status %d)" % status, stderr)
        if status == 126:
            self.fail(run, program, argv, script_path, "hang: --timeout struck", stderr)
        if status not in (0, 1, 124):
            self.fail(run, program, argv, script_path, "exit status %d" % status, stderr)
        no_icons = "No icons found" in stderr
        if status == 1 and not no_icons:
            self.fail(run, program, argv, script_path, "status 1 without \"No icons found\"", stderr)
        problems = file_problems(before, snapshot(self.drives))
        if problems:
            self.fail(run, program, argv, script_path, "files: " + "; ".join(problems), stderr)
        for keys, a, b in shots:
            if not (os.path.exists(a) and os.path.exists(b)):
                self.fail(run, program, argv, script_path, "no screenshot around " + keys, stderr)
            if not filecmp.cmp(a, b, shallow=False):
                kept = os.path.join(self.work, "run%d-%s" % (run, keys.replace(" ", "_").replace('"', "")))
                shutil.copytree(rundir, kept)
                self.fail(run, program, argv, script_path,
                          "screen not put back after %s (screenshots in %s)" % (keys, kept), stderr)
        reads = read_trace(trace, self.events)
        taken = len(tokens) if status == 124 else max(0, min(len(tokens), reads - prefix_keys))
        return status, no_icons, taken

    def main(self):
        for need in (self.palmtop, os.path.join(self.demo, "C", "BIN", "MOSAK.EXE"),
                     os.path.join(self.demo, "C", "BIN", "LOOKSEE.EXE")):
            if not os.path.exists(need):
                print("soak: missing %s (build the asan preset first)" % need)
                return 2
        editor = os.path.exists(os.path.join(self.demo, EDITOR_HOST))
        print("soak: seed %d, %d keys, build %s, icon editor %s" %
              (self.args.seed, self.args.keys, self.build, "present" if editor else "absent"))
        os.environ.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1")
        os.environ.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
        started = time.time()
        self.fresh_drives()
        pending = []
        program = MOSAK
        while self.keys_used < self.args.keys:
            if not pending:
                program = MOSAK if self.rng.random() < 0.75 else LOOKSEE
                length = min(self.rng.randint(30, 300), self.args.keys - self.keys_used)
                pending = storm(self.rng, program, length)
            if program == MOSAK:
                argument = None
                pairs = self.rng.sample(MOSAK_PAIRS, 2)
            else:
                argument = self.rng.choice([None, "C:\\WINICONS", "C:\\ICONS", "C:\\ICONS\\TOOLS",
                                            "C:\\NOWHERE", "D:\\"])
                pairs = self.rng.sample(LOOKSEE_PAIRS, 1)
                if not self.is_directory(argument):
                    pairs = []  # the start-up's notice about the argument is up
            status, no_icons, taken = self.run_once(program, argument, pending, pairs)
            # Every run spends at least one key, so the storm always ends.
            taken = max(taken, 1)
            self.keys_used += taken
            pending = pending[taken:]
            if no_icons:
                # MOSAK deleted every icon: start over on a fresh copy.
                self.events["fresh copies after \"No icons found\""] = \
                    self.events.get("fresh copies after \"No icons found\"", 0) + 1
                self.fresh_drives()
                pending = []
        print("soak: passed, seed %d: %d runs, %d keys, statuses %s, %.0f s" %
              (self.args.seed, self.runs, self.keys_used,
               ", ".join("%d: %d" % kv for kv in sorted(self.statuses.items())), time.time() - started))
        print("soak: " + ", ".join("%s %d" % (name, self.events.get(name, 0))
                                   for name in list(EVENTS) + sorted(self.events.keys() - EVENTS.keys())))
        shutil.rmtree(self.work, ignore_errors=True)
        return 0


def parse():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--seed", type=int, default=None, help="seed of the key storm (default: random)")
    p.add_argument("--build", default="build/asan", help="sanitizer build directory (default build/asan)")
    p.add_argument("--keys", type=int, default=5000, help="keys in all (default 5000)")
    p.add_argument("--timeout", type=int, default=20, help="the launcher's --timeout (default 20)")
    args = p.parse_args()
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1 << 31)
    return args


if __name__ == "__main__":
    sys.exit(Soak(parse()).main())
