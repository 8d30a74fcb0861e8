"""FreeDOS booted in QEMU from a copy of the FreeDOS boot diskette, with hard disks made here.

C:\\ALL.BAT runs at the start, and the machine ends itself through QEMU's debug-exit port.
The one FreeDOS of the tests: the C++ ones drive it through its command line,

  freedos.py run DISKETTE FOLDER BATCH SECONDS [--drive-b IMAGE | --read-only-b IMAGE |
             --empty-drive-b] [QEMU ARGUMENT ...]

which makes C: from FOLDER, with ALL.BAT running the lines of the file BATCH, boots with
SECONDS of the processor (emulator.py), and reads C: back into FOLDER; it reports the end
as dos_drive.report does.
"""
import os
import shutil
import sys
import tempfile
import unittest

import dos_drive
import emulator
import fat_disk
import qemu

# QEMU's debug-exit port: "out 0xf4, al" ends the machine.
EXIT_PROGRAM = bytes([0xB0, 0x00, 0xE6, 0xF4, 0xEB, 0xFE])
# /P runs AUTOEXEC.BAT, and with it FreeCOM asks for no date and time.
CONFIG_SYS = b"FILES=40\r\nBUFFERS=20\r\nLASTDRIVE=Z\r\nSHELL=A:\\COMMAND.COM /E:2048 /P\r\n"
AUTOEXEC_BAT = b"@echo off\r\nC:\r\ncall C:\\ALL.BAT\r\nA:\\EXIT.COM\r\n"


SKIPPED = 77
EXAMPLE = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(
    __file__)))), "examples", "board")


def test_arguments():
    """(the DOS build's folder, the boot diskette), taken off a test's command line."""
    paths = tuple(os.path.abspath(p) for p in sys.argv[1:3]) if len(sys.argv) > 2 \
        else ("dos", "FDBOOT.IMG")
    del sys.argv[1:3]
    return paths


def run_tests(diskette):
    """Runs the script's tests, or exits 77 (skipped) without the diskette."""
    if not os.path.exists(diskette):
        print("no FreeDOS boot diskette at %s: doc/building.md says where to get one and how "
              "to name it" % diskette)
        sys.exit(SKIPPED)
    unittest.main(verbosity=2)


def example_board():
    """The example board as D:\\B holds it ({"/B/NAME": bytes}), line 46 naming its log."""
    files = {}
    for name in sorted(os.listdir(EXAMPLE)):
        with open(os.path.join(EXAMPLE, name), "rb") as f:
            files["/B/" + name.upper()] = f.read()
    lines = files["/B/PCBOARD.DAT"].split(b"\r\n")
    lines[45] = b"D:\\B\\DOWNLOAD.TXT"
    files["/B/PCBOARD.DAT"] = b"\r\n".join(lines)
    # A log that fills its last cluster, so that the board's next append takes a new one.
    log = files["/B/DOWNLOAD.TXT"]
    line = b"(D),THE SYSOP,01-21-96,09:30,%s.ZIP,X,0,1\r\n"
    pad = -(len(log) + len(line % b"")) % 512
    files["/B/DOWNLOAD.TXT"] = log + line % (b"P" * pad)
    return files


# What the board appends to its log after a transfer (with ECHO, which ends it in CR LF).
APPENDED = b"(D),ANNA SMITH,12-24-26,12:00,FRESH.ZIP,N,0,1032\r\n"


def append_to_log(drive):
    """The batch line with which the board on `drive` appends APPENDED to its log."""
    return "echo %s>> %s:\\B\\DOWNLOAD.TXT" % (APPENDED.decode().rstrip("\r\n"), drive)


# Another file of the board's, written after a call (CALLERS.TXT).
CALLERS = b"ANNA SMITH CALLED AT 12:00\r\n"


def board_writes(drive):
    """The batch lines with which the board on `drive` goes on after a transfer: APPENDED
    appended to its log, and CALLERS.TXT written; each takes a cluster of its own, the first
    clusters that DOS finds free."""
    return [append_to_log(drive),
            "echo %s> %s:\\B\\CALLERS.TXT" % (CALLERS.decode().rstrip("\r\n"), drive)]


def board_after_writes(files):
    """{path: bytes} of a board's files once board_writes has run on them."""
    return {**files, "/B/DOWNLOAD.TXT": files["/B/DOWNLOAD.TXT"] + APPENDED,
            "/B/CALLERS.TXT": CALLERS}


class Machine:
    """FreeDOS from a copy of the boot diskette `diskette`, with the DOS build's programs
    from `dos_build`."""

    def __init__(self, work, diskette, dos_build):
        self.work, self.dos_build = work, dos_build
        self.diskette = os.path.join(work, "A.IMG")
        shutil.copy(diskette, self.diskette)
        os.chmod(self.diskette, 0o644)
        for name, data in (("CONFIG.SYS", CONFIG_SYS), ("AUTOEXEC.BAT", AUTOEXEC_BAT),
                           ("EXIT.COM", EXIT_PROGRAM)):
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
            fat_disk.mtools("mcopy", "-o", "-i", self.diskette, os.path.join(work, name), "::/" + name)

    def system_disk(self, batch, programs, files=None):
        """C:, holding the programs, ALL.BAT and `files`."""
        files = {**dos_drive.system_files(batch), **(files or {})}
        for program in programs:
            with open(os.path.join(self.dos_build, program), "rb") as f:
                files["/" + program] = f.read()
        image = os.path.join(self.work, "C.IMG")
        fat_disk.make_disk(image, files)
        return image

    def boot(self, system, disks, log=None, clock=None, seconds=120, arguments=(),
             drive_b=None):
        """Boots with C: and each of `disks` as D:, E: and F:; the first one's writes go to
        `log`. `drive_b` is a diskette image for B: ((image, read_only)), "empty" for a drive
        without one, or None for no drive B:. `seconds` is the machine's processor time
        (emulator.py). True when the machine ended itself; self.seconds is the time used."""
        command = ["qemu-system-i386", "-machine", "isapc", "-cpu", "486", "-m", "4",
                   "-display", "none", "-no-reboot", "-boot", "a",
                   "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04",
                   "-drive", "file=%s,format=raw,if=floppy,index=0" % self.diskette,
                   "-drive", "file=%s,format=raw,if=ide,index=0" % system]
        if drive_b == "empty":
            command += ["-drive", "if=floppy,index=1"]
        elif drive_b:
            command += ["-drive", "file=%s,format=raw,if=floppy,index=1%s"
                        % (drive_b[0], ",readonly=on" if drive_b[1] else "")]
        if clock:
            command += ["-rtc", "base=" + clock]
        command += list(arguments)
        for index, disk in enumerate(disks):
            bus, unit = divmod(index + 1, 2)
            command += qemu.disk(disk, "s%d" % index, "ide-hd,drive=%%s,bus=ide.%d,unit=%d"
                                 % (bus, unit), log if index == 0 else None, 64 << 20)
        done = emulator.run(command, seconds)
        self.seconds = done.seconds if done else None
        return done is not None and done.status == 1


def run_folder(arguments):
    """The command line's run: (True when the machine ended itself, the seconds it used)."""
    diskette, folder, batch, seconds = arguments[:4]
    drive_b, rest = None, list(arguments[4:])
    if rest and rest[0] in ("--drive-b", "--read-only-b"):
        drive_b, rest = (rest[1], rest[0] == "--read-only-b"), rest[2:]
    elif rest and rest[0] == "--empty-drive-b":
        drive_b, rest = "empty", rest[1:]
    work = tempfile.mkdtemp()
    try:
        machine = Machine(work, diskette, None)
        dos_drive.write_into_folder(folder, dos_drive.system_files(dos_drive.read_batch(batch)))
        image = os.path.join(work, "C.IMG")
        fat_disk.make_disk_from_folder(folder, image)
        ended = machine.boot(image, [], seconds=float(seconds), arguments=rest, drive_b=drive_b)
        fat_disk.read_disk_into_folder(image, folder)
        return ended, machine.seconds
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    if len(sys.argv) < 6 or sys.argv[1] != "run":
        sys.exit(__doc__)
    sys.exit(dos_drive.report(*run_folder(sys.argv[2:])))
