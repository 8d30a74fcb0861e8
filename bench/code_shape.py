#!/usr/bin/env python3
"""The shape of the product's code, for a review: the includes inside host/ and inside
replace/ (files, edges, and those that close a loop or, in host/, point from the shared
layer into a host's folder), the lines
of host/ and of replace/, the largest product files and functions, and the size and memory
of the DOS build.

Usage: bench/code_shape.py [DOS_BUILD_DIR]
"""
import os
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PRODUCT = ["host", "replace", "text", "settings", "compiler", "app", "display", "watch", "view"]
INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def product_files():
    for top in PRODUCT:
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in sorted(names):
                if name.endswith((".h", ".cc", ".S")) and not name.endswith("_test.cc"):
                    yield os.path.relpath(os.path.join(folder, name), ROOT)


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def resolve(include):
    """The file an include names: host/platform.h lives in each host's include folder."""
    if include == "host/platform.h":
        return None
    return include if os.path.exists(os.path.join(ROOT, include)) else None


def concept(path):
    return os.path.splitext(path)[0]


def folder_graph(top):
    files = [f for f in product_files() if f.startswith(top + "/")]
    edges = set()
    for f in files:
        for include in INCLUDE.findall(read(f)):
            target = resolve(include)
            if target and target.startswith(top + "/") and concept(target) != concept(f):
                edges.add((concept(f), concept(target)))
    shared_down = [(a, b) for a, b in edges if a.count("/") == 1 and b.count("/") > 1]
    loops = [(a, b) for a, b in edges if reaches(edges, b, a)]
    return files, edges, shared_down, loops


def reaches(edges, start, goal):
    seen, todo = set(), [start]
    while todo:
        node = todo.pop()
        if node == goal:
            return True
        if node not in seen:
            seen.add(node)
            todo.extend(b for a, b in edges if a == node)
    return False


def functions(path):
    """(lines, name) of each function body that opens at the margin and closes at it."""
    lines = read(path).split("\n")
    found, start = [], None
    for number, line in enumerate(lines):
        head = number
        # A signature that wraps ends at an indented line; it starts at the margin above.
        while line.startswith(" ") and head > 0 and lines[head - 1].endswith(","):
            head -= 1
        if start is None and line.endswith("{") and not lines[head].startswith(
            ("namespace", "struct", "class", "enum", "union", "extern", " ", "#")
        ) and "(" in lines[head]:
            start = head
        elif start is not None and line == "}":
            name = re.search(r"([\w:~]+)\(", " ".join(lines[start : number + 1]))
            found.append((number - start + 1, "%s:%d %s" % (path, start + 1, name.group(1))))
            start = None
    return found


def dos_exe(folder):
    data = open(os.path.join(folder, "KVZ-XFER.EXE"), "rb").read()
    last, pages, _, header, minimum = struct.unpack_from("<HHHHH", data, 2)
    image = pages * 512 - (512 - last if last else 0) - header * 16
    return len(data), image + minimum * 16


def main():
    for top in ("host", "replace"):
        files, edges, shared_down, loops = folder_graph(top)
        print("%s/: %d files, %d concepts, %d include edges between concepts" % (
            top, len(files), len({concept(f) for f in files}), len(edges)))
        print("  loops: %s" % (", ".join("%s -> %s" % e for e in sorted(loops)) or "none"))
        if top == "host":
            print("  shared -> a host's folder: %s" % (
                ", ".join("%s -> %s" % e for e in sorted(shared_down)) or "none"))
    sizes = sorted(((read(f).count("\n"), f) for f in product_files()), reverse=True)
    total = sum(n for n, _ in sizes)
    host = sum(n for n, f in sizes if f.startswith("host/"))
    replace = sum(n for n, f in sizes if f.startswith("replace/"))
    print("product: %d lines, host/ %d (%d%%), replace/ %d (%d%%)" % (
        total, host, 100 * host // total, replace, 100 * replace // total))
    print("largest files: " + ", ".join("%s %d" % (f, n) for n, f in sizes[:6]))
    bodies = sorted((b for f in product_files() if f.endswith(".cc") for b in functions(f)),
                    reverse=True)
    print("largest functions: " + ", ".join("%s (%d)" % (n, c) for c, n in bodies[:6]))
    if len(sys.argv) > 1:
        size, memory = dos_exe(sys.argv[1])
        print("KVZ-XFER.EXE: %d bytes, %d KiB of memory once loaded" % (size, (memory + 1023) // 1024))


main()
