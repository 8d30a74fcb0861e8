#!/usr/bin/env python3
"""Every power cut of a DOS run, on a real DOS kernel: FreeDOS booted in QEMU.

Each scenario is one boot: C: holds the programs and the batch file, D: the board, and
QEMU's blklogwrites driver logs every sector that FreeDOS writes to D:, in order. Laying each
prefix of the log over D: as it was before the run gives the disk as a power cut after that
write leaves it (a disk that keeps the guest's writes in order, as one without a volatile
write cache does). In every state XFERS.PCB must never be torn, XFERS.PCB or XFERS.OLD must
hold a complete list, and fsck.fat must find nothing wrong with either. On every state the
board then appends a line to its log, as after its next transfer (the append may take a
cluster that a left file's entry names), and a later boot, its clock a day on, runs the
program: the log exactly as appended, no damage the checker did not find before, and
either exit code 0, the new list and nothing else of ours, or report 154 where the checker
too finds the left file damaged.

The test build's planted faults (KVZ_FAULT_PLANT: the list deleted before the new one takes
its name, the list written in place, left files deleted without a look) must be caught.

Usage: freedos_power_cut_test.py DOS-BUILD-FOLDER FDBOOT.IMG
Exits 77 (skipped) when the diskette is missing.
"""
import datetime
import hashlib
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import file_systems  # noqa: E402
import freedos  # noqa: E402
from freedos import PARTITION, make_disk, mtools  # noqa: E402
import linux_guest  # noqa: E402

DOS_BUILD, DISKETTE = freedos.test_arguments()

BOARD = "/B"
OLD_LIST = b"the list of the previous run\r\n"
LEFT_LIST = b"a list that a stopped run left as XFERS.OLD\r\n"


def read_back(image_bytes, work):
    """(XFERS.PCB, XFERS.OLD, names in the board's folder, the checker) of a disk."""
    state = freedos.cut_partition(image_bytes, os.path.join(work, "state.img"))
    fat = file_systems.Fat(16)
    return (fat.read(state, BOARD + "/XFERS.PCB"), fat.read(state, BOARD + "/XFERS.OLD"),
            fat.names(state, BOARD), fat.prepare(state))


def board_files(scenario):
    files = freedos.example_board()
    if scenario in ("replace", "left beside"):
        files[BOARD + "/XFERS.PCB"] = OLD_LIST
    if scenario in ("left beside", "left alone"):
        files[BOARD + "/XFERS.OLD"] = LEFT_LIST
    return files


LOG = freedos.example_board()[BOARD + "/DOWNLOAD.TXT"]
BOARD_NAMES = sorted(["DOWNLOAD.TXT", "KVZ-XFER.CFG", "KVZ-XFER.PCB", "PCBOARD.DAT",
                      "XFERS.PCB"])
SCENARIOS = ["replace", "first", "left beside", "left alone"]
RUN = ["set PCBDAT=D:\\B\\PCBOARD.DAT", "C:\\%s D:\\B\\ > C:\\RUN.OUT",
       "call C:\\ERRLVL.BAT C:\\RUN.RC"]


class PowerCuts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="kvz-freedos-")
        cls.machine = freedos.Machine(cls.work, DISKETTE, DOS_BUILD)
        cls.new = cls.new_list(board_files("first"))
        cls.appended_new = cls.new_list({**board_files("first"),
                                         BOARD + "/DOWNLOAD.TXT": LOG + freedos.APPENDED})
        cls.runs = {}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def new_list(cls, files):
        """The list that a clean run makes of a board."""
        disk = os.path.join(cls.work, "D.IMG")
        make_disk(disk, files)
        system = cls.machine.system_disk([line % "KVZ-XFER.EXE" if "%s" in line else line
                                          for line in RUN], ["KVZ-XFER.EXE"])
        assert cls.machine.boot(system, [disk])
        return mtools("mtype", "-i", "%s@@%d" % (disk, PARTITION), "::" + BOARD + "/XFERS.PCB")

    def logged_run(self, scenario, plant=None):
        """(the disk before the run, the run's writes)."""
        key = (scenario, plant)
        if key not in self.runs:
            disk = os.path.join(self.work, "D.IMG")
            log = os.path.join(self.work, "D.LOG")
            make_disk(disk, board_files(scenario))
            with open(disk, "rb") as f:
                before = f.read()
            program = "KVZFAULT.EXE" if plant else "KVZ-XFER.EXE"
            batch = (["set KVZ_FAULT_PLANT=" + plant] if plant else []) + [
                line % program if "%s" in line else line for line in RUN]
            system = self.machine.system_disk(batch, [program])
            self.assertTrue(self.machine.boot(system, [disk], log=log))
            self.runs[key] = (before, [w for w in linux_guest.read_log(log) if not w.flush])
        return self.runs[key]

    def whole(self, data, scenario):
        lists = [self.new, OLD_LIST] if scenario in ("replace", "left beside") else [self.new]
        if scenario.startswith("left"):
            lists.append(LEFT_LIST)
        return data in lists

    def states(self, scenario, plant=None):
        """{digest: (state bytes, XFERS.PCB, XFERS.OLD, names, checker, why it is bad)} of
        every prefix of the run's writes."""
        before, writes = self.logged_run(scenario, plant)
        found, disk = {}, bytearray(before)
        for k in range(len(writes) + 1):
            if k:
                at = writes[k - 1].sector * 512
                disk[at:at + len(writes[k - 1].data)] = writes[k - 1].data
            digest = hashlib.sha256(disk).digest()
            if digest in found:
                continue
            listed, kept, names, check = read_back(bytes(disk), self.work)
            why = None
            if listed is not None and not self.whole(listed, scenario):
                why = "XFERS.PCB torn"
            elif not (self.whole(listed, scenario) or self.whole(kept, scenario)) and not (
                    scenario == "first" and listed is None and kept is None):
                why = "no complete list"
            elif check.damaged & {"XFERS.PCB", "XFERS.OLD", "?"}:
                why = "the checker finds damage in " + ", ".join(sorted(check.damaged))
            found[digest] = (bytes(disk), listed, kept, names, check, why)
        return found, len(writes)

    def test_every_cut_leaves_a_complete_list_and_a_later_run_tidies_up(self):
        report, repairs = [], []
        for scenario in SCENARIOS:
            found, writes = self.states(scenario)
            bad = [s[5] for s in found.values() if s[5]]
            lost = max(s[4].lost_clusters for s in found.values())
            left = sum(1 for s in found.values() if any(n.upper().startswith("KVZ") and
                                                        n.upper().endswith(".TMP") for n in s[3]))
            report.append("%-12s writes %3d states %3d bad %d lost clusters at most %d, "
                          "a temporary file in %d" % (scenario, writes, len(found), len(bad),
                                                      lost, left))
            with self.subTest(scenario):
                self.assertEqual([], bad)
            repairs += [(scenario, s[0], s[4].damaged) for s in found.values()]
        failed, stopped = self.later_runs(repairs)
        report.append("%d states had a later run after the board's append: %d failed, %d "
                      "stopped with report 154" % (len(repairs), len(failed), stopped))
        print("\n" + "\n".join(report))
        self.assertEqual([], failed)

    def later_runs(self, repairs, plant=None):
        """From each (scenario, state, what the checker found in it): the board appends to its
        log, as after the next transfer, and a later run follows, its clock a day on; three
        states a boot. Returns (what went wrong, how many runs stopped with report 154)."""
        tomorrow = (datetime.datetime.utcnow() + datetime.timedelta(days=1)).strftime(
            "%Y-%m-%dT%H:%M:%S")
        failed, stopped = [], 0
        for start in range(0, len(repairs), 3):
            group = repairs[start:start + 3]
            disks = []
            for index, (_, state, _) in enumerate(group):
                disks.append(os.path.join(self.work, "R%d.IMG" % index))
                with open(disks[index], "wb") as f:
                    f.write(state)
            drives = "DEF"[:len(group)]
            system = self.machine.system_disk([freedos.append_to_log(d) for d in drives], [])
            self.assertTrue(self.machine.boot(system, disks, clock=tomorrow))
            appended = []
            for disk in disks:
                with open(disk, "rb") as f:
                    appended.append(read_back(f.read(), self.work)[3].damaged)
            batch = ["set KVZ_FAULT_PLANT=" + plant] if plant else []
            program = "KVZFAULT.EXE" if plant else "KVZ-XFER.EXE"
            for index, drive in enumerate(drives):
                batch += ["set PCBDAT=%s:\\B\\PCBOARD.DAT" % drive,
                          "C:\\%s %s:\\B\\ > C:\\R%d.OUT" % (program, drive, index),
                          "call C:\\ERRLVL.BAT C:\\R%d.RC" % index]
            # Line 46 names the log on D:, which every state holds the same.
            system = self.machine.system_disk(batch, [program])
            self.assertTrue(self.machine.boot(system, disks, clock=tomorrow))
            for index, (scenario, _, damaged) in enumerate(group):
                rc = mtools("mtype", "-i", "%s@@%d" % (system, PARTITION), "::/R%d.RC" % index)
                with open(disks[index], "rb") as f:
                    disk_bytes = f.read()
                listed, kept, names, check = read_back(disk_bytes, self.work)
                log = file_systems.Fat(16).read(os.path.join(self.work, "state.img"),
                                                BOARD + "/DOWNLOAD.TXT")
                why = []
                if log != LOG + freedos.APPENDED:
                    why.append("the log is not the appended log")
                if check.damaged - appended[index]:
                    why.append("new damage in " + ", ".join(sorted(check.damaged)))
                # A left file that the checker too finds damaged (its entry names free
                # clusters) is not the run's to delete: it stops with report 154, and the
                # list stays whole.
                if rc.strip() == b"154":
                    stopped += 1
                    left = {n.upper() for n in names} - set(BOARD_NAMES)
                    no_list_yet = scenario == "first" and listed is None and kept is None
                    if not left or not left <= damaged or not (
                            self.whole(listed, scenario) or self.whole(kept, scenario) or
                            no_list_yet):
                        why.append("stopped without cause")
                elif rc.strip() != b"0" or listed != self.appended_new or \
                        sorted(n.upper() for n in names) != BOARD_NAMES or \
                        check.damaged & (set(BOARD_NAMES) | {"?"}):
                    why.append("exit code %s, names %s" % (rc.strip(), names))
                if why:
                    failed.append((scenario, why))
        return failed, stopped

    def test_a_later_run_that_deletes_left_files_without_a_look_is_caught(self):
        """Planted: every left file deleted without a look at the FAT. From the states of a
        first list, where a cut left a temporary file whose entry names a cluster the FAT
        does not hold, the board's append takes that cluster and the delete frees it."""
        found, _ = self.states("first")
        failed, _ = self.later_runs([("first", s[0], s[4].damaged) for s in found.values()],
                                    "no-look")
        print("\nno-look: %d of %d later runs went wrong: %s" % (len(failed), len(found),
                                                               failed[:2]))
        self.assertNotEqual([], failed)

    def test_planted_faults_are_caught(self):
        """The list deleted before the new one takes its name, and the list written in place:
        some cut must leave no complete list, or a torn one."""
        for plant in ("delete-first", "in-place"):
            found, writes = self.states("replace", plant)
            bad = [s[5] for s in found.values() if s[5]]
            print("\n%s: %d writes, %d states, %d bad" % (plant, writes, len(found), len(bad)))
            with self.subTest(plant):
                self.assertNotEqual([], bad)


if __name__ == "__main__":
    freedos.run_tests(DISKETTE)
