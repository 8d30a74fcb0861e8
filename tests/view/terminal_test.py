#!/usr/bin/env python3
"""The colour view inside a real terminal: kvz-xfer-view runs in tmux, the screen is read
back with `capture-pane -e`, and chosen cells are checked for their character and colours.

Usage: terminal_test.py KVZ-XFER-VIEW
"""
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

VIEWER = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "kvz-xfer-view"

# tmux's SGR numbers for the 16 colours, as PC colour numbers (ANSI 1 is red, PC 1 blue).
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def parse_screen(text):
    """Cells of the captured screen: rows of (character, foreground, background, inverse),
    colours as PC numbers, None for the terminal's own."""
    rows = []
    fg, bg, inverse = None, None, False
    for line in text.split("\n"):
        row = []
        for token in re.findall(r"\x1b\[[0-9;]*m|.", line):
            if not token.startswith("\x1b["):
                row.append((token, fg, bg, inverse))
                continue
            codes = [int(c) if c else 0 for c in token[2:-1].split(";")]
            i = 0
            while i < len(codes):
                n = codes[i]
                if n == 0:
                    fg, bg, inverse = None, None, False
                elif n == 7:
                    inverse = True
                elif n == 27:
                    inverse = False
                elif 30 <= n <= 37:
                    fg = ANSI_TO_PC[n - 30]
                elif 90 <= n <= 97:
                    fg = 8 + ANSI_TO_PC[n - 90]
                elif n == 39:
                    fg = None
                elif 40 <= n <= 47:
                    bg = ANSI_TO_PC[n - 40]
                elif 100 <= n <= 107:
                    bg = 8 + ANSI_TO_PC[n - 100]
                elif n == 49:
                    bg = None
                elif n in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                    value = codes[i + 2]
                    colour = 8 + ANSI_TO_PC[value - 8] if value >= 8 else ANSI_TO_PC[value]
                    if n == 38:
                        fg = colour
                    else:
                        bg = colour
                    i += 2
                i += 1
        rows.append(row)
    return rows


class TerminalView(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        # A server of its own for each test: a new session on the name of one that the test
        # before is still killing fails with "server exited unexpectedly".
        self.server = "kvz-view-%d-%s" % (os.getpid(), self._testMethodName)

    def tearDown(self):
        subprocess.run(["tmux", "-L", self.server, "kill-server"], stderr=subprocess.DEVNULL)
        self.folder.cleanup()

    def show(self, content, extra_environment=None):
        path = os.path.join(self.folder.name, "SHOWN.PCB")
        with open(path, "wb") as f:
            f.write(content)
        done = os.path.join(self.folder.name, "done")
        environment = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
        environment.update(extra_environment or {})
        command = "'%s' '%s'; printf after; touch '%s'; sleep 60" % (VIEWER, path, done)
        subprocess.run(["tmux", "-L", self.server, "-f", "/dev/null", "new-session", "-d",
                        "-x", "100", "-y", "20", command], check=True, env=environment)
        # The server reads the pane's output on its own time: wait until "after" is on the
        # screen, which the shell writes once the view has ended.
        captured = ""
        for _ in range(3000):
            if os.path.exists(done):
                captured = subprocess.run(["tmux", "-L", self.server, "capture-pane", "-p", "-e"],
                                          check=True, capture_output=True).stdout.decode("utf-8")
                if "after" in captured:
                    break
            time.sleep(0.01)
        self.assertIn("after", captured, "the view did not end on the screen")
        return parse_screen(captured)

    def test_colours_characters_and_macros(self):
        rows = self.show(b"@X1FWhite on blue\r\n"
                         b"@X0E\xc9\xcd\xbb box @X00@X4Cred on red@XFF back\r\n"
                         b"@X07Hello @USER@, bye\r\n"
                         b"@X9Ablink\r\n")
        # Bright white on blue.
        self.assertEqual(rows[0][0], ("W", 15, 1, False))
        self.assertEqual(rows[0][12], ("e", 15, 1, False))
        # Box drawing in yellow on black.
        self.assertEqual([c[:3] for c in rows[1][0:3]], [("╔", 14, 0), ("═", 14, 0), ("╗", 14, 0)])
        # @X00 saved yellow on black; @X4C light red on red; @XFF brought yellow back.
        self.assertEqual(rows[1][8][:3], ("r", 12, 4))
        self.assertEqual(rows[1][19][:3], ("b", 14, 0))
        # A macro of the board stands out in inverse video where it stands.
        self.assertEqual(rows[2][6], ("@", 7, 0, True))
        self.assertEqual(rows[2][11], ("@", 7, 0, True))
        self.assertEqual(rows[2][12], (",", 7, 0, False))
        # A blinking background is shown as the bright one.
        self.assertEqual(rows[3][0][:3], ("b", 10, 9))

    def test_each_line_in_the_boards_own_encoding(self):
        # A list from a log carried over: a code page 437 name, the same name in UTF-8, and
        # art whose bytes are UTF-8 by chance, in the colour of the line.
        rows = self.show(b"@X0E\xc9\xcd\xbb\r\n"
                         b"@X0FJ\x9aRGEN\r\n"
                         b"@X0FJ\xc3\x9cRGEN M\xc3\xbcller\r\n"
                         b"@X0EFiles \xdb\xb0\r\n")
        self.assertEqual("".join(c[0] for c in rows[1][:6]), "JÜRGEN")
        self.assertEqual("".join(c[0] for c in rows[2][:13]), "JÜRGEN Müller")
        self.assertEqual(rows[2][1], ("Ü", 15, 0, False))
        self.assertEqual([c[:3] for c in rows[3][6:8]], [("█", 14, 0), ("░", 14, 0)])

    def test_the_terminal_keeps_its_own_colours_after(self):
        rows = self.show(b"@X4Fend in colour")
        self.assertEqual(rows[0][0][:3], ("e", 15, 4))
        # What the shell writes after the view is in the terminal's own colours.
        self.assertEqual(rows[1][:5], [(c, None, None, False) for c in "after"])

    def test_no_color_asks_for_the_plain_view(self):
        rows = self.show(b"@X4Fplain@USER@", {"NO_COLOR": "1"})
        self.assertEqual(rows[0][:11], [(c, None, None, False) for c in "plain@USER@"])


if __name__ == "__main__":
    unittest.main()
