"""FreeDOS booted in QEMU from a copy of the FreeDOS boot diskette, with hard disks made here.

C:\\ALL.BAT runs at the start, and the machine ends itself through QEMU's debug-exit port.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

SECTORS = 40 * 16 * 63  # 20 MiB: 40 cylinders, 16 heads, 63 sectors
PARTITION = 63 * 512
# QEMU's debug-exit port: "out 0xf4, al" ends the machine.
EXIT_PROGRAM = bytes([0xB0, 0x00, 0xE6, 0xF4, 0xEB, 0xFE])
ERROR_LEVEL = "@echo off\r\n" + "".join(
    "if errorlevel %d goto e%d\r\n" % (n, n) for n in range(255, 0, -1)) + \
    "echo 0>%1\r\ngoto end\r\n" + "".join(
    ":e%d\r\necho %d>%%1\r\ngoto end\r\n" % (n, n) for n in range(255, 0, -1)) + ":end\r\n"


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


def cut_partition(disk_bytes, image):
    """Writes the FAT16 partition of a disk made by make_disk to `image`, for the checker."""
    with open(image, "wb") as f:
        f.write(disk_bytes[PARTITION:])
    return image


def mtools(*arguments):
    return subprocess.run(list(arguments), check=True, stdout=subprocess.PIPE,
                          env=dict(os.environ, MTOOLS_SKIP_CHECK="1")).stdout


def make_disk(image, files):
    """A hard disk with one FAT16 partition holding `files` ({"/B/NAME": bytes})."""
    mbr = bytearray(512)

    def chs(lba):
        cylinder, head, sector = lba // (16 * 63), lba // 63 % 16, lba % 63 + 1
        return bytes([head, (cylinder >> 2 & 0xC0) | sector, cylinder & 0xFF])
    mbr[446:462] = b"\x80" + chs(63) + b"\x06" + chs(SECTORS - 1) + struct.pack(
        "<II", 63, SECTORS - 63)
    mbr[510:512] = b"\x55\xaa"
    with open(image, "wb") as f:
        f.write(mbr)
        f.truncate(SECTORS * 512)
    disk = "%s@@%d" % (image, PARTITION)
    mtools("mformat", "-i", disk, "-t", "40", "-h", "16", "-s", "63", "-H", "63", "::")
    stage = tempfile.mkdtemp()
    try:
        for path, data in files.items():
            host = os.path.join(stage, path.lstrip("/"))
            os.makedirs(os.path.dirname(host), exist_ok=True)
            with open(host, "wb") as f:
                f.write(data)
        names = [os.path.join(stage, n) for n in os.listdir(stage)]
        mtools("mcopy", "-s", "-i", disk, *names, "::/")
    finally:
        shutil.rmtree(stage)


class Machine:
    """FreeDOS from a copy of the boot diskette `diskette`, with the DOS build's programs
    from `dos_build`."""

    def __init__(self, work, diskette, dos_build):
        self.work, self.dos_build = work, dos_build
        self.diskette = os.path.join(work, "A.IMG")
        shutil.copy(diskette, self.diskette)
        os.chmod(self.diskette, 0o644)
        for name, data in (
                ("CONFIG.SYS", b"FILES=40\r\nBUFFERS=20\r\nSHELL=A:\\COMMAND.COM /E:2048 /P\r\n"),
                ("AUTOEXEC.BAT", b"@echo off\r\nC:\r\ncall C:\\ALL.BAT\r\nA:\\EXIT.COM\r\n"),
                ("EXIT.COM", EXIT_PROGRAM)):
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
            mtools("mcopy", "-o", "-i", self.diskette, os.path.join(work, name), "::/" + name)

    def system_disk(self, batch, programs, files=None):
        """C:, holding the programs, ALL.BAT and `files`."""
        files = {"/ALL.BAT": ("@echo off\r\n" + "\r\n".join(batch) + "\r\n").encode(),
                 "/ERRLVL.BAT": ERROR_LEVEL.encode(), **(files or {})}
        for program in programs:
            with open(os.path.join(self.dos_build, program), "rb") as f:
                files["/" + program] = f.read()
        image = os.path.join(self.work, "C.IMG")
        make_disk(image, files)
        return image

    def boot(self, system, disks, log=None, clock=None, timeout=120, arguments=()):
        """Boots with C: and each of `disks` as D:, E: and F:; the first one's writes go to
        `log`. True when the machine ended itself."""
        command = ["qemu-system-i386", "-machine", "isapc", "-cpu", "486", "-m", "4",
                   "-display", "none", "-no-reboot", "-boot", "a",
                   "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04",
                   "-drive", "file=%s,format=raw,if=floppy,index=0" % self.diskette,
                   "-drive", "file=%s,format=raw,if=ide,index=0" % system]
        if clock:
            command += ["-rtc", "base=" + clock]
        command += list(arguments)
        for index, disk in enumerate(disks):
            bus, unit = divmod(index + 1, 2)
            if log and index == 0:
                with open(log, "wb") as f:
                    f.truncate(64 << 20)
                command += ["-blockdev", "driver=file,filename=%s,node-name=d" % disk,
                            "-blockdev", "driver=file,filename=%s,node-name=l" % log,
                            "-blockdev", "driver=blklogwrites,node-name=w,file=d,log=l,"
                            "log-sector-size=512",
                            "-device", "ide-hd,drive=w,bus=ide.%d,unit=%d" % (bus, unit)]
            else:
                command += ["-drive", "file=%s,format=raw,if=none,id=s%d" % (disk, index),
                            "-device", "ide-hd,drive=s%d,bus=ide.%d,unit=%d" % (index, bus, unit)]
        try:
            done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            return False
        return done.returncode == 1


