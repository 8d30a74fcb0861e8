"""The board's own file as the tests write it: PCBOARD.DAT, whose line 46 names the log, and
the transfer log's lines, and the list our build makes of a board's files on the host.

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


def log_line(kind, user, file, date="12-22-26", time="18:30", rate="900"):
    """One transfer log line as boards write it, with its CR LF, as bytes: `kind` "U" or "D",
    then the caller, the date, the time, the file, protocol Z, no errors and `rate`. Texts
    may be str (UTF-8) or bytes. The one maker of log lines for the Python tests; the C++
    tests' is LogLine (tests/e2e/board.h)."""
    fields = [b"(" + _bytes(kind) + b")", user, date, time, file, "Z", "0", rate]
    return b",".join(_bytes(field) for field in fields) + b"\r\n"


def _bytes(text):
    return text if isinstance(text, bytes) else text.encode()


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
