#!/usr/bin/env python3
"""The web page's palmtop (through its Node runner) against the native one.

Runs every scenario of scenarios.json, and key storms of tests/soak/soak.py
for the seeds given, on fresh copies of the demo drives: natively with
`palmtop --headless`, and with web/node/run.js on the site's module. Both
must end with the same status, take byte for byte the same screenshots and
leave the same files (the programs' own files aside, which the page holds as
stubs).

  compare.py --native build/default --site build/wasm/site [--seeds 1-20]
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "soak"))
import soak  # noqa: E402


def tree(root):
    files = {}
    for folder, dirs, names in os.walk(root):
        for d in dirs:
            files[os.path.relpath(os.path.join(folder, d), root) + "/"] = b""
        for name in names:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            if name == ".made" or (name.endswith(".EXE") and os.path.basename(folder) == "BIN"):
                continue
            with open(path, "rb") as f:
                files[rel] = f.read()
    return files


def run_native(native, work, program, keys, clock):
    drives = os.path.join(work, "drives")
    for d in ("C", "D"):
        shutil.copytree(os.path.join(native, "demo", d), os.path.join(drives, d))
    for made in ("ICONS", "PICTURES", "WINICONS"):
        p = os.path.join(drives, "C", made, ".made")
        if os.path.exists(p):
            os.remove(p)
    argv = [os.path.join(native, "bin", "palmtop"), "--headless", "--clock", clock,
            "--drive", "C=" + os.path.join(drives, "C"), "--drive", "D=" + os.path.join(drives, "D"),
            "--keys", keys, "--screenshot", "final.pbm", program]
    r = subprocess.run(argv, cwd=work, capture_output=True, timeout=120)
    return r.returncode, drives, r.stderr.decode(errors="replace")


def run_web(site, work, program, keys, clock):
    drives = os.path.join(work, "drives")
    argv = ["node", "--no-experimental-fetch", os.path.join(ROOT, "web", "node", "run.js"),
            "--site", site, "--clock", clock, "--keys", keys, "--screenshot", "final.pbm",
            "--out", drives, program]
    r = subprocess.run(argv, cwd=work, capture_output=True, timeout=120)
    return r.returncode, drives, r.stderr.decode(errors="replace")


def compare(args, name, program, keys, clock):
    with tempfile.TemporaryDirectory() as tmp:
        native = os.path.join(tmp, "native")
        web = os.path.join(tmp, "web")
        os.makedirs(native)
        os.makedirs(web)
        ns, ndrives, nerr = run_native(args.native, native, program, keys, clock)
        ws, wdrives, werr = run_web(args.site, web, program, keys, clock)
        problems = []
        if ns != ws:
            problems.append("status: native %d, web %d\n%s" % (ns, ws, werr[-2000:]))
        shots = sorted(f for f in os.listdir(native) if f.endswith(".pbm"))
        for shot in shots:
            other = os.path.join(web, shot)
            if not os.path.exists(other):
                problems.append("no web screenshot " + shot)
                continue
            with open(os.path.join(native, shot), "rb") as a, open(other, "rb") as b:
                if a.read() != b.read():
                    problems.append("screenshot differs: " + shot)
        nt, wt = tree(ndrives), tree(wdrives)
        for path in sorted(set(nt) | set(wt)):
            if nt.get(path) != wt.get(path):
                problems.append("file differs: %s (native %s, web %s)" % (
                    path, "absent" if path not in nt else len(nt[path]),
                    "absent" if path not in wt else len(wt[path])))
        label = "%s: status %d, %d screenshots" % (name, ns, len(shots))
        if problems:
            print("FAIL " + label)
            for p in problems:
                print("  " + p)
            return False
        print("ok   " + label)
        return True


def seeds(text):
    if not text:
        return []
    first, _, last = text.partition("-")
    return list(range(int(first), int(last or first) + 1))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--native", required=True, help="native build folder (bin/palmtop, demo/)")
    p.add_argument("--site", required=True, help="the web build's site folder")
    p.add_argument("--seeds", default="", help="soak seeds, N or N-M")
    p.add_argument("--storm", type=int, default=80, help="keys per soak run")
    p.add_argument("--only", default="", help="scenario name")
    args = p.parse_args()
    args.native = os.path.abspath(args.native)
    args.site = os.path.abspath(args.site)
    with open(os.path.join(HERE, "scenarios.json")) as f:
        spec = json.load(f)
    ok = True
    for s in spec["scenarios"]:
        if args.only and s["name"] != args.only:
            continue
        ok &= compare(args, s["name"], s["program"], s["keys"], spec["clock"])
    for seed in seeds(args.seeds):
        rng = random.Random(seed)
        program = soak.MOSAK if seed % 3 else soak.LOOKSEE
        keys = " ".join(soak.storm(rng, program, args.storm))
        ok &= compare(args, "soak seed %d (%s)" % (seed, program), program, keys, spec["clock"])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
