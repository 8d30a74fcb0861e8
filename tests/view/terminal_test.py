#!/usr/bin/env python3
"""The colour view inside a real terminal: kvz-xfer-view runs in tmux, the screen is read
back with `capture-pane -e`, and chosen cells are checked for their character and colours;
ANSI art looks in tmux as the file's own bytes do.

Usage: terminal_test.py KVZ-XFER-VIEW
"""
import glob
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


def looks(text):
    """The captured screen's rows as they look: (character, foreground, background) with
    bold as the bright foreground, blink as the bright background and reverse swapped, the
    terminal's own colours as light grey on black, blanks' foregrounds left out; without the
    blanks in black at each row's end, and without blank rows at the end."""
    rows, state = [], {"fg": 7, "bg": 0, "bold": False, "blink": False, "inverse": False}
    for line in text.split("\n"):
        row = []
        for token in re.findall(r"\x1b\[[0-9;]*m|.", line):
            if not token.startswith("\x1b["):
                fg = state["fg"] | (8 if state["bold"] and state["fg"] < 8 else 0)
                bg = state["bg"] | (8 if state["blink"] and state["bg"] < 8 else 0)
                if state["inverse"]:
                    fg, bg = bg, fg
                row.append((token, None if token == " " else fg, bg))
                continue
            for n in [int(c) if c else 0 for c in token[2:-1].split(";")]:
                if n == 0:
                    state.update(fg=7, bg=0, bold=False, blink=False, inverse=False)
                elif n in (1, 22):
                    state["bold"] = n == 1
                elif n in (5, 25):
                    state["blink"] = n == 5
                elif n in (7, 27):
                    state["inverse"] = n == 7
                elif 30 <= n <= 37 or 90 <= n <= 97:
                    state["fg"] = ANSI_TO_PC[n % 10] | (8 if n >= 90 else 0)
                elif 40 <= n <= 47 or 100 <= n <= 107:
                    state["bg"] = ANSI_TO_PC[n % 10] | (8 if n >= 100 else 0)
                elif n == 39:
                    state["fg"] = 7
                elif n == 49:
                    state["bg"] = 0
        while row and row[-1] == (" ", None, 0):
            row.pop()
        rows.append(row)
    while rows and not rows[-1]:
        rows.pop()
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

    def capture_after(self, command):
        """The whole pane of an 80 by 25 tmux, its history too, after `command` ran."""
        # The title is set after the command, in the same stream: once tmux shows it, it has
        # drawn all that came before.
        script = "%s; printf '\\033]2;%%s\\033\\\\' done; sleep 60" % command
        subprocess.run(["tmux", "-L", self.server, "-f", "/dev/null", "new-session", "-d",
                        "-x", "80", "-y", "25", script], check=True,
                       env={k: v for k, v in os.environ.items() if k != "NO_COLOR"})
        for _ in range(3000):
            title = subprocess.run(["tmux", "-L", self.server, "display-message", "-p",
                                    "#{pane_title}"], capture_output=True).stdout.strip()
            if title == b"done":
                break
            time.sleep(0.01)
        self.assertEqual(title, b"done", "the command did not end on the screen")
        captured = subprocess.run(["tmux", "-L", self.server, "capture-pane", "-p", "-e", "-S",
                                   "-", "-E", "-"], check=True, capture_output=True).stdout
        subprocess.run(["tmux", "-L", self.server, "kill-server"], stderr=subprocess.DEVNULL)
        return looks(captured.decode("utf-8"))

    def test_ansi_art_looks_as_the_file_itself_shown_in_tmux(self):
        # Each of ansilove's examples: the view of it, and the file's own bytes as a board
        # sends them (code page 437 decoded), shown in the same real terminal.
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import screen_oracle_test as oracle
        names = sorted(glob.glob("/usr/share/doc/ansilove/examples/*/*.ans"))
        self.assertEqual(len(names), 5)
        for name in names:
            with self.subTest(file=os.path.basename(name)):
                with open(name, "rb") as f:
                    sent = oracle.decoded(f.read())
                path = os.path.join(self.folder.name, "sent.txt")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(sent + "\x1b[0m\r\n")
                own = self.capture_after("cat '%s'" % path)
                view = self.capture_after("'%s' '%s'" % (VIEWER, name))
                self.assertEqual(len(view), len(own))
                for y, (a, b) in enumerate(zip(view, own)):
                    self.assertEqual(a, b, "row %d" % y)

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
