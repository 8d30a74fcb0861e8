"""Drive C: of every DOS machine of the tests, written in one place: the batch file the
machine runs, C:\\ALL.BAT, and the errorlevel ladder beside it, C:\\ERRLVL.BAT, which a
batch line calls to keep the errorlevel of the command before it in a file
("call C:\\ERRLVL.BAT C:\\R\\RUN.RC").

The machines' command lines (dosbox.py run, freedos.py run) take the batch as a file of
lines, as the C++ machines write it, and report the end of the run on one line.
"""
import os

# A batch file's bytes: DOS's own, whatever the line holds.
CODE = "latin-1"


def error_level_ladder():
    """ERRLVL.BAT: "if errorlevel N" means "N or more", so the ladder goes down from 255."""
    codes = range(255, 0, -1)
    lines = ["@echo off"] + ["if errorlevel %d goto e%d" % (n, n) for n in codes]
    lines += ["echo 0>%1", "goto end"]
    for n in codes:
        lines += [":e%d" % n, "echo %d>%%1" % n, "goto end"]
    return "".join(line + "\r\n" for line in lines + [":end"]).encode(CODE)


def system_files(batch, last=""):
    """C:'s files for the machine's run ({"/NAME": bytes}): ALL.BAT runs `batch` (lines)
    and then `last` (a machine's way to end, with its CR LF), and ERRLVL.BAT."""
    text = "@echo off\r\n" + "".join(line + "\r\n" for line in batch) + last
    return {"/ALL.BAT": text.encode(CODE), "/ERRLVL.BAT": error_level_ladder()}


def write_into_folder(folder, files):
    """Writes `files` ({"/NAME": bytes}) into the host folder of a drive."""
    for path, data in files.items():
        with open(os.path.join(folder, path.lstrip("/")), "wb") as f:
            f.write(data)


def read_batch(path):
    """The batch lines of a machine's command line: one a line of the file."""
    with open(path, "rb") as f:
        return f.read().decode(CODE).split("\n")[:-1]


def report(ended, seconds):
    """The command line's end: "ended S" when the machine ended itself, S the processor
    seconds it used, or "cut"; the exit status, 0 when it ended itself."""
    print("ended %.2f" % seconds if ended else "cut", flush=True)
    return 0 if ended else 1
