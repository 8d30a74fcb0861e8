"""The board's own file as the tests write it: PCBOARD.DAT, whose line 46 names the log, and
the list our build makes of a board's files on the host.

The same bytes as the C++ tests' BoardFileNaming (tests/e2e/board.h).
"""
import os
import shutil
import subprocess
import tempfile


def board_file_naming(line46):
    """The bytes of a PCBOARD.DAT: 45 lines of the board's own, then `line46` (CR LF lines)."""
    lines = ["*** PCBoard Version 15.0 data file ***"] + ["LINE %d" % n for n in range(2, 46)]
    return ("\r\n".join(lines + [line46]) + "\r\n").encode()


def compile_list(binary, settings, template, log):
    """The list that our host build `binary` makes of the log `log` with the settings
    `settings` (KVZ-XFER.CFG) and the template `template` (KVZ-XFER.PCB), all bytes."""
    work = tempfile.mkdtemp()
    try:
        for name, data in (("KVZ-XFER.CFG", settings), ("KVZ-XFER.PCB", template),
                           ("DOWNLOAD.TXT", log),
                           ("PCBOARD.DAT", board_file_naming(os.path.join(work, "DOWNLOAD.TXT")))):
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        subprocess.run([binary, work + "/"], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, PCBDAT=os.path.join(work, "PCBOARD.DAT")))
        with open(os.path.join(work, "xfers.pcb"), "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(work)
