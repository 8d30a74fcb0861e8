#!/usr/bin/env python3
"""The worked example's board is one text in the manual, the manual page and the package:
the settings and the drop-ins that doc/setup-systemd.md shows are the installed example
files, less their comments, the manual page shows the same settings, and the steps for the
web page are the ones the container test runs.

Usage: examples_test.py SOURCE_DIR
"""
import os
import re
import subprocess
import sys

root = sys.argv[1]


def read(name):
    with open(os.path.join(root, name), newline="") as f:
        return f.read()


def without_comments(text):
    return [line for line in text.splitlines() if line and not line.startswith("#")]


def block_after(text, marker, indent="       "):
    """The indented block that follows the first line holding `marker`."""
    lines = text.splitlines()
    at = next(i for i, line in enumerate(lines) if marker in line)
    block, started = [], False
    for line in lines[at + 1:]:
        if not line.strip():
            if started:
                break
            continue
        if not line.startswith(indent):
            if started:
                break
            continue
        started = True
        block.append(line.strip())
    return block


failures = []
page_text = read("doc/setup-systemd.md")
section = page_text[page_text.index("## A board in DOSBox on Linux, worked through"):]
main_conf = without_comments(read("watch/systemd/main.conf"))
board_conf = without_comments(read("watch/systemd/board.conf"))
cases = {
    "setup-systemd.md main.conf": (block_after(section, "Besides its comments it holds:"), main_conf),
    "setup-systemd.md board.conf": (block_after(section, "Besides its comments it holds (`systemctl edit"),
                          board_conf),
}
web = page_text[page_text.index("## The list on your web site"):]
cases["setup-systemd.md page.conf"] = (block_after(web, "Besides its comments it holds:"),
                                       without_comments(read("watch/systemd/page.conf")))
cases["setup-systemd.md nginx block"] = (
    [line.strip() for line in block_after(web, "For nginx, these", "    ")],
    [line.strip() for line in without_comments(read("watch/systemd/nginx-location.conf"))])
checks = read("tests/systemd/container_checks.sh")
for step in ("install -d -o bbs -g bbs -m 755 /var/www/bbs", "printf 'PAGE=", "printf 'FEED=",
             "/usr/share/doc/kvz-xfer/examples/page.conf"):
    shown = next((line.strip() for line in web.splitlines() if step in line), None)
    run = shown and shown.replace("/usr/share/doc/kvz-xfer/examples", "$examples")
    cases["setup-systemd.md step " + step] = (run in checks.splitlines() and shown,
                                             shown or "(no such step on the page)")
page = subprocess.run(["man", "-l", "-P", "cat", os.path.join(root, "doc/kvz-xfer-watch.1")],
                      capture_output=True, text=True, env=dict(os.environ, MANWIDTH="100"))
if page.returncode == 0:
    shown = page.stdout[page.stdout.index("SETTINGS"):page.stdout.index("OPTIONS")]
    cases["manual page main.conf"] = (
        [line.strip() for line in shown.splitlines() if re.fullmatch(r"\s+[A-Z_]+=\S*", line)], main_conf)
for name, (shown, installed) in cases.items():
    if shown != installed:
        failures.append("%s: shown %r, installed %r" % (name, shown, installed))
for path in ("/usr/share/doc/kvz-xfer/examples/main.conf",
             "/usr/share/doc/kvz-xfer/examples/board.conf"):
    if path not in section:
        failures.append("setup-systemd.md does not use " + path)
cmake = read("CMakeLists.txt")
if "watch/systemd/main.conf watch/systemd/board.conf watch/systemd/page.conf\n    watch/systemd/nginx-location.conf" not in cmake:
    failures.append("the package does not install both example files")
for failure in failures:
    print("FAIL " + failure)
print("%d passed, %d failed" % (len(cases) + 3 - len(failures), len(failures)))
sys.exit(1 if failures else 0)
