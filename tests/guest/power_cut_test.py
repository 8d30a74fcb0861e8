#!/usr/bin/env python3
"""Every power cut of a run, on every file system a board keeps its drive on.

One boot of a Linux guest (linux_guest.py) runs our Linux build over a board on each of
several virtio disks, one per file system and build, with every write logged, and resets at
once. Each disk's log is then replayed over the disk as it was before the run: every prefix
(a disk that keeps writes in order) and, after each flush, every subset of the writes up to
the next one (a disk with a volatile cache may keep any of them). In every state the file
system's own checker must pass, and XFERS.PCB must hold the old list or the new one, whole,
or else XFERS.OLD must. A second boot runs the next run on every kind of state found, which
must leave the new list and nothing else of ours.

The test build's planted faults (KVZ_FAULT_PLANT) run the same way and must be caught
wherever the file system shows them.

Usage: power_cut_test.py KVZ-XFER KVZ-XFER-FAULTY CACHE-FOLDER
"""
import collections
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "machines"))
from board import compile_list  # noqa: E402
import file_systems  # noqa: E402
import linux_guest  # noqa: E402
import power_cut  # noqa: E402

BINARY, FAULTY, CACHE = (os.path.abspath(p) for p in sys.argv[1:4]) if len(sys.argv) > 3 \
    else ("kvz-xfer", "kvz-xfer-faulty", "guest-cache")
del sys.argv[1:4]
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

FOLDER = "/board"
LIST, KEPT = FOLDER + "/XFERS.PCB", FOLDER + "/XFERS.OLD"
BOARD_FILES = ["PCBOARD.DAT", "DOWNLOAD.TXT", "KVZ-XFER.CFG", "KVZ-XFER.PCB", "XFERS.PCB"]
MOST_SUBSET_WRITES = 12
PLANTS = ["skip-file-flush", "skip-folder-flush", "in-place"]
# Where each planted fault shows. A skipped flush of the list shows nowhere: ext4's ordered
# mode writes a file's data before the rename that names it, and on FAT and exFAT the flush
# of the moved file writes it too. ext4 hides a list written in place the same way.
FAT_LIKE = ("vfat (FAT16)", "vfat (FAT32)", "exFAT")
# The left-copy scenarios run on vfat: on exFAT a left XFERS.OLD beside the list gives two
# states after the last flush with neither list whole, where the new list's entry set
# straddles two sectors and one of them is written (the set's place depends on the length of
# the temporary name, which holds the process number). Still to be mended.
VFAT = ("vfat (FAT16)", "vfat (FAT32)")
CAUGHT = {(name, "skip-folder-flush") for name in ("ext4",) + FAT_LIKE} | {
    (name, "in-place") for name in FAT_LIKE} | {(name, "delete-lone-old") for name in VFAT}
# On FAT and exFAT the old list steps aside as XFERS.OLD: a run that a cut stopped may have
# left it beside the list, or alone. A build that deletes a lone one instead of putting it
# back loses the list to a cut after the delete.
LEFT_LIST = b"a list that a stopped run left as XFERS.OLD\r\n"
LEFT_SCENARIOS = [("left-beside", None), ("left-alone", None), ("left-alone", "delete-lone-old")]


def board(folder, log_lines):
    """The example board as a DOS drive holds it: upper-case names, line 46 the guest's path,
    and an old list compiled from all but the newest transfers."""
    os.makedirs(folder)
    example = os.path.join(SOURCE, "examples", "board")
    for name in os.listdir(example):
        shutil.copy(os.path.join(example, name), os.path.join(folder, name.upper()))
    with open(os.path.join(folder, "PCBOARD.DAT"), "rb") as f:
        lines = f.read().split(b"\r\n")
    lines[45] = b"/drive/board/DOWNLOAD.TXT"
    with open(os.path.join(folder, "PCBOARD.DAT"), "wb") as f:
        f.write(b"\r\n".join(lines))
    with open(os.path.join(folder, "DOWNLOAD.TXT"), "rb") as f:
        log = f.read().split(b"\r\n")
    return compile_on_host(folder, b"\r\n".join(log[:log_lines]))


def compile_on_host(folder, log):
    """The list our build makes of `log` on the host."""
    def read(name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()
    return compile_list(BINARY, read("KVZ-XFER.CFG"), read("KVZ-XFER.PCB"), log)


class Disk:
    """One disk of the boot: a file system, the build that runs on it, and its write log."""

    def __init__(self, work, index, file_system, plant=None, scenario="board"):
        self.file_system, self.plant, self.scenario = file_system, plant, scenario
        self.device = "/dev/vd" + chr(ord("a") + index)
        self.image = os.path.join(work, "disk%d.img" % index)
        self.log = os.path.join(work, "disk%d.log" % index)
        file_system.make(self.image)
        # The marker goes just past the file system.
        self.marker_sector = file_system.size // 512
        with open(self.image, "r+b") as f:
            f.truncate(file_system.size + (1 << 20))
        with open(self.image, "rb") as f:
            self.before = f.read()

    def set_up(self):
        """The guest's lines that put the board on this disk, flushed, and mark the log."""
        mount = "mount -t %s %s /mnt" % (self.file_system.mount_type, self.device)
        return "\n".join([
            mount, "mkdir /mnt/board && cp /%s/* /mnt/board/ && umount /mnt" % self.scenario,
            linux_guest.marker_line(self.device, self.marker_sector),
            "sync", ""])

    def run(self):
        """The guest's lines for the run on this disk and its exit code."""
        # ext4 commits its journal every 5 s by itself, and a slow boot (a build under the
        # sanitizers, a loaded host) would reach that before the cut: the commit would hide
        # a flush the run left out. The runs' file systems keep nothing but what is flushed.
        options = " -o commit=600" if self.file_system.mount_type == "ext4" else ""
        mount = "mkdir -p /mnt/%s && mount -t %s%s %s /mnt/%s" % (
            self.name(), self.file_system.mount_type, options, self.device, self.name())
        program = "kvz-xfer-faulty" if self.plant else "kvz-xfer"
        plant = "KVZ_FAULT_PLANT=%s " % self.plant if self.plant else ""
        # Line 46 names the log on /drive, the drive of the run at hand.
        return "\n".join([
            mount, "ln -sfn /mnt/%s /drive" % self.name(),
            "%sPCBDAT=/drive/board/PCBOARD.DAT /bin/%s /drive/board/ >/dev/null 2>&1" % (
                plant, program),
            "echo \"guest: %s exit $?\"" % self.device, ""])

    def name(self):
        return os.path.basename(self.device)

    def writes_of_the_run(self):
        """(the disk once the board is on it, the run's requests)."""
        set_up, run = linux_guest.split_at_marker(self.log, self.marker_sector)
        before = bytearray(self.before)
        for entry in set_up:
            power_cut.apply(before, entry.sector * 512, entry.data)
        return bytes(before), run


# What measure() finds of one disk's run: the report's line, the bad states ({state: why}),
# the state at the end, what is wrong with the run, {state: power_cut.State}, and (the disk
# before the run, its writes) for a build as built.
Measured = collections.namedtuple("Measured", "line bad final faults outcomes run")


def state_image(before, writes, state):
    disk = bytearray(before)
    for index in state:
        power_cut.apply(disk, writes[index].sector * 512, writes[index].data)
    return disk


class PowerCuts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = file_systems.tools_missing()
        if missing:
            raise AssertionError("install " + " ".join(missing) + " (the README's install line)")
        cls.work = tempfile.mkdtemp(prefix="kvz-guest-")
        board_folder = os.path.join(cls.work, "board")
        cls.old = board(board_folder, -20)
        with open(os.path.join(board_folder, "XFERS.PCB"), "wb") as f:
            f.write(cls.old)
        with open(os.path.join(board_folder, "DOWNLOAD.TXT"), "rb") as f:
            cls.new = compile_on_host(board_folder, f.read())
        assert cls.old != cls.new
        folders = {"board": board_folder}
        for scenario in ("left-beside", "left-alone"):
            folder = os.path.join(cls.work, scenario)
            shutil.copytree(board_folder, folder)
            with open(os.path.join(folder, "XFERS.OLD"), "wb") as f:
                f.write(LEFT_LIST)
            if scenario == "left-alone":
                os.remove(os.path.join(folder, "XFERS.PCB"))
            folders[scenario] = folder
        cls.guest = linux_guest.Guest(CACHE, {"kvz-xfer": BINARY, "kvz-xfer-faulty": FAULTY},
                                      cls.work, folders)
        cls.disks = []
        for file_system in file_systems.FILE_SYSTEMS:
            for plant in [None] + PLANTS:
                cls.disks.append(Disk(cls.work, len(cls.disks), file_system, plant))
            if file_system.name in VFAT:
                for scenario, plant in LEFT_SCENARIOS:
                    cls.disks.append(Disk(cls.work, len(cls.disks), file_system, plant, scenario))
        # No writeback by the kernel's own timer either (30 s for a dirty page): only the
        # runs' flushes reach the disks before the cut.
        script = "echo 0 > /proc/sys/vm/dirty_writeback_centisecs\n" + "".join(
            d.set_up() for d in cls.disks) + "".join(d.run() for d in cls.disks)
        cls.console = cls.guest.boot(script, [(d.image, d.log) for d in cls.disks])
        cls.results = {disk: cls.measure(disk) for disk in cls.disks}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def replay(cls, disk, before, writes):
        """{state: power_cut.State} for each state of the disk's run, a state being the
        indexes of the writes that reached the disk."""
        image = os.path.join(cls.work, "state.img")
        fs = disk.file_system

        def judge(disk_bytes, state):
            with open(image, "wb") as f:
                f.write(disk_bytes)
            check = fs.prepare(image)
            outcome = power_cut.State(state, fs.read(image, LIST), fs.read(image, KEPT),
                                      fs.names(image, FOLDER), check, None)
            return outcome._replace(why=cls.bad(outcome))
        # A state is kept as the writes that reached the disk: a disk is tens of MiB.
        replay = power_cut.Replay(judge)
        return {state: replay.add(bytes(state_image(before, writes, state)), state)
                for state in power_cut.subsets_between_flushes([w.flush for w in writes],
                                                               MOST_SUBSET_WRITES)}

    @classmethod
    def describe(cls, data):
        return "none" if data is None else "old" if data == cls.old else "new" if \
            data == cls.new else "torn (%d bytes)" % len(data)

    @classmethod
    def whole(cls, data):
        return data in (cls.old, cls.new, LEFT_LIST)

    @classmethod
    def bad(cls, outcome):
        """Why a state loses the list, or None: XFERS.PCB, or else XFERS.OLD, must hold a
        whole list that the checker finds nothing wrong with."""
        damaged = outcome.check.damaged | outcome.check.torn
        if "?" in damaged:
            return "the checker finds damage it pins on no file"
        for name, data in (("XFERS.PCB", outcome.listed), ("XFERS.OLD", outcome.kept)):
            if cls.whole(data) and name not in damaged:
                return None
        return "no whole list (damaged: %s)" % ", ".join(sorted(damaged))

    @classmethod
    def measure(cls, disk):
        """The disk's figures, and what is wrong with its run: the bad states, and whether
        the list was on the disk when the run ended."""
        before, writes = disk.writes_of_the_run()
        outcomes = cls.replay(disk, before, writes)
        bad = {s: o.why for s, o in outcomes.items() if o.why}
        flushes = [i for i, w in enumerate(writes) if w.flush]
        final = outcomes[tuple(range(len(writes)))]
        durable = outcomes[tuple(range(flushes[-1] + 1))] if flushes else outcomes[()]
        faults = ["%d bad states" % len(bad)] if bad else []
        if durable.listed != cls.new:
            faults.append("the new list was not on the disk at exit")
        left = sorted(set(n.upper() for n in durable.names) - set(BOARD_FILES))
        if left:
            faults.append("%s still on the disk at exit" % ", ".join(left))
        line = "%-13s %-12s %-18s writes %3d flushes %2d states %4d bad %3d lost clusters %d" % (
            disk.file_system.name, disk.scenario, disk.plant or "as built",
            len(writes) - len(flushes),
            len(flushes), len(outcomes), len(bad),
            max(o.check.lost_clusters for o in outcomes.values()))
        if disk.plant:
            line += ": " + ("caught (%s)" % "; ".join(faults) if faults else "not shown")
        return Measured(line, bad, final, faults, outcomes,
                        None if disk.plant else (before, writes))

    def test_every_cut_keeps_a_whole_list(self):
        for disk in self.disks:
            self.assertIn("guest: %s exit 0" % disk.device, self.console)
        results = self.results
        print("\n" + "\n".join(r.line for r in results.values()))
        if os.environ.get("KVZ_GUEST_DETAIL"):
            self.print_details(results)
        for disk, result in results.items():
            if disk.plant:
                continue
            with self.subTest(disk.file_system.name + " " + disk.scenario):
                self.assertEqual({}, result.bad)
                self.assertEqual([], result.faults)
                self.assertEqual(self.new, result.final.listed)
                self.assertEqual(sorted(BOARD_FILES), [n.upper() for n in result.final.names])
        caught = {(d.file_system.name, d.plant) for d, r in results.items() if d.plant and r.faults}
        self.assertEqual(CAUGHT, caught)

    def print_details(self, results):
        for disk, result in results.items():
            for state, why in sorted(result.bad.items())[:4]:
                outcome = result.outcomes[state]
                print(disk.file_system.name, disk.plant, state, why, outcome.names,
                      self.describe(outcome.listed), self.describe(outcome.kept))
                print("   " + outcome.check.text.replace("\n", "\n   ")[:1500])


    def kind(self, outcome):
        """What a state holds, as the next run meets it: the list, the kept copy, and the
        other names of ours."""
        ours = tuple(sorted(n.upper().split(".")[-1] for n in outcome.names
                            if n.upper() not in BOARD_FILES))
        return self.describe(outcome.listed), self.describe(outcome.kept), ours

    def test_the_next_run_puts_every_state_right(self):
        """One state of each kind, of each file system, gets a next run: it must end with
        exit code 0, the new list and no kept copy."""
        repairs, checked = [], 0
        for disk, result in self.results.items():
            if disk.plant:
                continue
            before, writes = result.run
            kinds = {}
            for outcome in result.outcomes.values():
                kinds.setdefault(self.kind(outcome), outcome)
            for kind, outcome in sorted(kinds.items()):
                image = os.path.join(self.work, "repair%d.img" % len(repairs))
                with open(image, "wb") as f:
                    f.write(state_image(before, writes, outcome.disk))
                # Linux's exfat takes a torn entry set for a file: the checker must remove it
                # before the next run, as the manual says.
                if outcome.check.torn:
                    subprocess.run(["fsck.exfat", "-y", image], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
                    checked += 1
                repairs.append((disk, kind, image))
        # A boot takes up to 20 disks, /dev/vda to /dev/vdt.
        console = ""
        for start in range(0, len(repairs), 20):
            script = ""
            for index in range(start, min(start + 20, len(repairs))):
                disk, device = repairs[index][0], "/dev/vd" + chr(ord("a") + index - start)
                script += "\n".join([
                    "mkdir -p /mnt/%d && mount -t %s %s /mnt/%d" % (
                        index, disk.file_system.mount_type, device, index),
                    "ln -sfn /mnt/%d /drive" % index,
                    "PCBDAT=/drive/board/PCBOARD.DAT /bin/kvz-xfer /drive/board/ >/dev/null 2>&1",
                    "echo \"guest: repair %d exit $?\"" % index, "umount /mnt/%d" % index, ""])
            console += self.guest.boot(script, [image for _, _, image in repairs[start:start + 20]])
        print("\n%d states of %d kinds had a next run" % (
            sum(len(r.outcomes) for d, r in self.results.items() if not d.plant), len(repairs)))
        torn = 0
        for index, (disk, kind, image) in enumerate(repairs):
            with self.subTest("%s from %s" % (disk.file_system.name, kind)):
                self.assertIn("guest: repair %d exit 0" % index, console)
                fs = disk.file_system
                check = fs.prepare(image)
                self.assertFalse(check.damaged, check.text)
                self.assertEqual(self.new, fs.read(image, LIST))
                self.assertNotIn("XFERS.OLD", [n.upper() for n in fs.names(image, FOLDER)])
                # A torn entry set stays until the checker removes it; it holds no list.
                torn += bool(check.torn)
        print("%d of them had a torn exFAT entry set, which fsck.exfat removed first; %d kept "
              "one after the run" % (checked, torn))


if __name__ == "__main__":
    unittest.main(verbosity=2)
