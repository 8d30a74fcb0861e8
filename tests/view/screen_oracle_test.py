#!/usr/bin/env python3
"""What callers see is a screen: a terminal emulator nobody here wrote is the oracle.

Each test file's bytes, decoded as code page 437 (the board's codes translated to ANSI as the
board sends them), go to xterm.js (npm's @xterm/headless, tests/view/xterm_screen.js) at 80
by 25 with scrollback. Then the viewer's terminal view, as a terminal receives it (through a
pseudo-terminal), goes to the same emulator: both screens must hold the same characters and
colours, cell by cell. And `--plain` must equal the emulator's rows.

The files: every example of Debian's ansilove package (real ANSI art), a fixture for each
sequence and each board code, and a list compiled by kvz-xfer from a template of ANSI art.

Usage: screen_oracle_test.py KVZ-XFER-VIEW KVZ-XFER
"""
import glob
import json
import os
import pty
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "machines"))
import board  # noqa: E402

VIEWER = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "kvz-xfer-view"
COMPILER = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "kvz-xfer"
ANSILOVE_EXAMPLES = "/usr/share/doc/ansilove/examples"

# The glyphs a PC's screen shows for the control bytes that do not act (code page 437).
CONTROL_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
ACTING = {7, 8, 9, 10, 13, 27}
# ANSI colour numbers in PC order (PC 1 is blue, ANSI 1 is red), both ways.
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def decoded(data):
    """The bytes as a terminal is sent them by a board: code page 437, the control bytes that
    do not act as their glyphs, the text up to a Ctrl-Z."""
    data = data.split(b"\x1a")[0]
    out = []
    for byte in data:
        if byte < 32 and byte not in ACTING:
            out.append(CONTROL_GLYPHS[byte])
        elif byte == 0x7F:
            out.append("⌂")
        else:
            out.append(bytes([byte]).decode("cp437"))
    return "".join(out)


def sgr_of(attribute):
    """The ANSI a board sends for a PC attribute."""
    fg, bg = attribute & 15, attribute >> 4
    return "\x1b[0;%s%s3%d;4%dm" % ("1;" if fg & 8 else "", "5;" if bg & 8 else "",
                                    PC_TO_ANSI[fg & 7], PC_TO_ANSI[bg & 7])


def as_the_board_sends(data):
    """The board's codes turned into ANSI, as the board does for a caller."""
    state = {"current": 0x07, "saved": 0x07}

    def code(match):
        text = match.group(0).decode()
        if text.startswith("@X"):
            attribute = int(text[2:], 16)
            if attribute == 0:
                state["saved"] = state["current"]
                return b""
            if attribute == 0xFF:
                attribute = state["saved"]
            state["current"] = attribute
            return sgr_of(attribute).encode()
        if text == "@CLS@":
            return b"\x1b[2J\x1b[H"
        if text == "@CLREOL@":
            return b"\x1b[K"
        return ("\x1b[%dG" % int(text[5:-1])).encode()  # @POS:nn@
    return re.sub(rb"@X[0-9A-F]{2}|@CLS@|@CLREOL@|@POS:[0-9]{1,3}@", code, data)


def shown(cell):
    """A cell as it looks: its character and the PC colours it is drawn in (bold as the
    bright foreground, blink as the bright background, reverse swapping them)."""
    char, fg, bg, bold, blink, inverse = cell
    fg = 7 if fg < 0 else fg
    bg = 0 if bg < 0 else bg
    fg = fg | 8 if bold and fg < 8 else fg
    bg = bg | 8 if blink and bg < 8 else bg
    if inverse:
        fg, bg = bg, fg
    # A blank's foreground shows nothing.
    return (char, None if char == " " else fg, bg)


def trimmed(rows):
    """The rows as they look, without the blank rows at the end."""
    looks = [[shown(cell) for cell in row] for row in rows]
    while looks and all(cell == (" ", None, 0) for cell in looks[-1]):
        looks.pop()
    return looks


def emulator(texts, convert_eol=False):
    """The rows the emulator shows after each of `texts`."""
    with tempfile.TemporaryDirectory() as folder:
        names = []
        for n, text in enumerate(texts):
            names.append(os.path.join(folder, "%d.txt" % n))
            with open(names[-1], "w", encoding="utf-8") as f:
                f.write(text)
        command = ["node", os.path.join(HERE, "xterm_screen.js")] + names
        if convert_eol:
            command.append("--convert-eol")
        return json.loads(subprocess.run(command, check=True, capture_output=True).stdout)


def terminal_view(path):
    """What the viewer writes to a terminal: its output through a pseudo-terminal, whose line
    discipline turns each LF into CR LF as a terminal gets it."""
    main, secondary = pty.openpty()
    environment = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
    environment["TERM"] = "xterm"
    process = subprocess.Popen([VIEWER, path], stdout=secondary, stderr=subprocess.PIPE,
                               env=environment)
    os.close(secondary)
    output = b""
    while True:
        try:
            chunk = os.read(main, 65536)
        except OSError:  # the other end closed
            break
        if not chunk:
            break
        output += chunk
    os.close(main)
    errors = process.stderr.read()
    process.stderr.close()
    assert process.wait() == 0, errors
    return output.decode("utf-8")


def art_template_list():
    """A list compiled from a template of ANSI art: a cleared screen, a header drawn with
    cursor moves over blanks, blocks and boxes, and entry lines placed by column."""
    template = (b"\x1b[2J\x1b[1;1H\x1b[0;1;44m\xc9" + b"\xcd" * 78 + b"\xbb"
                b"\x1b[0;1;44m\xba\x1b[20C\x1b[33mNewest transfers\x1b[40C\x1b[37m\xba\r\n"
                b"\x1b[0;34m\xc8" + b"\xcd" * 78 + b"\xbc"
                b"\x1b[0;36m %DIR%\x1b[12G\x1b[1;37m%FILE%\x1b[30G\x1b[0;35m\xdb\xb2\xb1\xb0"
                b"\x1b[2C\x1b[1;32m%USER%\x1b[K\r\n"
                b"\x1b[0;36m %DIR%\x1b[12G\x1b[1;37m%FILE%\x1b[30G\x1b[0;35m\xdb\xb2\xb1\xb0"
                b"\x1b[2C\x1b[1;32m%USER%\x1b[K\r\n"
                b"\x1b[s\x1b[5;60H\x1b[5m\x1b[31m\xdc\xdf\x1b[u\x1b[0m@X1F done @X07\r\n")
    log = b"".join(board.log_line(kind, user, name) for kind, user, name in
                   (("U", "JOHN DOE", "GAME.ZIP"), ("D", "ANN SMITH", "TOOLS.ARJ")))
    return board.compile_list(COMPILER, b"2\r\n@X0Adownload\r\n@X0Eupload  \r\n", template, log)


# One fixture for each sequence and each board code the screen acts on, and for what it
# reads whole and ignores.
FIXTURES = {
    "cursor forward": b"a\x1b[5Cb\x1b[Cc\x1b[99999Cd",
    "cursor back": b"abcdef\x1b[2Dx\x1b[Dy\x1b[99999Dz",
    "cursor up and down": b"1\r\n2\r\n3\x1b[2Ax\x1b[Bq\x1b[99999By\x1b[99999Az",
    "cursor position H": b"\x1b[10;5Hx\x1b[Hy\x1b[3Hz\x1b[;7Hw\x1b[99;99Hv",
    "cursor position f": b"\x1b[4;20fx\x1b[2;2fy",
    "to a column G": b"\x1b[40Gx\x1b[Gy\x1b[999Gz",
    "erase in display": b"row one\r\nrow two\r\nrow three\x1b[2;4H\x1b[J",
    "erase to the cursor": b"row one\r\nrow two\r\nrow three\x1b[2;4H\x1b[1J",
    "erase all in colour": b"kept\r\n\x1b[44m\x1b[2J\x1b[1;1Hx",
    "erase in line": b"abcdefgh\x1b[4D\x1b[K\r\nabcdefgh\x1b[4D\x1b[1K\r\n"
                     b"abcdefgh\x1b[41m\x1b[4D\x1b[2K",
    "colours": b"\x1b[31mr\x1b[1mR\x1b[22mr\x1b[44mb\x1b[5mB\x1b[25mb\x1b[7mv\x1b[27mn"
               b"\x1b[0mo\x1b[93;104mx\x1b[39;49my\x1b[1;5;36;42mz\x1b[mq",
    "saved cursor": b"a\x1b[sbc\x1b[ux\x1b7yz\x1b8w",
    "backspace, bell, tab": b"ab\x08x\x07c\tdef\tg\x08\x08h\t\t\t\t\t\t\t\t\t\ti",
    "control glyphs": bytes(range(1, 32)) + b"\x7f",
    "line feed alone and CR alone": b"one\ntwo\rT",
    "the 80th column": b"x" * 80 + b"\r\n" + b"y" * 100 + b"\r\n" + b"z" * 80 + b"\x08Z",
    "ignored sequences": b"a\x1b[?25lb\x1b]0;title\x07c\x1b(Bd\x1b[0;0;13pe\x1b[6nf\x1b[?7hg",
    "scrolling into history": b"".join(b"line %d\r\n" % n for n in range(60)),
    "@X codes": b"@X1Fa@X4Eb@X00@X2Ac@XFFd@X8Fe@X07f",
    "@CLS@": b"before\r\nmore\r\n@CLS@after",
    "@POS:nn@": b"ab@POS:20@c@POS:5@d@POS:80@e",
    "@CLREOL@": b"abcdefgh\x1b[4D@CLREOL@\r\n@X4Fabc\x1b[2D@CLREOL@",
}


class ScreenAgainstTheEmulator(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def check_files(self, files):
        """Each (name, bytes): the terminal view and --plain against the emulator."""
        paths, sent, views = [], [], []
        for n, (name, data) in enumerate(files):
            paths.append(os.path.join(self.folder.name, "%d.PCB" % n))
            with open(paths[-1], "wb") as f:
                f.write(data)
            sent.append(decoded(as_the_board_sends(data)))
            views.append(terminal_view(paths[-1]))
        expected = emulator(sent)
        got = emulator(views)
        for (name, _), path, want, view in zip(files, paths, expected, got):
            with self.subTest(file=name):
                want_rows, view_rows = trimmed(want), trimmed(view)
                self.assertEqual(len(view_rows), len(want_rows), name)
                for y, (a, b) in enumerate(zip(view_rows, want_rows)):
                    self.assertEqual(a, b, "%s: row %d" % (name, y))
                plain = subprocess.run([VIEWER, "--plain", path], check=True,
                                       capture_output=True).stdout.decode("utf-8")
                rows = ["".join(cell[0] for cell in row).rstrip(" ") for row in want_rows]
                self.assertEqual(plain, "".join(row + "\n" for row in rows), name)

    def test_ansilove_examples(self):
        names = sorted(glob.glob(os.path.join(ANSILOVE_EXAMPLES, "*", "*.ans")))
        self.assertEqual(len(names), 5, "Debian's ansilove package ships five examples")
        files = []
        for name in names:
            with open(name, "rb") as f:
                files.append((os.path.basename(name), f.read()))
        self.check_files(files)

    def test_each_sequence_and_board_code(self):
        self.check_files(sorted(FIXTURES.items()))

    def test_a_list_from_a_template_of_ansi_art(self):
        listed = art_template_list()
        self.assertIn(b"GAME.ZIP", listed)
        self.check_files([("xfers.pcb", listed)])


if __name__ == "__main__":
    unittest.main()
