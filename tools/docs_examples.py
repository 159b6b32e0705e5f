#!/usr/bin/env python3
"""Runs every command line of every example block of the pages, as written.

    tools/docs_examples.py BUILD_DIR [PAGE.md...] [--list]

The pages are README.md and docs/*.md unless named. Every indented (or
fenced) code block is an example, and every line of it a command, run in
order: comments and blank lines aside, a line ending in a backslash goes on
with the next, and a here-document runs to its end word. A block that is
not one to run (a synopsis, messages a program prints, a file's lines, a
command that must not run here) has the marker

    <!-- docs-check: skip (why) -->

as the last line before it, saying why; a marker without a reason fails.

Each page runs in one bash, top to bottom, so that a line sees what the
lines before it made, as a reader following the page does. Its folder holds
only what the pages tell the reader to make: the README's commands run in
the source folder, where they are typed, and make the build folder there;
every other page runs in a fresh scratch folder standing for that checkout,
holding nothing but `build/default`, the build (BUILD_DIR). HOME is a fresh
folder, with XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME inside it;
PATH has HOME's ~/.local/bin, then BUILD_DIR/bin, then the caller's PATH;
there is no display, so a palmtop command runs headless and ends when its
key script runs out: status 124 is success for a line whose last command is
palmtop. Any other status fails the line (pipelines fail as any part does)
and the rest of that page is not run. The run fails when any line failed,
showing the page's file:line, the line, its status and its output.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIP = re.compile(r"^<!-- docs-check: skip \((?P<why>.+)\) -->$")
MARKER = "<!-- docs-check:"
PAGE_TIMEOUT = 900


class Block:
    def __init__(self, line, lines, skip):
        self.line = line  # of the block's first line in the page
        self.lines = lines  # the block's text lines, indentation removed
        self.skip = skip  # None, or the marker's line (its reason checked later)


def blocks(text):
    """The indented and fenced code blocks of a page."""
    lines = text.splitlines()
    found = []
    i = 0

    def marker_before(start):
        k = start - 1
        while k >= 0 and not lines[k].strip():
            k -= 1
        return lines[k].strip() if k >= 0 and lines[k].startswith(MARKER) else None

    while i < len(lines):
        if lines[i].startswith("```"):
            start = i + 1
            i += 1
            body = []
            while i < len(lines) and not lines[i].startswith("```"):
                body.append(lines[i])
                i += 1
            found.append(Block(start + 1, body, marker_before(start - 1)))
            i += 1
        elif lines[i].startswith("    ") and (i == 0 or not lines[i - 1].strip()):
            start = i
            body = []
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                body.append(lines[i][4:])
                i += 1
            while body and not body[-1].strip():
                body.pop()
            found.append(Block(start + 1, body, marker_before(start)))
        else:
            i += 1
    return found


HEREDOC = re.compile(r"<<-?\s*(['\"]?)(\w+)\1")


def commands(block):
    """(line number, command text) of each command of a block."""
    out = []
    k = 0
    lines = block.lines
    while k < len(lines):
        line = lines[k]
        if not line.strip() or line.lstrip().startswith("#"):
            k += 1
            continue
        start = k
        text = [line]
        while text[-1].endswith("\\") and k + 1 < len(lines):
            k += 1
            text.append(lines[k])
        heredoc = HEREDOC.search(" ".join(text))
        if heredoc:
            end = heredoc.group(2)
            while k + 1 < len(lines):
                k += 1
                text.append(lines[k])
                if lines[k].strip() == end:
                    break
        out.append((block.line + start, "\n".join(text)))
        k += 1
    return out


def ends_with_palmtop(command):
    """Whether the last simple command of a line runs palmtop."""
    first_line = command.split("\n", 1)[0] if "<<" in command else command
    try:
        lexer = shlex.shlex(first_line.replace("\\\n", " "), posix=True, punctuation_chars=True)
        words = list(lexer)
    except ValueError:
        return False
    segment = []
    for word in words:
        if word in ("&&", "||", ";", "|", "&"):
            segment = []
        else:
            segment.append(word)
    return bool(segment) and os.path.basename(segment[0]) == "palmtop"


def page_script(cmds, book):
    """One bash script for a page: each command in turn, its output kept,
    stopping at the first that fails."""
    parts = ["set -o pipefail"]
    for n, (_, text) in enumerate(cmds):
        allow = "124" if ends_with_palmtop(text) else "0"
        parts.append(
            f"printf '%s\\n' {n} > {shlex.quote(str(book / 'current'))}\n"
            f"{{\n{text}\n}} > {shlex.quote(str(book / f'out.{n}'))} 2>&1 < /dev/null\n"
            f"s=$?\n"
            f"if [ \"$s\" -ne 0 ] && [ \"$s\" -ne {allow} ]; then\n"
            f"  printf '%s %s\\n' {n} \"$s\" > {shlex.quote(str(book / 'failed'))}; exit 1\n"
            f"fi")
    return "\n".join(parts) + "\n"


def run_page(page, cmds, build, root, shown):
    """Runs one page's commands; returns the number of failures (0 or 1)."""
    with tempfile.TemporaryDirectory(prefix="docs-check.") as tmp:
        tmp = Path(tmp)
        book = tmp / "book"  # the check's own files, out of the page's sight
        home = tmp / "home"
        book.mkdir()
        home.mkdir()
        if page.resolve() == (root / "README.md").resolve():
            cwd = root
        else:
            cwd = tmp / "checkout"
            (cwd / "build").mkdir(parents=True)
            (cwd / "build" / "default").symlink_to(build)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")}
        env.update(HOME=str(home), XDG_DATA_HOME=str(home / ".local/share"),
                   XDG_CONFIG_HOME=str(home / ".config"), XDG_CACHE_HOME=str(home / ".cache"),
                   PATH=f"{home / '.local/bin'}:{build / 'bin'}:{os.environ.get('PATH', '')}")
        script = book / "page.sh"
        script.write_text(page_script(cmds, book))
        try:
            subprocess.run(["bash", "--noprofile", "--norc", str(script)], cwd=cwd, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=PAGE_TIMEOUT)
        except subprocess.TimeoutExpired:
            n = int((book / "current").read_text())
            line, text = cmds[n]
            print(f"{shown}:{line}: still running after {PAGE_TIMEOUT} s:\n{indent(text)}",
                  file=sys.stderr)
            return 1
        failed = book / "failed"
        if not failed.exists():
            return 0
        n, status = (int(w) for w in failed.read_text().split())
        line, text = cmds[n]
        output = (book / f"out.{n}").read_text(errors="replace")
        print(f"{shown}:{line}: ended with status {status}:\n{indent(text)}\n"
              f"{indent(output.rstrip()) if output.strip() else '    (no output)'}\n",
              file=sys.stderr)
        return 1


def indent(text):
    return "\n".join("    " + l for l in text.splitlines())


def main():
    args = [a for a in sys.argv[1:] if a != "--list"]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    build = Path(args[0]).resolve()
    root = Path(__file__).resolve().parent.parent
    pages = [Path(a) for a in args[1:]] or [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    if not (build / "bin").is_dir():
        print(f"docs examples: {build}/bin is not there: build the tree first", file=sys.stderr)
        return 2

    def shown(page):
        try:
            return str(page.resolve().relative_to(root))
        except ValueError:
            return str(page)

    failures = 0
    lines = 0
    skipped = []
    plan = []
    for page in pages:
        cmds = []
        for block in blocks(page.read_text()):
            if block.skip is not None:
                match = SKIP.match(block.skip)
                if not match:
                    failures += 1
                    print(f"{shown(page)}:{block.line}: the marker before this block must be "
                          f"'<!-- docs-check: skip (why) -->', not '{block.skip}'",
                          file=sys.stderr)
                    continue
                skipped.append(f"{shown(page)}:{block.line}: {match.group('why')}")
                continue
            cmds += commands(block)
        plan.append((page, cmds))
        lines += len(cmds)

    if "--list" in sys.argv:
        for page, cmds in plan:
            for line, text in cmds:
                print(f"{shown(page)}:{line}:\n{indent(text)}")
        for s in skipped:
            print(f"skipped {s}")
        return 0

    for page, cmds in plan:
        if cmds:
            failures += run_page(page, cmds, build, root, shown(page))
    print(f"docs examples: {lines} command lines in {len(pages)} pages, "
          f"{len(skipped)} blocks skipped with their reasons; "
          f"{'failed' if failures else 'every line ran as written'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
