#!/usr/bin/env python3
"""Every relative link in README.md and doc/*.md points to a file that exists, and a link to
a heading (FILE#anchor) to a heading that exists there, named as GitHub names them. Every
page begins with its title ("# " and text; README.md's is "# kvz-xfer"), which a C++
formatter run over a page would have mangled."""
import glob
import os
import re
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
os.chdir(root)
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")


def anchors(path):
    names = set()
    seen = {}
    in_code = False
    for line in open(path, encoding="utf-8"):
        if line.startswith("```"):
            in_code = not in_code
        if in_code or not line.startswith("#"):
            continue
        text = line.lstrip("#").strip().lower()
        slug = re.sub(r"[^\w\- ]", "", text).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        names.add(slug if count == 0 else "%s-%d" % (slug, count))
    return names


failures = []
pages = ["README.md"] + sorted(glob.glob("doc/*.md"))
links = 0
for page in pages:
    text = open(page, encoding="utf-8").read()
    title = text.split("\n", 1)[0]
    if not re.fullmatch(r"# \S.*", title) or (page == "README.md" and title != "# kvz-xfer"):
        failures.append("%s: the first line is %r, not the page's title" % (page, title))
    text = re.sub(r"`[^`\n]*`", "", text)  # code spans hold no links
    for target in LINK.findall(text):
        if re.match(r"[a-z]+:", target):
            continue
        links += 1
        path, _, anchor = target.partition("#")
        full = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
        if not os.path.exists(full):
            failures.append("%s: %s: no such file" % (page, target))
        elif anchor and full.endswith(".md") and anchor not in anchors(full):
            failures.append("%s: %s: no such heading" % (page, target))
for failure in failures:
    print(failure)
print("%d links and %d titles in %d pages: %d wrong" % (links, len(pages), len(pages), len(failures)))
sys.exit(1 if failures else 0)
