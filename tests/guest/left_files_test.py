#!/usr/bin/env python3
"""Files that a power cut left untrusted, and the next run on them, under FreeDOS in QEMU (whose
int 25h reads the disk) and in DOSBox on its own FAT (an imgmount'ed hard-disk image, read
through the BIOS disk).

A cut can leave a directory entry that names clusters the FAT marks free (MS-DOS writes a
delete's FAT before its folder), or two entries that name the same clusters (DOSBox's rename
writes the new entry before it removes the old one). Deleting such a file frees clusters that
another file owns or will own. The fixtures are those states, made by hand on a FAT16 disk;
the board then appends to its log, as it does after each transfer, and the run follows. It
must leave the board's files as they were, the log exactly as appended, the list whole, and no
damage the checker did not find before; it ends with report 154, or with the new list.

Also here: a temporary file of ours from earlier the same day goes once it is an hour old,
by the clock and not by the date, and a younger one stays. The test build's planted faults
(KVZ_FAULT_PLANT: no-look deletes every left file without a look, date-only ages by the date)
must be caught.

Usage: left_files_test.py DOS-BUILD-FOLDER FDBOOT.IMG
Exits 77 (skipped) when the diskette is missing.
"""
import os
import shutil
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "machines"))
import dosbox  # noqa: E402
import file_systems  # noqa: E402
import freedos  # noqa: E402
import fat_disk  # noqa: E402
from fat_disk import PARTITION, make_disk, mtools  # noqa: E402

DOS_BUILD, DISKETTE = freedos.test_arguments()

OLD_LIST = b"the list of the previous run\r\n"
KEPT_LIST = b"the list before that one, kept as XFERS.OLD\r\n"
CLOCK = "2026-12-24T12:00:00"
REPORT_154 = b"Runtime error 154 at 0004:0018.\r\n"


class Fat16:
    """Reads and patches the FAT16 partition of a disk image made by make_disk."""

    def __init__(self, image):
        with open(image, "rb") as f:
            self.disk = bytearray(f.read())
        boot = self.disk[PARTITION:PARTITION + 512]
        self.sector, self.per_cluster, reserved, fats, root_entries = struct.unpack_from(
            "<HBHBH", boot, 11)
        fat_size = struct.unpack_from("<H", boot, 22)[0]
        self.fat = PARTITION + reserved * self.sector
        self.fat_bytes = fat_size * self.sector
        self.root = self.fat + fats * self.fat_bytes
        self.data = self.root + root_entries * 32

    def save(self, image):
        with open(image, "wb") as f:
            f.write(self.disk)

    def cluster_at(self, cluster):
        return self.data + (cluster - 2) * self.per_cluster * self.sector

    def entries(self, folder_cluster):
        """{11-byte name: offset of its entry} of a folder (0 for the root; one cluster)."""
        start = self.root if folder_cluster == 0 else self.cluster_at(folder_cluster)
        found = {}
        for at in range(start, start + self.per_cluster * self.sector, 32):
            if self.disk[at] == 0:
                break
            if self.disk[at] != 0xE5 and self.disk[at + 11] != 0x0F:
                found[bytes(self.disk[at:at + 11])] = at
        return found

    def entry(self, path):
        folder = 0
        for part in path.strip("/").split("/"):
            stem, _, extension = part.partition(".")
            at = self.entries(folder)[stem.ljust(8).encode() + extension.ljust(3).encode()]
            folder = struct.unpack_from("<H", self.disk, at + 26)[0]
        return at

    def first_cluster(self, path):
        return struct.unpack_from("<H", self.disk, self.entry(path) + 26)[0]

    def free_in_first_fat(self, cluster):
        """What MS-DOS's delete leaves after its first FAT write: the chain freed there only."""
        while True:
            at = self.fat + 2 * cluster
            following = struct.unpack_from("<H", self.disk, at)[0]
            struct.pack_into("<H", self.disk, at, 0)
            if following >= 0xFFF8:
                return
            cluster = following

    def copy_entry(self, path, name):
        """A second entry beside `path` naming its clusters, as DOSBox's cut rename leaves one,
        with DOSBox's time stamp of nothing."""
        source = self.entry(path)
        folder = self.first_cluster(os.path.dirname(path))
        start = self.cluster_at(folder)
        for at in range(start, start + self.per_cluster * self.sector, 32):
            if self.disk[at] in (0, 0xE5):
                self.disk[at:at + 32] = self.disk[source:source + 32]
                stem, _, extension = name.partition(".")
                self.disk[at:at + 11] = stem.ljust(8).encode() + extension.ljust(3).encode()
                # No time at all: DOSBox writes none, and its finds give the creation time.
                self.disk[at + 13:at + 20] = bytes(7)
                struct.pack_into("<HH", self.disk, at + 22, 0, 0)
                return
        raise AssertionError("no free entry")

    def stamp(self, path, hour, minute):
        """The entry's time of day, on the test clock's date."""
        at = self.entry(path)
        struct.pack_into("<HH", self.disk, at + 22, hour << 11 | minute << 5,
                         (2026 - 1980) << 9 | 12 << 5 | 24)


def read_back(image, work, paths):
    """({path: its bytes} of the FAT16 partition of a disk, the names the checker finds
    damaged)."""
    with open(image, "rb") as f:
        state = fat_disk.cut_partition(f.read(), os.path.join(work, "part.img"))
    fat = file_systems.Fat(16)
    return {path: fat.read(state, path) for path in paths}, fat.prepare(state).damaged


def state_free_cluster(fat):
    """XFERS.PCB whole; XFERS.OLD names a cluster the first FAT marks free."""
    fat.free_in_first_fat(fat.first_cluster("/B/XFERS.OLD"))


def state_shared(fat):
    """XFERS.PCB and KVZ0A1B2.TMP name the same clusters, beside XFERS.OLD."""
    fat.copy_entry("/B/XFERS.PCB", "KVZ0A1B2.TMP")


STATES = [("free cluster", state_free_cluster), ("shared clusters", state_shared)]


class LeftFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="kvz-left-")
        cls.machine = freedos.Machine(cls.work, DISKETTE, DOS_BUILD)
        cls.new_list = cls.list_of_board()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def list_of_board(cls):
        """The list a clean run makes of the example board with the appended log line."""
        files = freedos.example_board()
        files["/B/DOWNLOAD.TXT"] += freedos.APPENDED
        disk = os.path.join(cls.work, "clean.img")
        make_disk(disk, files)
        system = cls.machine.system_disk(["set PCBDAT=D:\\B\\PCBOARD.DAT",
                                          "C:\\KVZ-XFER.EXE D:\\B\\ > C:\\RUN.OUT"],
                                         ["KVZ-XFER.EXE"])
        assert cls.machine.boot(system, [disk], clock=CLOCK)
        return read_back(disk, cls.work, ["/B/XFERS.PCB"])[0]["/B/XFERS.PCB"]

    def fixture(self, state):
        files = freedos.example_board()
        disk = os.path.join(self.work, "D.IMG")
        make_disk(disk, {**files, "/B/XFERS.PCB": OLD_LIST})
        # The kept copy last, above every other file's clusters: the clusters a cut frees
        # are the first that a new cluster of the log or of the list takes.
        kept = os.path.join(self.work, "XFERS.OLD")
        with open(kept, "wb") as f:
            f.write(KEPT_LIST)
        mtools("mcopy", "-i", "%s@@%d" % (disk, PARTITION), kept, "::/B/XFERS.OLD")
        fat = Fat16(disk)
        state(fat)
        fat.save(disk)
        return disk, files

    def boot(self, host, disk, batch, programs):
        """Runs `batch` with the board on D:; returns what C:\\NAME holds."""
        if host == "FreeDOS":
            system = self.machine.system_disk(batch, programs)
            self.assertTrue(self.machine.boot(system, [disk], clock=CLOCK))
            return lambda name: mtools("mtype", "-i", "%s@@%d" % (system, PARTITION), "::/" + name)
        folder = dosbox.run(self.work, disk, batch, DOS_BUILD, programs)

        def read(name):
            with open(os.path.join(folder, name), "rb") as f:
                return f.read()
        return read

    def append_to_log(self, host, disk):
        """The board appends a line to its log, as after a transfer."""
        self.boot(host, disk, [freedos.append_to_log("D")], [])

    def run_on(self, host, disk, program="KVZ-XFER.EXE", plant=None):
        """The program runs on the board: (exit code, output)."""
        batch = ["set KVZ_FAULT_PLANT=" + plant] if plant else []
        batch += ["set PCBDAT=D:\\B\\PCBOARD.DAT", "C:\\%s D:\\B\\ > C:\\RUN.OUT" % program,
                  "call C:\\ERRLVL.BAT C:\\RUN.RC"]
        read = self.boot(host, disk, batch, [program])
        return int(read("RUN.RC")), read("RUN.OUT")

    def harm(self, host, state, program="KVZ-XFER.EXE", plant=None):
        """What the run on the fixture damaged: a list of findings, empty when none."""
        disk, files = self.fixture(state)
        self.append_to_log(host, disk)
        _, damaged_before = read_back(disk, self.work, [])
        code, out = self.run_on(host, disk, program, plant)
        findings = []
        expected = {**files, "/B/DOWNLOAD.TXT": files["/B/DOWNLOAD.TXT"] + freedos.APPENDED}
        found, damaged = read_back(disk, self.work, ["/B/XFERS.PCB", *expected])
        listed = found["/B/XFERS.PCB"]
        for path, data in expected.items():
            if found[path] != data:
                findings.append(path + " changed")
        if (code, out) == (154, REPORT_154):
            if listed != OLD_LIST:
                findings.append("the list changed though the run stopped")
        elif code != 0 or listed != self.new_list:
            findings.append("exit code %d, %r, list %r" % (code, out, (listed or b"")[:40]))
        if damaged - damaged_before:
            findings.append("the checker finds new damage in " + ", ".join(sorted(damaged)))
        return findings, code

    def test_a_run_on_an_untrusted_left_file_harms_nothing(self):
        for host in ("FreeDOS", "DOSBox"):
            for name, state in STATES:
                with self.subTest(host=host, state=name):
                    findings, code = self.harm(host, state)
                    print("\n%s, %s: exit code %d" % (host, name, code))
                    self.assertEqual([], findings)

    def test_left_files_deleted_without_a_look_are_caught(self):
        for host in ("FreeDOS", "DOSBox"):
            for name, state in STATES:
                with self.subTest(host=host, state=name):
                    findings, _ = self.harm(host, state, "KVZFAULT.EXE", "no-look")
                    print("\nno-look, %s, %s: %s" % (host, name, findings))
                    self.assertNotEqual([], findings)

    def left_temporary_files_after_a_run(self, plant=None):
        """A temporary file of ours from 10:00 and one from 11:45, with the clock at 12:00:
        the names left after a run."""
        disk = os.path.join(self.work, "T.IMG")
        make_disk(disk, {**freedos.example_board(), "/B/KVZ00001.TMP": b"left at ten\r\n",
                         "/B/KVZ00002.TMP": b"a live run's, a quarter of an hour old\r\n"})
        fat = Fat16(disk)
        fat.stamp("/B/KVZ00001.TMP", 10, 0)
        fat.stamp("/B/KVZ00002.TMP", 11, 45)
        fat.save(disk)
        program = "KVZFAULT.EXE" if plant else "KVZ-XFER.EXE"
        code, _ = self.run_on("FreeDOS", disk, program, plant)
        self.assertEqual(code, 0)
        with open(disk, "rb") as f:
            state = fat_disk.cut_partition(f.read(), os.path.join(self.work, "part.img"))
        return [n for n in file_systems.Fat(16).names(state, "/B") if n.endswith(".TMP")]

    def test_a_temporary_file_an_hour_old_goes_by_the_clock(self):
        self.assertEqual(["KVZ00002.TMP"], self.left_temporary_files_after_a_run())
        # KVZ_FAULT_PLANT is a list of words: the second plants the fault.
        self.assertNotEqual(["KVZ00002.TMP"],
                            self.left_temporary_files_after_a_run("int24-retry,date-only"))


if __name__ == "__main__":
    freedos.run_tests(DISKETTE)
