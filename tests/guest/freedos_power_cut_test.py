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
import collections
import datetime
import os
import shutil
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
import power_cut  # noqa: E402
import qemu  # noqa: E402

DOS_BUILD, DISKETTE = freedos.test_arguments()

BOARD = "/B"
BOARD_DISK = 0x81  # D:, the primary IDE slave
MARK = 1  # the sector before the partition where the test build marks each flushing call
OLD_LIST = b"the list of the previous run\r\n"
LEFT_LIST = b"a list that a stopped run left as XFERS.OLD\r\n"


# What a disk holds: XFERS.PCB, XFERS.OLD, the names in the board's folder, the checker's
# findings.
ReadBack = collections.namedtuple("ReadBack", "listed kept names check")


def read_back(image_bytes, work):
    """The ReadBack of a disk."""
    state = fat_disk.cut_partition(image_bytes, os.path.join(work, "state.img"))
    fat = file_systems.Fat(16)
    return ReadBack(fat.read(state, BOARD + "/XFERS.PCB"), fat.read(state, BOARD + "/XFERS.OLD"),
                    fat.names(state, BOARD), fat.prepare(state))


def open_bytes(path):
    with open(path, "rb") as f:
        return f.read()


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

    def logged_run(self, scenario, plant=None, marked=False):
        """(the disk before the run, the run's writes); `marked` runs the test build, which
        writes sector MARK after each call that flushes DOS's buffers."""
        key = (scenario, plant, marked)
        if key not in self.runs:
            disk = os.path.join(self.work, "D.IMG")
            log = os.path.join(self.work, "D.LOG")
            make_disk(disk, board_files(scenario))
            with open(disk, "rb") as f:
                before = f.read()
            program = "KVZFAULT.EXE" if plant or marked else "KVZ-XFER.EXE"
            batch = (["set KVZ_FAULT_PLANT=" + plant] if plant else []) + (
                ["set KVZ_FAULT_MARK=%d" % BOARD_DISK] if marked else []) + [
                line % program if "%s" in line else line for line in RUN]
            system = self.machine.system_disk(batch, [program])
            self.assertTrue(self.machine.boot(system, [disk], log=log))
            self.runs[key] = (before, [w for w in qemu.read_log(log) if not w.flush])
        return self.runs[key]

    def whole(self, data, scenario):
        lists = [self.new, OLD_LIST] if scenario in ("replace", "left beside") else [self.new]
        if scenario.startswith("left"):
            lists.append(LEFT_LIST)
        return data in lists

    def states(self, scenario, plant=None):
        """(the power_cut.Replay of every prefix of the run's writes, how many writes)."""
        before, writes = self.logged_run(scenario, plant)
        replay = power_cut.Replay(lambda disk, _: self.judge(disk, scenario))
        for state in power_cut.prefixes(before, [(w.sector * 512, w.data) for w in writes]):
            replay.add(state)
        return replay, len(writes)

    def reordered_states(self, scenario):
        """The states of a disk that takes the writes between two of the run's flushing calls
        in any order, as MS-DOS's FAT before its folder. Returns (the Replay, the stretches,
        the most states of one)."""
        before, writes = self.logged_run(scenario, marked=True)
        stretches = power_cut.stretches_between([(w.sector, w.data) for w in writes],
                                                lambda sector: sector == MARK)
        replay, most = power_cut.Replay(lambda d, _: self.judge(d, scenario, "one list clean")), 1
        for state, count in power_cut.reorderings(before, stretches):
            most = max(most, count)
            replay.add(state)
        return replay, len([s for s in stretches if s]), most

    def judge(self, disk, scenario, damage="none"):
        """The power_cut.State of `disk`, with what is wrong with it. `damage` says what the
        checker may find in the lists: "none"; "one list clean", a whole list that it finds
        nothing wrong with (MS-DOS's delete, its FAT first, leaves XFERS.OLD naming free
        clusters beside a whole XFERS.PCB); "shared", whole lists whatever it says of them
        (DOSBox's rename writes the new entry before it removes the old, both naming the same
        clusters)."""
        listed, kept, names, check = read_back(disk, self.work)
        no_list_yet = scenario == "first" and listed is None and kept is None
        lists = {"XFERS.PCB": listed, "XFERS.OLD": kept}
        clean = any(self.whole(data, scenario) and name not in check.damaged
                    for name, data in lists.items())
        why = None
        if listed is not None and not self.whole(listed, scenario):
            why = "XFERS.PCB torn"
        elif not (self.whole(listed, scenario) or self.whole(kept, scenario) or no_list_yet):
            why = "no complete list"
        elif "?" in check.damaged or (damage == "none" and check.damaged & set(lists)) or (
                damage == "one list clean" and not clean and not no_list_yet):
            why = "the checker finds damage in " + ", ".join(sorted(check.damaged))
        return power_cut.State(disk, listed, kept, names, check, why)

    def test_every_cut_leaves_a_complete_list_and_a_later_run_tidies_up(self):
        report, repairs = [], []
        for scenario in SCENARIOS:
            replay, writes = self.states(scenario)
            found, bad = replay.states(), replay.bad()
            lost = max(s.check.lost_clusters for s in found)
            left = sum(1 for s in found if any(n.upper().startswith("KVZ") and
                                               n.upper().endswith(".TMP") for n in s.names))
            report.append("%-12s writes %3d states %3d bad %d lost clusters at most %d, "
                          "a temporary file in %d" % (scenario, writes, len(found), len(bad),
                                                      lost, left))
            with self.subTest(scenario):
                self.assertEqual([], bad)
            repairs += [(scenario, s.disk, s.check.damaged) for s in found]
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
                    appended.append(read_back(f.read(), self.work).check.damaged)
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
                why = self.after_later_run(scenario, damaged, appended[index], rc, disks[index])
                stopped += rc.strip() == b"154"
                if why:
                    failed.append((scenario, why))
        return failed, stopped

    def after_later_run(self, scenario, damaged, appended, rc, disk):
        """What is wrong with `disk` after a later run that ended with errorlevel `rc`, from
        a state the checker found `damaged`, and `appended` once the board had appended."""
        listed, kept, names, check = read_back(open_bytes(disk), self.work)
        log = file_systems.Fat(16).read(os.path.join(self.work, "state.img"),
                                        BOARD + "/DOWNLOAD.TXT")
        why = []
        if log != LOG + freedos.APPENDED:
            why.append("the log is not the appended log")
        if check.damaged - appended:
            why.append("new damage in " + ", ".join(sorted(check.damaged)))
        # A left file that the checker too finds damaged (its entry names free clusters, or
        # clusters another names) is not the run's to delete: it stops with report 154, and
        # the list stays whole.
        if rc.strip() == b"154":
            left = {n.upper() for n in names} - set(BOARD_NAMES)
            no_list_yet = scenario == "first" and listed is None and kept is None
            if not left or not left <= damaged or not (
                    self.whole(listed, scenario) or self.whole(kept, scenario) or no_list_yet):
                why.append("stopped without cause")
        elif rc.strip() != b"0" or listed != self.appended_new or \
                sorted(n.upper() for n in names) != BOARD_NAMES or \
                check.damaged & (set(BOARD_NAMES) | {"?"}):
            why.append("exit code %s, names %s" % (rc.strip(), names))
        return why

    def dosbox_later_runs(self, repairs):
        """later_runs() in DOSBox, on its own FAT: one image a session, since two images
        made alike cannot be told apart through the BIOS."""
        failed, stopped = [], 0
        disk = os.path.join(self.work, "R.IMG")
        for scenario, state, damaged in repairs:
            with open(disk, "wb") as f:
                f.write(state)
            dosbox.run(self.work, disk, [freedos.append_to_log("D")], DOS_BUILD, [])
            appended = read_back(open_bytes(disk), self.work).check.damaged
            folder = dosbox.run(self.work, disk, [line % "KVZ-XFER.EXE" if "%s" in line else line
                                                  for line in RUN], DOS_BUILD, ["KVZ-XFER.EXE"])
            rc = open_bytes(os.path.join(folder, "RUN.RC"))
            why = self.after_later_run(scenario, damaged, appended, rc, disk)
            stopped += rc.strip() == b"154"
            if why:
                failed.append((scenario, why))
        return failed, stopped

    def dosbox_states(self, scenario):
        """states() of a run in DOSBox on its own FAT, from strace's log of its writes."""
        disk = os.path.join(self.work, "X.IMG")
        make_disk(disk, board_files(scenario))
        before = open_bytes(disk)
        log = os.path.join(self.work, "strace.log")
        dosbox.run(self.work, disk, [line % "KVZ-XFER.EXE" if "%s" in line else line
                                     for line in RUN], DOS_BUILD, ["KVZ-XFER.EXE"], log)
        writes = dosbox.read_writes(log, disk)
        replay = power_cut.Replay(lambda state, _: self.judge(state, scenario, "shared"))
        for state in power_cut.prefixes(before, writes):
            replay.add(state)
        return replay, len(writes)

    def test_on_dosboxs_own_fat_every_cut_and_a_later_run_there_and_under_freedos(self):
        """DOSBox's imgmount writes the image itself: every prefix of its writes, and a
        later run from each kind of state, in DOSBox and under FreeDOS (a board's PC boots
        the same disk)."""
        report, repairs = [], []
        for scenario in SCENARIOS:
            replay, writes = self.dosbox_states(scenario)
            bad, kinds = replay.bad(), power_cut.kinds(replay.states())
            report.append("%-12s writes %3d states %3d kinds %2d bad %d" % (
                scenario, writes, len(replay.states()), len(kinds), len(bad)))
            with self.subTest(scenario):
                self.assertEqual([], bad)
            repairs += [(scenario, s.disk, s.check.damaged) for s in kinds if not s.why]
        for machine, runs in (("DOSBox", self.dosbox_later_runs), ("FreeDOS", self.later_runs)):
            failed, stopped = runs(repairs)
            report.append("%s: %d kinds of state had a later run after the board's append: %d "
                          "failed, %d stopped with report 154" % (machine, len(repairs),
                                                                  len(failed), stopped))
            with self.subTest(machine):
                self.assertEqual([], failed)
        print("\n" + "\n".join(report))

    def test_a_later_run_that_deletes_left_files_without_a_look_is_caught(self):
        """Planted: every left file deleted without a look at the FAT. From the states of a
        first list, where a cut left a temporary file whose entry names a cluster the FAT
        does not hold, the board's append takes that cluster and the delete frees it."""
        replay, _ = self.states("first")
        found = replay.states()
        failed, _ = self.later_runs([("first", s.disk, s.check.damaged) for s in found],
                                    "no-look")
        print("\nno-look: %d of %d later runs went wrong: %s" % (len(failed), len(found),
                                                               failed[:2]))
        self.assertNotEqual([], failed)

    def test_in_any_order_between_flushes_a_complete_list_and_a_later_run(self):
        """Other kernels' orders: the writes between two flushing calls in any order."""
        report, repairs = [], []
        for scenario in SCENARIOS:
            replay, stretches, most = self.reordered_states(scenario)
            bad = sorted(set(replay.bad()))
            report.append("%-12s stretches %2d states %3d (at most %d in one) bad %d %s" % (
                scenario, stretches, len(replay.states()), most, len(replay.bad()), bad))
            with self.subTest(scenario):
                self.assertEqual([], bad)
            # One state of each kind has a later run.
            kinds = power_cut.kinds(replay.states())
            repairs += [(scenario, s.disk, s.check.damaged) for s in kinds if not s.why]
            report[-1] += " kinds %d" % len(kinds)
        failed, stopped = self.later_runs(repairs)
        report.append("%d kinds of state had a later run after the board's append: %d failed, "
                      "%d stopped with report 154" % (len(repairs), len(failed), stopped))
        print("\n" + "\n".join(report))
        self.assertEqual([], failed)

    def test_planted_faults_are_caught(self):
        """The list deleted before the new one takes its name, and the list written in place:
        some cut must leave no complete list, or a torn one."""
        for plant in ("delete-first", "in-place"):
            replay, writes = self.states("replace", plant)
            bad = replay.bad()
            print("\n%s: %d writes, %d states, %d bad" % (plant, writes, len(replay.states()),
                                                        len(bad)))
            with self.subTest(plant):
                self.assertNotEqual([], bad)


if __name__ == "__main__":
    freedos.run_tests(DISKETTE)
