#!/usr/bin/env python3
"""Every power cut of a DOS run, on a real DOS kernel: FreeDOS booted in QEMU.

Each scenario is one boot: C: holds the programs and the batch file, D: the board, and
QEMU's blklogwrites driver logs every sector that FreeDOS writes to D:, in order. Laying each
prefix of the log over D: as it was before the run gives the disk as a power cut after that
write leaves it (a disk that keeps the guest's writes in order, as one without a volatile
write cache does). In every state XFERS.PCB must never be torn, XFERS.PCB or XFERS.OLD must
hold a complete list, and fsck.fat must find nothing wrong with either. On every state the
board then goes on as after its next call: it appends a line to its log and writes another
file (each may take a cluster that a left file's entry names), and a later boot, its clock
a day on, runs the program. No run waits for a person: exit code 0, the new list of the
appended log, the board's files exactly as it wrote them, nothing of ours left, and
fsck.fat naming no board file. The later run's own writes are cut too: from each state
they leave, the board goes on and a run follows, judged the same way.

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
import zlib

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
BOARD_NAMES = sorted(["CALLERS.TXT", "DOWNLOAD.TXT", "KVZ-XFER.CFG", "KVZ-XFER.PCB",
                      "PCBOARD.DAT", "XFERS.PCB"])
SCENARIOS = ["replace", "first", "left beside", "left alone"]
RUN = ["set PCBDAT=D:\\B\\PCBOARD.DAT", "C:\\%s D:\\B\\ > C:\\RUN.OUT",
       "call C:\\ERRLVL.BAT C:\\RUN.RC"]


def days_on(days):
    """The guest's clock, `days` on from now."""
    return (datetime.datetime.utcnow() + datetime.timedelta(days=days)).strftime(
        "%Y-%m-%dT%H:%M:%S")


class Outcome:
    """What the later runs came to: how many, how many stopped with report 154, which did not
    repair their state and why, and how many left a board file's bytes other than the board
    wrote them."""

    def __init__(self):
        self.runs, self.stopped, self.failed, self.touched = 0, 0, [], 0

    def add(self, scenario, rc, why):
        self.runs += 1
        self.stopped += rc.strip() == b"154"
        self.touched += any("board wrote" in w for w in why)
        if why:
            self.failed.append((scenario, why))

    def __str__(self):
        return "%d later runs: %d states not repaired (%d stopped with report 154), %d with a " \
               "board file touched" % (self.runs, len(self.failed), self.stopped, self.touched)


class PowerCuts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="kvz-freedos-")
        cls.machine = freedos.Machine(cls.work, DISKETTE, DOS_BUILD)
        cls.new = cls.new_list(board_files("first"))
        # The list of the log once the board has gone on once, or twice.
        cls.appended_new = [None] + [cls.new_list({**board_files("first"), BOARD + "/DOWNLOAD.TXT":
                                                   LOG + freedos.APPENDED * n}) for n in (1, 2)]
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
        later = self.later_runs(repairs)
        report.append("%d states, the board going on after each: %s" % (len(repairs), later))
        print(report[-1], file=sys.stderr, flush=True)
        count, bad, again = self.settle_cuts(repairs)
        report.append("the later runs' own cuts: %d states, %d bad %s; from their kinds, %s %s"
                      % (count, len(bad), sorted(set(bad))[:3], again, again.failed[:3]))
        print("\n" + "\n".join(report))
        self.assertEqual([], later.failed)
        self.assertEqual([], bad)
        self.assertEqual([], again.failed)

    def later_runs(self, repairs, plant=None, goes_on=1):
        """From each (scenario, state, what the checker found in it): the board goes on as
        after its next call (freedos.board_writes), and a later run follows, its clock a day
        on for each of the board's calls since the log of board_files (`goes_on`, this one
        too), so that what a cut run left is an hour old and more; three states a boot.
        Returns the Outcome."""
        tomorrow = days_on(goes_on)
        outcome = Outcome()
        for start in range(0, len(repairs), 3):
            group = repairs[start:start + 3]
            disks = []
            for index, (_, state, _) in enumerate(group):
                disks.append(os.path.join(self.work, "R%d.IMG" % index))
                if isinstance(state, tuple):  # what makes the state again
                    packed, writes = state
                    state = bytearray(zlib.decompress(packed))
                    for offset, data in writes:
                        power_cut.apply(state, offset, data)
                with open(disks[index], "wb") as f:
                    f.write(state)
            drives = "DEF"[:len(group)]
            system = self.machine.system_disk(sum((freedos.board_writes(d) for d in drives),
                                                  []), [])
            self.assertTrue(self.machine.boot(system, disks, clock=tomorrow))
            batch = ["set KVZ_FAULT_PLANT=" + plant] if plant else []
            program = "KVZFAULT.EXE" if plant else "KVZ-XFER.EXE"
            for index, drive in enumerate(drives):
                batch += ["set PCBDAT=%s:\\B\\PCBOARD.DAT" % drive,
                          "C:\\%s %s:\\B\\ > C:\\R%d.OUT" % (program, drive, index),
                          "call C:\\ERRLVL.BAT C:\\R%d.RC" % index]
            # Line 46 names the log on D:, which every state holds the same.
            system = self.machine.system_disk(batch, [program])
            self.assertTrue(self.machine.boot(system, disks, clock=tomorrow))
            for index, (scenario, _, _) in enumerate(group):
                rc = mtools("mtype", "-i", "%s@@%d" % (system, PARTITION), "::/R%d.RC" % index)
                outcome.add(scenario, rc, self.after_later_run(scenario, rc, disks[index],
                                                               goes_on))
        return outcome

    def board_as_written(self, scenario, goes_on, found):
        """What differs between the board's files `found` ({path: bytes}) and what the board
        wrote: the names of those that do."""
        expected = {path: data for path, data in board_files(scenario).items()
                    if not path.endswith(("/XFERS.PCB", "/XFERS.OLD"))}
        expected[BOARD + "/DOWNLOAD.TXT"] = LOG + freedos.APPENDED * goes_on
        expected[BOARD + "/CALLERS.TXT"] = freedos.CALLERS
        return sorted(path for path, data in expected.items() if found.get(path) != data)

    def read_board(self, disk_bytes):
        """(ReadBack of a disk, {path: bytes} of the board's files on it)."""
        back = read_back(disk_bytes, self.work)
        fat, state = file_systems.Fat(16), os.path.join(self.work, "state.img")
        return back, {BOARD + "/" + name: fat.read(state, BOARD + "/" + name)
                      for name in BOARD_NAMES}

    def after_later_run(self, scenario, rc, disk, goes_on=1):
        """What is wrong with `disk` after a later run that ended with errorlevel `rc`: the
        new list of the appended log, the board's files as it wrote them, nothing else, and
        the checker naming no board file."""
        (listed, _, names, check), found = self.read_board(open_bytes(disk))
        why = ["%s is not as the board wrote it" % path
               for path in self.board_as_written(scenario, goes_on, found)]
        if rc.strip() != b"0" or listed != self.appended_new[goes_on]:
            why.append("exit code %s, list %r" % (rc.strip().decode(), (listed or b"")[:30]))
        if sorted(n.upper() for n in names) != BOARD_NAMES:
            why.append("names " + " ".join(names))
        if check.damaged & (set(BOARD_NAMES) | {"?"}):
            why.append("the checker names " + ", ".join(sorted(check.damaged)))
        return why

    def dosbox_later_runs(self, repairs):
        """later_runs() in DOSBox, on its own FAT: one image a session, since two images
        made alike cannot be told apart through the BIOS."""
        outcome = Outcome()
        disk = os.path.join(self.work, "R.IMG")
        for scenario, state, _ in repairs:
            with open(disk, "wb") as f:
                f.write(state)
            dosbox.run(self.work, disk, freedos.board_writes("D"), DOS_BUILD, [])
            folder = dosbox.run(self.work, disk, [line % "KVZ-XFER.EXE" if "%s" in line else line
                                                  for line in RUN], DOS_BUILD, ["KVZ-XFER.EXE"])
            rc = open_bytes(os.path.join(folder, "RUN.RC"))
            outcome.add(scenario, rc, self.after_later_run(scenario, rc, disk))
        return outcome

    def settle_cuts(self, repairs):
        """The later run's own writes cut: from one state of each kind with a file of ours
        left beside the board's, the board goes on and a logged run follows. Every prefix of its writes
        must keep a whole list and the board's files as written, with the checker naming
        none of them; from one state of each kind the board goes on again and a run follows.
        Returns (how many states, what was wrong with them, the later runs' Outcome)."""
        tomorrow = days_on(1)
        disk, log = os.path.join(self.work, "S.IMG"), os.path.join(self.work, "S.LOG")
        replays = []
        seen = set()
        for scenario, state, _ in repairs:
            back = read_back(state, self.work)
            kind = (scenario, back.listed, back.kept, tuple(back.names), frozenset(back.check.damaged))
            if kind in seen or not {n.upper() for n in back.names} - set(BOARD_NAMES):
                continue
            seen.add(kind)
            with open(disk, "wb") as f:
                f.write(state)
            system = self.machine.system_disk(freedos.board_writes("D"), [])
            self.assertTrue(self.machine.boot(system, [disk], clock=tomorrow))
            before = open_bytes(disk)
            system = self.machine.system_disk([line % "KVZ-XFER.EXE" if "%s" in line else line
                                               for line in RUN], ["KVZ-XFER.EXE"])
            self.assertTrue(self.machine.boot(system, [disk], log=log, clock=tomorrow))
            writes = [(w.sector * 512, w.data) for w in qemu.read_log(log) if not w.flush]
            damaged = read_back(before, self.work).check.damaged
            replay = power_cut.Replay(
                lambda d, key, s=scenario, b=damaged: self.judge_settle(d, key, s, b))
            # A state keeps what makes it again, not its 64 MiB.
            packed = zlib.compress(before, 1)
            for count, cut in enumerate(power_cut.prefixes(before, writes)):
                replay.add(cut, (packed, writes[:count]))
            replays.append((scenario, replay))
        bad = [why for _, replay in replays for why in replay.bad()]
        count = sum(len(replay.states()) for _, replay in replays)
        # One state of each kind across them all, as the next run meets it: the lists, our
        # names and the files the checker names.
        kinds = {}
        for scenario, replay in replays:
            for s in replay.states():
                if not s.why:
                    kinds.setdefault((s.listed, s.kept, tuple(s.names),
                                      frozenset(s.check.damaged)), (scenario, s.disk, None))
        return count, bad, self.later_runs(list(kinds.values()), goes_on=2)

    def judge_settle(self, disk, key, scenario, damaged_before):
        """The power_cut.State of a cut in a later run, keeping `key` for its disk: a whole
        list, old or new, the board's files as it wrote them, and no board file that the
        checker names and did not before the run (`damaged_before`)."""
        back, found = self.read_board(disk)
        changed = self.board_as_written(scenario, 1, found)
        lists = [self.appended_new[1], OLD_LIST, LEFT_LIST, self.new]
        whole = back.listed in lists or back.kept in lists or (
            scenario == "first" and back.listed is None and back.kept is None)
        why = None
        if back.listed is not None and back.listed not in lists:
            why = "XFERS.PCB torn"
        elif not whole:
            why = "no complete list"
        elif changed:
            why = "board files changed: " + ", ".join(changed)
        elif (back.check.damaged - damaged_before) & (set(BOARD_NAMES) - {"XFERS.PCB"} | {"?"}):
            why = "the checker names " + ", ".join(sorted(back.check.damaged))
        return power_cut.State(key, back.listed, back.kept, back.names, back.check, why)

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
            later = runs(repairs)
            report.append("%s: %d kinds of state, the board going on after each: %s" % (
                machine, len(repairs), later))
            with self.subTest(machine):
                self.assertEqual([], later.failed)
        print("\n" + "\n".join(report))

    def test_a_later_run_that_deletes_left_files_without_a_look_is_caught(self):
        """Planted: every left file deleted without a look at the FAT. From the states of a
        first list, where a cut left a temporary file whose entry names a cluster the FAT
        does not hold, the board's append takes that cluster and the delete frees it."""
        replay, _ = self.states("first")
        found = replay.states()
        later = self.later_runs([("first", s.disk, s.check.damaged) for s in found], "no-look")
        print("\nno-look: %s: %s" % (later, later.failed[:2]))
        self.assertNotEqual([], later.failed)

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
        later = self.later_runs(repairs)
        report.append("%d kinds of state, the board going on after each: %s" % (len(repairs),
                                                                              later))
        print("\n" + "\n".join(report))
        self.assertEqual([], later.failed)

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
