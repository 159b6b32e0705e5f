#!/usr/bin/env python3
"""Runs every example command of README.md and docs/*.md as written.

    tools/docs_examples.py BUILD_DIR [--list]

An example is an indented code block whose first line starts with one of the
commands below (a synopsis such as `ico2icn [--colours LIST] ...` and lines of
messages are not examples). Each block runs with bash in a fresh scratch folder
that is also HOME and XDG_DATA_HOME, holding what the examples name:

    build/default -> BUILD_DIR    the build, as the README's paths say
    demo-copy/C, demo-copy/D      a copy of the demo drives
    winicons/*.ico, logo.ico      Windows icons from the demo drive
    photo-icons.ico, app.ico      a 48/32/16 icon of a demo picture (ImageMagick)
    icons/*.ICN                   palmtop icons from the demo drive

with BUILD_DIR/bin first on PATH and no display, so a palmtop command runs
headless and ends when its (empty) key script runs out: 124 counts as success
for a block whose last command is palmtop. Blocks that start with cmake run in
the source folder. A block preceded by `<!-- docs-check: skip ... -->` is left
out; the comment says why.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

COMMANDS = {"palmtop", "ico2icn", "icn2png", "cmake", "mkdir", "cp", "cat",
            "build/default/bin/palmtop"}
SKIP = "<!-- docs-check: skip"


def blocks(path):
    """Yields (line number, text) of each indented code block of a page."""
    lines = path.read_text().splitlines()
    i = 0
    while i < len(lines):
        if lines[i].startswith("    ") and (i == 0 or not lines[i - 1].strip()):
            start = i
            body = []
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                body.append(lines[i][4:])
                i += 1
            while body and not body[-1].strip():
                body.pop()
            skipped = start >= 2 and lines[start - 2].startswith(SKIP)
            if not skipped:
                yield start + 1, "\n".join(body)
        else:
            i += 1


def is_example(text):
    first = next((l for l in text.splitlines() if l.strip() and not l.startswith("#")), "")
    word = first.split(" ", 1)[0]
    if word not in COMMANDS:
        return False
    synopsis = re.match(r"^\S+ \[", first) or "..." in first or "[OPTIONS]" in first
    return not synopsis


def last_command(text):
    """The program the block's last command line runs."""
    joined = text.replace("\\\n", " ")
    lines = [l for l in joined.splitlines() if l.strip() and not l.startswith("#")]
    return lines[-1].split("&&")[-1].split()[0] if lines else ""


def scratch_folder(build, root):
    scratch = Path(tempfile.mkdtemp(prefix="docs-check."))
    (scratch / "build").mkdir()
    (scratch / "build" / "default").symlink_to(build)
    shutil.copytree(build / "demo", scratch / "demo-copy", symlinks=True)
    (scratch / "winicons").mkdir()
    for ico in sorted((build / "demo" / "C" / "WINICONS").glob("*.ICO")):
        shutil.copy(ico, scratch / "winicons" / ico.name.lower())
    shutil.copy(build / "demo" / "C" / "WINICONS" / "STAR.ICO", scratch / "logo.ico")
    subprocess.run(["convert", str(build / "demo" / "C" / "PICTURES" / "SUNSET.PNG"),
                    "-define", "icon:auto-resize=48,32,16", str(scratch / "photo-icons.ico")],
                   check=True)
    shutil.copy(scratch / "photo-icons.ico", scratch / "app.ico")
    (scratch / "icons").mkdir()
    for icn in sorted((build / "demo" / "C" / "ICONS").glob("*.ICN")):
        shutil.copy(icn, scratch / "icons" / icn.name)
    return scratch


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = Path(sys.argv[1]).resolve()
    root = Path(__file__).resolve().parent.parent
    pages = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    examples = [(p, n, t) for p in pages for n, t in blocks(p) if is_example(t)]
    if "--list" in sys.argv:
        for page, line, text in examples:
            print(f"{page.relative_to(root)}:{line}:\n{text}\n")
        return 0
    failures = 0
    for page, line, text in examples:
        where = f"{page.relative_to(root)}:{line}"
        if text.startswith("cmake --workflow"):
            # The README's test command: CI runs it itself, just before this.
            continue
        scratch = scratch_folder(build, root)
        env = dict(os.environ, HOME=str(scratch), XDG_DATA_HOME=str(scratch / ".local/share"),
                   PATH=f"{build / 'bin'}:{os.environ.get('PATH', '')}")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        cwd = root if text.startswith("cmake") else scratch
        try:
            run = subprocess.run(["bash", "-e", "-c", text], cwd=cwd, env=env,
                                 stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                 timeout=600)
            ok = run.returncode == 0 or (run.returncode == 124 and
                                         last_command(text).endswith("palmtop"))
            if not ok:
                failures += 1
                print(f"{where}: ended with {run.returncode}:\n{text}\n{run.stdout}{run.stderr}",
                      file=sys.stderr)
        except subprocess.TimeoutExpired:
            failures += 1
            print(f"{where}: still running after 600 s:\n{text}", file=sys.stderr)
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
    print(f"docs examples: {len(examples) - failures} of {len(examples)} ran as written")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
