#!/usr/bin/env python3
"""Files that a power cut left untrusted, and the next run on them, under FreeDOS in QEMU (whose
int 25h reads the disk) and in DOSBox on its own FAT (an imgmount'ed hard-disk image, read
through the BIOS disk).

A cut can leave a directory entry that names clusters the FAT marks free (MS-DOS writes a
delete's FAT before its folder), or two entries that name the same clusters (DOSBox's rename
writes the new entry before it removes the old one). Deleting such a file frees clusters that
another file owns or will own. The fixtures are those states, made by hand on a FAT16 disk;
the board then appends to its log and writes another file, as it does after a transfer, and
the run follows. It must end with the new list and nothing else of ours, the board's files
exactly as the board wrote them, and fsck.fat naming no board file.

Where the program cannot read the drive (in DOSBox, two images it cannot tell apart), it
stops with report 154 and changes nothing; the screen points to README.TXT, and what that
says, followed as written, gives the new list.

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
SCREEN_154 = ("D:\\B\\xfers.pcb: a file a power cut left could not be checked: see "
              "\"After a power cut\" in README.TXT")
SETUP_DOS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(
    __file__)))), "doc", "setup-dos.md")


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

    def entry_like(self, path, like):
        """The entry of `path` made to name the clusters of `like`, its own chain freed: what
        DOSBox's rename of `like` to `path` leaves where a cut comes before it removes the
        old entry."""
        self.free_in_first_fat(self.first_cluster(path))
        self.free_in_second_fat(self.first_cluster(path))
        at, source = self.entry(path), self.entry(like)
        self.disk[at + 11:at + 32] = self.disk[source + 11:source + 32]

    def free_in_second_fat(self, cluster):
        self.fat, saved = self.fat + self.fat_bytes, self.fat
        try:
            self.free_in_first_fat(cluster)
        finally:
            self.fat = saved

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


def state_kept_names_the_list(fat):
    """XFERS.OLD and XFERS.PCB name the same clusters."""
    fat.entry_like("/B/XFERS.OLD", "/B/XFERS.PCB")


# (what the state is, how it is made, whether the board writes before the run)
STATES = [("free cluster", state_free_cluster, True),
          ("free cluster, nothing written since", state_free_cluster, False),
          ("shared clusters", state_shared, True),
          ("the kept copy names the list's clusters", state_kept_names_the_list, True)]
OURS = ("XFERS.OLD", ".TMP")


class LeftFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="kvz-left-")
        cls.machine = freedos.Machine(cls.work, DISKETTE, DOS_BUILD)
        cls.lists = {writes: cls.list_of_board(writes) for writes in (True, False)}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def new_list(self, writes):
        return self.lists[writes]

    @classmethod
    def list_of_board(cls, writes):
        """The list a clean run makes of the example board, with the board's writes or not."""
        files = freedos.example_board()
        if writes:
            files = freedos.board_after_writes(files)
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

    def board_writes(self, host, disk):
        """The board appends a line to its log and writes another file, as after a call."""
        self.boot(host, disk, freedos.board_writes("D"), [])

    def run_on(self, host, disk, program="KVZ-XFER.EXE", plant=None, failing=None):
        """The program runs on the board: (exit code, output). `failing` names a call that
        the test build fails each time."""
        batch = ["set KVZ_FAULT_PLANT=" + plant] if plant else []
        batch += ["set KVZ_FAULT_CALL=" + failing] if failing else []
        batch += ["set PCBDAT=D:\\B\\PCBOARD.DAT", "C:\\%s D:\\B\\ > C:\\RUN.OUT" % program,
                  "call C:\\ERRLVL.BAT C:\\RUN.RC"]
        read = self.boot(host, disk, batch, [program])
        return int(read("RUN.RC")), read("RUN.OUT")

    def harm(self, host, state, writes=True, program="KVZ-XFER.EXE", plant=None, failing=None):
        """What is wrong after the run on the fixture: a list of findings, empty when none."""
        disk, files = self.fixture(state)
        if writes:
            self.board_writes(host, disk)
            files = freedos.board_after_writes(files)
        code, out = self.run_on(host, disk, program, plant, failing)
        findings = []
        found, damaged = read_back(disk, self.work, ["/B/XFERS.PCB", *files])
        for path, data in files.items():
            if found[path] != data:
                findings.append(path + " is not as the board wrote it")
        if code != 0 or found["/B/XFERS.PCB"] != self.new_list(writes):
            findings.append("exit code %d, %r, list %r" % (code, out,
                                                           (found["/B/XFERS.PCB"] or b"")[:40]))
        ours = [n for n in self.names(disk) if n.endswith(OURS)]
        if ours:
            findings.append("left of ours: " + ", ".join(ours))
        if damaged & ({p[3:] for p in files} | {"?"}):
            findings.append("the checker names " + ", ".join(sorted(damaged)))
        return findings, code

    def names(self, disk):
        with open(disk, "rb") as f:
            state = fat_disk.cut_partition(f.read(), os.path.join(self.work, "part.img"))
        return file_systems.Fat(16).names(state, "/B")

    def test_a_run_on_an_untrusted_left_file_makes_the_list_and_harms_nothing(self):
        for host in ("FreeDOS", "DOSBox"):
            for name, state, writes in STATES:
                with self.subTest(host=host, state=name):
                    findings, code = self.harm(host, state, writes)
                    print("\n%s, %s: exit code %d" % (host, name, code))
                    self.assertEqual([], findings)

    def test_left_files_deleted_without_a_look_are_caught(self):
        for host in ("FreeDOS", "DOSBox"):
            for name, state, writes in STATES:
                if not writes:
                    continue  # nothing there for DOS's delete to harm
                with self.subTest(host=host, state=name):
                    findings, _ = self.harm(host, state, writes, "KVZFAULT.EXE", "no-look")
                    print("\nno-look, %s, %s: %s" % (host, name, findings))
                    self.assertNotEqual([], findings)

    def test_where_no_sector_can_be_written_a_left_file_whose_chain_is_free_still_goes(self):
        """Every write of a sector of ours refused, as a host may: an XFERS.OLD whose chain
        is all free, and which nothing else names, is DOS's to delete, and the run makes the
        list; one that shares clusters with the list stops with report 154. So does any left
        file where DOS does not give its full name (60h), which the look starts from."""
        for host in ("FreeDOS", "DOSBox"):
            with self.subTest(host=host):
                findings, _ = self.harm(host, state_free_cluster, False, "KVZFAULT.EXE",
                                        failing="disk-write")
                self.assertEqual([], findings)
                _, code = self.harm(host, state_kept_names_the_list, True, "KVZFAULT.EXE",
                                    failing="disk-write")
                self.assertEqual(154, code)
                _, code = self.harm(host, state_free_cluster, False, "KVZFAULT.EXE",
                                    failing="canonical-name")
                self.assertEqual(154, code)

    def test_where_the_drive_cannot_be_read_the_run_stops_and_readme_says_what_mends_it(self):
        """In DOSBox with a second image made like the board's, the BIOS disk that holds D:
        cannot be told: report 154, the screen line, nothing changed. Then what README.TXT
        says for DOSBox: one run in a DOSBox that mounts the board's image alone."""
        disk, files = self.fixture(state_kept_names_the_list)
        self.board_writes("DOSBox", disk)
        twin = os.path.join(self.work, "TWIN.IMG")
        shutil.copy(disk, twin)
        with open(disk, "rb") as f:
            before = f.read()
        batch = ["set PCBDAT=D:\\B\\PCBOARD.DAT", "C:\\KVZ-XFER.EXE D:\\B\\ > C:\\RUN.OUT",
                 "call C:\\ERRLVL.BAT C:\\RUN.RC", "C:\\SCRDUMP.EXE C:\\RUN.SCR"]
        folder = dosbox.run(self.work, disk, batch, DOS_BUILD, ["KVZ-XFER.EXE", "SCRDUMP.EXE"],
                            bios_disk=twin)
        with open(os.path.join(folder, "RUN.SCR"), "rb") as f:
            screen = f.read()
        rows = [screen[160 * row:160 * (row + 1):2].decode("cp437") for row in range(25)]
        with open(os.path.join(folder, "RUN.OUT"), "rb") as f:
            self.assertEqual(REPORT_154, f.read())
        self.assertIn(SCREEN_154, "".join(rows))
        with open(disk, "rb") as f:
            self.assertEqual(before, f.read())
        with open(SETUP_DOS) as f:
            self.assertIn("a DOSBox that mounts the board's image alone", " ".join(f.read().split()))
        code, out = self.run_on("DOSBox", disk)
        found, damaged = read_back(disk, self.work, ["/B/XFERS.PCB"])
        self.assertEqual((0, b"", self.new_list(True)), (code, out, found["/B/XFERS.PCB"]))
        self.assertEqual([], [n for n in self.names(disk) if n.endswith(OURS)])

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

    def test_the_mend_for_a_cross_link_that_readme_gives_runs_as_written(self):
        """The log and a left XFERS.OLD that share clusters, mended under FreeDOS by the
        lines README.TXT gives (CHKDSK aside: the boot diskette has none; it only reclaims
        lost clusters): the log as the board wrote it, and the checker names no file."""
        disk, files = self.fixture(state_free_cluster)
        self.board_writes("FreeDOS", disk)
        files = freedos.board_after_writes(files)
        self.assertIn("DOWNLOAD.TXT", read_back(disk, self.work, [])[1])
        with open(SETUP_DOS) as f:
            section = f.read().split("## After a power cut")[1].split("\n## ")[0]
        lines = section.split("```\n")[1].splitlines()
        self.assertEqual("CHKDSK D: /F", lines[-1])
        self.boot("FreeDOS", disk, lines[:-1], [])
        found, damaged = read_back(disk, self.work, list(files))
        self.assertEqual(files, {path: found[path] for path in files})
        self.assertEqual(set(), damaged)

    def test_a_temporary_file_an_hour_old_goes_by_the_clock(self):
        self.assertEqual(["KVZ00002.TMP"], self.left_temporary_files_after_a_run())
        # KVZ_FAULT_PLANT is a list of words: the second plants the fault.
        self.assertNotEqual(["KVZ00002.TMP"],
                            self.left_temporary_files_after_a_run("int24-retry,date-only"))


if __name__ == "__main__":
    freedos.run_tests(DISKETTE)
