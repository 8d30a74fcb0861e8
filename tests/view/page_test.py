#!/usr/bin/env python3
"""The web page in a real browser: kvz-xfer-view --html writes a page, headless Chromium
takes a screenshot of it, and the pixels of known cells must have the VGA colours of their
@X codes; rows of blocks and box lines meet with no gap; the page's text, as the browser
gives it, is the screen's rows; Chromium's own log of the network must hold no request.

Usage: page_test.py KVZ-XFER-VIEW
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
from html import unescape

VIEWER = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "kvz-xfer-view"


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return os.environ.get("KVZ_CHROMIUM", "")


def screenshot(page, png, net_log, size="800,200"):
    """Renders `page` in headless Chromium into `png`, logging the network to `net_log`."""
    profile = tempfile.mkdtemp()
    command = [find_chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--hide-scrollbars", "--user-data-dir=" + profile, "--window-size=" + size,
               "--log-net-log=" + net_log, "--screenshot=" + png, "file://" + page]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        command.insert(1, "--no-sandbox")  # Chromium will not start as root without it
    try:
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def dump_dom(page):
    """The page's document after its scripts ran, as headless Chromium writes it."""
    profile = tempfile.mkdtemp()
    command = [find_chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + profile, "--dump-dom", "file://" + page]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        command.insert(1, "--no-sandbox")  # Chromium will not start as root without it
    try:
        return subprocess.run(command, check=True, capture_output=True, timeout=120).stdout.decode()
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def page_requests(net_log):
    """The URLs a page asked for, from Chromium's log of the network. The browser's own
    requests (updates, accounts) are started by no origin; a page's are started by its."""
    with open(net_log) as f:
        log = json.load(f)
    start_job = log["constants"]["logEventTypes"]["URL_REQUEST_START_JOB"]
    return {event["params"]["url"] for event in log["events"]
            if event["type"] == start_job and "url" in event.get("params", {})
            and event["params"].get("initiator") != "not an origin"}


class PageView(unittest.TestCase):
    def setUp(self):
        self.assertTrue(find_chromium(), "no chromium: apt-get install chromium")
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def render(self, content, options=("--html",), size="800,200"):
        display = os.path.join(self.folder, "SHOWN.PCB")
        with open(display, "wb") as f:
            f.write(content)
        page = os.path.join(self.folder, "shown.html")
        with open(page, "wb") as f:
            subprocess.run([VIEWER, *options, display], check=True, stdout=f)
        png, net_log = os.path.join(self.folder, "shown.png"), os.path.join(self.folder, "net.json")
        screenshot(page, png, net_log, size)
        with open(page, "rb") as f:
            html = f.read().decode("utf-8")
        self.png_bytes = os.path.getsize(png)
        return html, read_png(png)[2], net_log

    def test_cells_show_their_colours_and_the_page_asks_for_nothing(self):
        # Three runs of 20 cells per line. The first run of full blocks gives where the
        # screen starts and how wide and high a cell is; each sample sits mid-run.
        html, pixels, net_log = self.render(
            b"@X1F" + b"\xdb" * 20 + b"@X4E" + b" " * 20 + b"@X0C" + b"\xdb" * 20 + b"\r\n"
            b"@X2A" + b" " * 20 + b"@X00@X70" + b" " * 20 + b"@XFF" + b" " * 20 + b"\r\n")
        black, red, green = (0, 0, 0), (0xaa, 0x00, 0x00), (0x00, 0xaa, 0x00)
        top = next(y for y in range(len(pixels)) if pixels[y][40] != black)
        left = next(x for x in range(len(pixels[0])) if pixels[top + 4][x] != black)
        run_width = next(x for x in range(left, len(pixels[0])) if pixels[top + 4][x] == red) - left
        line_height = next(y for y in range(top, len(pixels)) if pixels[y][left + 4] == green) - top
        cell_width = run_width / 20
        self.assertAlmostEqual(cell_width, 9.6, delta=2.5)
        self.assertEqual(line_height, 20)  # a row is 1.25 em high: letters fit whole
        def cell(line, run):
            # The middle of the run's middle cell: full blocks meet at the cell edges.
            return pixels[top + line_height * line + line_height // 2][
                round(left + cell_width * (20 * run + 10.5))]
        self.assertEqual(cell(0, 0), (0xff, 0xff, 0xff))  # full blocks in bright white
        self.assertEqual(cell(0, 1), (0xaa, 0x00, 0x00))  # blanks on red
        self.assertEqual(cell(0, 2), (0xff, 0x55, 0x55))  # full blocks in light red
        self.assertEqual(cell(1, 0), (0x00, 0xaa, 0x00))  # blanks on green
        self.assertEqual(cell(1, 1), (0xaa, 0xaa, 0xaa))  # blanks on grey
        self.assertEqual(cell(1, 2), (0x00, 0xaa, 0x00))  # @XFF: the saved green again
        # Characters are text, not pictures: the page can be searched and copied.
        self.assertIn("█" * 20, html)
        self.assertEqual(page_requests(net_log), set())

    def test_the_public_page_shows_whole_lines_on_a_desktop_and_on_a_phone(self):
        # One line of 80 columns: 40 blanks on blue, then 40 on red, with two of the board's
        # macros between them that must take no room on the page.
        line = b"@X1F" + b" " * 40 + b"@HANGUP@@CLS@@X4E" + b" " * 40 + b"\r\n"
        blue, red, black = (0x00, 0x00, 0xaa), (0xaa, 0x00, 0x00), (0, 0, 0)
        cells = {}
        for name, width, height in (("desktop", 1280, 800), ("phone", 390, 844)):
            html, pixels, net_log = self.render(line, ("--html", "--public"), f"{width},{height}")
            self.assertEqual((len(pixels[0]), len(pixels)), (width, height), name)
            self.assertNotIn("HANGUP", html)
            row = next(y for y in range(height) if blue in pixels[y])
            y = row + 2
            left = pixels[y].index(blue)
            middle = pixels[y].index(red)
            right = max(x for x in range(width) if pixels[y][x] == red)
            # Both halves are 40 columns, and the line ends inside the window.
            self.assertLessEqual(abs((middle - left) - (right + 1 - middle)), 2, name)
            self.assertLess(right, width - 1, name)
            self.assertEqual(pixels[y][right + 2], black, name)
            cells[name] = (middle - left) / 40
            self.assertEqual(page_requests(net_log), set(), name)
            print(f"{name} {width}x{height}: {self.png_bytes} bytes of PNG, 80 columns in "
                  f"{right + 1 - left} pixels, cells {cells[name]:.2f} pixels wide",
                  file=sys.stderr)
        self.assertAlmostEqual(cells["desktop"], 9.6, delta=2.5)
        self.assertLess(cells["phone"], cells["desktop"] * 0.6)

    def test_blocks_and_boxes_tile_without_gaps(self):
        # Ten rows of full blocks, then a box of double lines around a column of single ones:
        # down every column of blocks, and down every vertical line, no pixel is black.
        art = b"".join(b"@X0F" + b"\xdb" * 40 + b"\r\n" for _ in range(10))
        art += b"@X0E\xc9" + b"\xcd" * 10 + b"\xbb\r\n"
        art += b"".join(b"\xba" + b" " * 4 + b"\xb3" + b" " * 5 + b"\xba\r\n" for _ in range(6))
        art += b"\xc8" + b"\xcd" * 10 + b"\xbc\r\n"
        white, black = (0xff, 0xff, 0xff), (0, 0, 0)
        for size in ("1280,800", "390,844"):
            html, pixels, _ = self.render(art, ("--html", "--public"), size)
            top = next(y for y in range(len(pixels)) if white in pixels[y])
            bottom = max(y for y in range(len(pixels)) if white in pixels[y])
            left = pixels[top + 2].index(white)
            right = max(x for x in range(len(pixels[0])) if pixels[top + 2][x] == white)
            for x in range(left + 1, right):
                column = [pixels[y][x] for y in range(top, bottom + 1)]
                self.assertNotIn(black, column, "%s: a gap in the blocks at x %d" % (size, x))
            # The box: its left line runs down from the top corner to the bottom one.
            # A line's edges blend into the black beside it: a pixel more yellow than not.
            def lit(pixel):
                return pixel[0] > 64 and pixel[1] > 64 and pixel[2] < pixel[0] // 2

            box_top = next(y for y in range(bottom + 1, len(pixels)) if any(map(lit, pixels[y])))
            box_bottom = max(y for y in range(len(pixels)) if any(map(lit, pixels[y])))
            lines = [x for x in range(len(pixels[0]))
                     if all(lit(pixels[y][x]) for y in range(box_top + (box_bottom - box_top) // 4,
                                                           box_bottom - (box_bottom - box_top) // 4))]
            self.assertGreaterEqual(len(lines), 3, "%s: the box's three vertical lines" % size)
            self.assertNotIn("<img", html)

    def test_the_pages_text_is_the_screens_rows(self):
        # What a browser gives as the page's text (innerText) is the screen's rows, one a
        # line: here the text as the cursor moves left it, and a blank row kept.
        art = (b"@X1F\xc9\xcd\xcd\xbb\x1b[5Cright\r\n\r\n"
               b"\x1b[1;31mred\x1b[10Gcolumn ten\x1b[2Dxx\r\n" + b"x" * 90 + b"\r\n")
        display = os.path.join(self.folder, "TEXT.PCB")
        with open(display, "wb") as f:
            f.write(art)
        plain = subprocess.run([VIEWER, "--plain", display], check=True,
                               capture_output=True).stdout.decode("utf-8")
        self.assertEqual(plain, "╔══╗     right\n\nred      column txx\n" + "x" * 80 + "\n" +
                         "x" * 10 + "\n")
        for options in (("--html",), ("--html", "--public")):
            html = subprocess.run([VIEWER, *options, display], check=True,
                                  capture_output=True).stdout.decode("utf-8")
            # The page forbids scripts; a copy without that rule reads its own text.
            html = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>', "", html)
            html = html.replace("</body>", "<script>document.documentElement.dataset.text = "
                                "JSON.stringify(document.querySelector('.screen').innerText);"
                                "</script></body>")
            page = os.path.join(self.folder, "text.html")
            with open(page, "w", encoding="utf-8") as f:
                f.write(html)
            dom = dump_dom(page)
            text = json.loads(unescape(re.search(r'data-text="([^"]*)"', dom).group(1)))
            rows = [row.rstrip(" ") for row in text.rstrip("\n").split("\n")]
            self.assertEqual(rows, plain.rstrip("\n").split("\n"), options)

    def test_the_request_check_sees_a_page_that_asks(self):
        page = os.path.join(self.folder, "asks.html")
        with open(page, "w") as f:
            f.write('<img src="http://127.0.0.1:9/probe.png">')
        net_log = os.path.join(self.folder, "asks.json")
        screenshot(page, os.path.join(self.folder, "asks.png"), net_log)
        self.assertEqual(page_requests(net_log), {"http://127.0.0.1:9/probe.png"})

if __name__ == "__main__":
    unittest.main()
