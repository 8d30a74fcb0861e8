"""The board's own file as the tests write it: PCBOARD.DAT, whose line 46 names the log.

The same bytes as the C++ tests' BoardFileNaming (tests/e2e/board.h).
"""


def board_file_naming(line46):
    """The bytes of a PCBOARD.DAT: 45 lines of the board's own, then `line46` (CR LF lines)."""
    lines = ["*** PCBoard Version 15.0 data file ***"] + ["LINE %d" % n for n in range(2, 46)]
    return ("\r\n".join(lines + [line46]) + "\r\n").encode()
