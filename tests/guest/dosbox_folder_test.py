#!/usr/bin/env python3
"""Every power cut of the DOS build in DOSBox whose drive C: is a host folder, on each file
system a Linux host keeps such a folder on, with the host kernel's own timing.

There the program's commits and disk resets reach no disk: DOSBox turns them into nothing,
and turns the rest into the host's own file calls. So the host kernel alone decides when
each of them is on the disk.

One boot of a Linux guest (linux_guest.py) runs Debian's DOSBox with C: a folder on each of
several virtio disks, one per file system, board and build, every write logged, all mounted
with the defaults. The DOS build runs once on each board; the guest then waits past the
kernel's own writeback (dirty data is written after 30 s, ext4 commits its journal every
5 s, XFS and btrfs every 30 s) and is cut off. Every prefix of a disk's writes is one state,
and the guest mounts each, as the host's next boot would: in each, XFERS.PCB or XFERS.OLD
must hold a whole list, and XFERS.PCB must hold nothing else. A later run in DOSBox from one
state of each kind must leave the new list and no kept copy.

The test build with "no-write-out" planted is the DOS build without the truncations that have the
host write the list out before its renames. On ext4 that loses the list, and must do so on
a pair of disks whose folder another program syncs right after the run: with the kernel's
timing alone, a guest that a loaded host starves past the writeback's 30 s between a run's
close and its renames can write the list first by chance.

Usage: dosbox_folder_test.py DOS-BUILD-FOLDER KVZ-XFER CACHE-FOLDER
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "machines"))
from board import compile_list  # noqa: E402
import dos_drive  # noqa: E402
import dosbox  # noqa: E402
import file_systems  # noqa: E402
import linux_guest  # noqa: E402

DOS_BUILD, BINARY, CACHE = (os.path.abspath(p) for p in sys.argv[1:4]) if len(sys.argv) > 3 \
    else ("build/dos", "build/kvz-xfer", "build/guest-cache")
del sys.argv[1:4]
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

PLANT = "no-write-out"
# Past the 30 s after which the kernel writes dirty data, its flusher's 5 s rounds, and the
# 30 s of XFS's log and of btrfs's commits: "the minute after" a run.
WAIT_SECONDS = 65
BOARD_NAMES = ["DOWNLOAD.TXT", "KVZ-XFER.CFG", "KVZ-XFER.PCB", "PCBOARD.DAT", "XFERS.PCB"]
# What the judge makes of a file that holds neither list, nor only NUL bytes.
UNKNOWN = b"neither list"
# A boot takes up to 20 disks, /dev/vda to /dev/vdt.
DISKS_A_BOOT = 20


def device(index):
    return "/dev/vd" + chr(ord("a") + index)


class Board:
    """A board as C:\\BBS holds it: its files ({NAME: bytes}), with the list a run before
    left (`old`), and the list a run makes of them (`new`)."""

    def __init__(self, name, entries):
        self.name = name
        example = os.path.join(SOURCE, "examples", "board")
        files = {}
        for file in os.listdir(example):
            with open(os.path.join(example, file), "rb") as f:
                files[file.upper()] = f.read()
        lines = files["PCBOARD.DAT"].split(b"\r\n")
        lines[45] = b"C:\\BBS\\DOWNLOAD.TXT"
        files["PCBOARD.DAT"] = b"\r\n".join(lines)
        if entries:
            # As many entry lines in the template as the settings ask for: a list of several
            # pages, which btrfs no longer keeps inline.
            settings = files["KVZ-XFER.CFG"].split(b"\r\n")
            settings[0] = b"%d" % entries
            files["KVZ-XFER.CFG"] = b"\r\n".join(settings)
            template = files["KVZ-XFER.PCB"].split(b"\r\n")
            first = next(i for i, line in enumerate(template) if b"%DIR%" in line)
            count = sum(b"%DIR%" in line for line in template)
            template[first:first + count] = [template[first]] * entries
            files["KVZ-XFER.PCB"] = b"\r\n".join(template)
        log = files["DOWNLOAD.TXT"]
        self.old = self.compile(files, b"\r\n".join(log.split(b"\r\n")[:-20]))
        self.new = self.compile(files, log)
        files["XFERS.PCB"] = self.old
        self.files = files

    @staticmethod
    def compile(files, log):
        return compile_list(BINARY, files["KVZ-XFER.CFG"], files["KVZ-XFER.PCB"], log)

    def describe(self, data):
        """What a file of the state holds, as the judge sees it."""
        if data is None:
            return "none"
        if data in (self.old, self.new):
            return "old" if data == self.old else "new"
        if data is UNKNOWN:
            return "bytes of neither list"
        return "nothing" if not data else "%d NUL bytes" % len(data)


class Disk:
    """One disk of the run's boot: a file system, a board, the build that runs on it, and its
    write log."""

    def __init__(self, work, index, file_system, board, plant, synced=False):
        self.index, self.file_system, self.board, self.plant = index, file_system, board, plant
        self.synced = synced
        self.device = device(index)
        self.image = os.path.join(work, "disk%d.img" % index)
        self.log = os.path.join(work, "disk%d.log" % index)
        self.base = os.path.join(work, "disk%d.base" % index)
        file_system.make(self.image)
        # The marker goes just past the file system.
        self.marker_sector = file_system.size // 512
        with open(self.image, "r+b") as f:
            f.truncate(file_system.size + (1 << 20))
        copy_sparse(self.image, self.base)

    def label(self):
        return "%-6s %-7s %-12s %s" % (self.file_system.name, self.board.name,
                                       self.plant or "as built",
                                       "folder synced" if self.synced else "")

    def set_up(self):
        """The guest's lines that put the board on the disk, flushed, and mark the log."""
        mount = "mount -t %s %s /mnt" % (self.file_system.mount_type, self.device)
        return "\n".join([
            mount, "mkdir /mnt/BBS && cp /%s/* /mnt/BBS/ && umount /mnt" % self.board.name,
            linux_guest.marker_line(self.device, self.marker_sector), "sync", ""])

    def writes_of_the_run(self):
        """The run's requests; the disk's base becomes the disk as the run found it."""
        set_up, run = linux_guest.split_at_marker(self.log, self.marker_sector)
        write_over(self.base, set_up)
        return run


def file_system_named(name):
    (found,) = [f for f in file_systems.HOST_FOLDER_FILE_SYSTEMS if f.name == name]
    return found


def copy_sparse(source, target):
    subprocess.run(["cp", "--sparse=always", source, target], check=True)


def write_over(image, writes):
    with open(image, "r+b") as f:
        for write in writes:
            if write.data:
                f.seek(write.sector * 512)
                f.write(write.data)


def mount_lines(file_system, dev, folder):
    return "mkdir -p %s && mount -t %s %s %s" % (folder, file_system.mount_type, dev, folder)


def listing_lines(tag, folder):
    """The guest's lines that print each file of the board's folder as "TAG file NAME HASH"."""
    return "\n".join([
        "for f in %s/BBS/*; do [ -f \"$f\" ] && echo \"%s file ${f##*/} "
        "$(sha256sum < \"$f\" | cut -d' ' -f1)\"; done" % (folder, tag), ""])


def read_listing(console, tag, board):
    """{NAME: bytes} of what listing_lines printed for `tag`: the board's lists, or nothing,
    or NUL bytes as many as a list has, or UNKNOWN."""
    known = {sha(data): data for data in (board.old, board.new, b"", b"\0" * len(board.old),
                                           b"\0" * len(board.new))}
    found = {}
    prefix = tag + " file "
    for line in console.splitlines():
        if line.startswith(prefix):
            name, digest = line[len(prefix):].split()
            found[name] = known.get(digest, UNKNOWN)
    return found


def batch_runs(runs):
    """ALL.BAT's lines for DOSBox: for each (folder, program, plant, tag), C: that folder and
    one run of the program on C:\\BBS, its output and errorlevel in D:\\R."""
    lines = []
    for folder, program, plant, tag in runs:
        lines += ["mount c %s" % folder, "set PCBDAT=C:\\BBS\\PCBOARD.DAT",
                  "set KVZ_FAULT_PLANT=%s" % (plant or ""),
                  "D:\\%s C:\\BBS\\ > D:\\R\\%s.OUT" % (program, tag),
                  "call D:\\ERRLVL.BAT D:\\R\\%s.RC" % tag, "mount -u c"]
    return lines


def dosbox_lines(batch, name="ALL"):
    """The guest's lines that run `batch` in DOSBox, with D: the guest's /dos, and the
    files they need; the batch file is D:\\`name`.BAT."""
    line = dosbox.command("/dos/DOSBOX.CON", ["mount d /dos"], drive="D")
    quoted = " ".join("'%s'" % part for part in line)
    environment = " ".join("%s=%s" % item for item in dosbox.ENVIRONMENT.items())
    return "\n".join([
        "mkdir -p /dos/R /tmp/home", "cp /dos/%s.BAT /dos/ALL.BAT" % name,
        "HOME=/tmp/home %s %s >/tmp/dosbox.out 2>&1 || cat /tmp/dosbox.out" % (
            environment, quoted), ""]), {
        "dos/%s.BAT" % name: dos_drive.system_files(batch, dosbox.LAST)["/ALL.BAT"]}


# The guest's line that prints "guest: TAG exit N" of each run in DOSBox.
EXIT_LINES = "for f in /dos/R/*.RC; do t=${f##*/}; echo \"guest: ${t%.RC} exit $(cat $f)\"; done\n"


class HostFolders(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = file_systems.tools_missing()
        if missing:
            raise AssertionError("install " + " ".join(missing) + " (the README's install line)")
        cls.work = tempfile.mkdtemp(prefix="kvz-dosbox-folder-")
        cls.boards = [Board("example", 0), Board("long", 120)]
        assert all(len(b.new) > 2 * 4096 for b in cls.boards[1:])
        folders = {}
        for board in cls.boards:
            folders[board.name] = os.path.join(cls.work, board.name)
            os.makedirs(folders[board.name])
            dos_drive.write_into_folder(folders[board.name],
                                        {"/" + n: d for n, d in board.files.items()})
        dos = os.path.join(cls.work, "dos")
        os.makedirs(dos)
        for program in ("KVZ-XFER.EXE", "KVZFAULT.EXE"):
            shutil.copy(os.path.join(DOS_BUILD, program), dos)
        dos_drive.write_into_folder(dos, {**dos_drive.system_files([], dosbox.LAST),
                                          "/DOSBOX.CON": dosbox.SETTINGS.encode()})
        folders["dos"] = dos
        cls.guest = linux_guest.Guest(CACHE, {"dosbox": shutil.which("dosbox")}, cls.work,
                                      folders)
        cls.disks = []
        for file_system in file_systems.HOST_FOLDER_FILE_SYSTEMS:
            for board in cls.boards:
                for plant in (None, PLANT):
                    cls.disks.append(Disk(cls.work, len(cls.disks), file_system, board, plant))
        # A starved guest may pass the 30 s of the writeback between a run's close and its
        # renames, and then write the list first by chance: another program's sync of the
        # folder right after the run commits the renames before the writeback every time.
        for plant in (None, PLANT):
            cls.disks.append(Disk(cls.work, len(cls.disks), file_system_named("ext4"),
                                  cls.boards[0], plant, synced=True))
        script, files = "".join(d.set_up() for d in cls.disks) + "".join(
            mount_lines(d.file_system, d.device, "/mnt/%d" % d.index) + "\n"
            for d in cls.disks), {}
        for d in cls.disks:
            lines, batch = dosbox_lines(batch_runs([(
                "/mnt/%d" % d.index, "KVZFAULT.EXE" if d.plant else "KVZ-XFER.EXE", d.plant,
                "RUN%d" % d.index)]), "RUN%d" % d.index)
            script += lines + ("sync /mnt/%d/BBS\n" % d.index if d.synced else "")
            files.update(batch)
        script += EXIT_LINES + "sleep %d\n" % WAIT_SECONDS
        cls.console = cls.guest.boot(script, [(d.image, d.log) for d in cls.disks],
                                     idle=WAIT_SECONDS + 30, memory=512, files=files)
        cls.results = cls.judge_every_state()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def state_image(cls, disk, writes, count, path):
        copy_sparse(disk.base, path)
        write_over(path, writes[:count])

    @classmethod
    def judge_every_state(cls):
        """{disk: (the run's writes, {prefix length: what the board's folder holds})}, as
        read_listing gives it, or None where the guest cannot mount the state; a boot
        mounts DISKS_A_BOOT states, one after the other."""
        pending, results = [], {}
        for disk in cls.disks:
            writes = disk.writes_of_the_run()
            results[disk] = (writes, {})
            # Flushes change nothing on the disk: only the prefixes that end in a write.
            for count in range(len(writes) + 1):
                if count == 0 or not writes[count - 1].flush:
                    pending.append((disk, count))
        for start in range(0, len(pending), DISKS_A_BOOT):
            chunk = pending[start:start + DISKS_A_BOOT]
            images, script = [], ""
            for slot, (disk, count) in enumerate(chunk):
                image = os.path.join(cls.work, "state%d.img" % slot)
                cls.state_image(disk, results[disk][0], count, image)
                images.append(image)
                folder = "/mnt/s%d" % slot
                script += "if %s; then\n%sumount %s\nelse echo \"s%d unmountable\"; fi\n" % (
                    mount_lines(disk.file_system, device(slot), folder),
                    listing_lines("s%d" % slot, folder), folder, slot)
            console = cls.guest.boot(script, images, memory=512)
            for slot, (disk, count) in enumerate(chunk):
                names = None if "s%d unmountable" % slot in console else read_listing(
                    console, "s%d" % slot, disk.board)
                results[disk][1][count] = names
            for image in images:
                os.remove(image)
        return results

    @staticmethod
    def why_bad(board, names):
        """Why a state loses the list, or None."""
        if names is None:
            return "the disk does not mount"
        listed, kept = names.get("XFERS.PCB"), names.get("XFERS.OLD")
        if listed is not None and listed not in (board.old, board.new):
            return "XFERS.PCB holds %s" % board.describe(listed)
        if listed is None and kept not in (board.old, board.new):
            return "no XFERS.PCB, and XFERS.OLD holds %s" % board.describe(kept)
        return None

    def kind(self, board, names):
        """What a state holds, as a later run meets it."""
        if names is None:
            return ("unmountable",)
        ours = tuple(sorted(n for n in names if n not in BOARD_NAMES))
        return (board.describe(names.get("XFERS.PCB")), board.describe(names.get("XFERS.OLD")),
                ours)

    def test_every_cut_keeps_a_whole_list_and_a_later_run_makes_the_new_one(self):
        exits = exit_codes(self.console)
        self.assertEqual({"RUN%d" % d.index: "0" for d in self.disks}, exits)
        report, caught = [], set()
        for disk, (writes, states) in self.results.items():
            bad = {count: self.why_bad(disk.board, names) for count, names in states.items()}
            bad = {count: why for count, why in bad.items() if why}
            report.append("%s  writes %3d flushes %2d states %3d without a whole list %3d%s" % (
                disk.label(), sum(not w.flush for w in writes), sum(w.flush for w in writes),
                len(states), len(bad), "" if not bad else "  (%s)" % sorted(set(bad.values()))))
            final = states[max(states)]
            if disk.plant:
                if bad:
                    caught.add((disk.file_system.name, disk.board.name, disk.synced))
                continue
            with self.subTest(disk.label()):
                self.assertEqual({}, bad)
                self.assertEqual(disk.board.new, final.get("XFERS.PCB"))
                self.assertEqual(sorted(BOARD_NAMES), sorted(final))
        print("\n" + "\n".join(report))
        # The planted build leaves the host to write the list when it likes: ext4's journal
        # then names the new list before its data is on the disk, and the synced folder
        # shows it whatever the guest's speed.
        self.assertIn(("ext4", self.boards[0].name, True), caught)
        self.later_runs()

    def later_runs(self):
        """One state of each kind, of each disk, gets a later run of the build as built."""
        kinds = []
        for disk, (writes, states) in self.results.items():
            seen = set()
            for count, names in sorted(states.items()):
                kind = self.kind(disk.board, names)
                if names is not None and kind not in seen:
                    seen.add(kind)
                    kinds.append((disk, count, kind))
        print("%d states of %d kinds had a later run" % (
            sum(len(states) for _, states in self.results.values()), len(kinds)))
        # XFS and btrfs mount no two copies of one file system at once: a boot takes one
        # state of each disk.
        while kinds:
            chunk, kinds = one_a_disk(kinds)
            images, script, runs = [], "", []
            for slot, (disk, count, kind) in enumerate(chunk):
                image = os.path.join(self.work, "later%d.img" % slot)
                self.state_image(disk, self.results[disk][0], count, image)
                images.append(image)
                script += mount_lines(disk.file_system, device(slot), "/mnt/k%d" % slot) + "\n"
                runs.append(("/mnt/k%d" % slot, "KVZ-XFER.EXE", None, "LATER%d" % slot))
            lines, files = dosbox_lines(batch_runs(runs))
            script += lines + EXIT_LINES + "".join(listing_lines("k%d" % slot, "/mnt/k%d" % slot)
                                      for slot in range(len(chunk)))
            console = self.guest.boot(script, images, memory=512, files=files)
            exits = exit_codes(console)
            for slot, (disk, count, kind) in enumerate(chunk):
                with self.subTest("%s from %s" % (disk.label(), kind)):
                    self.assertEqual("0", exits.get("LATER%d" % slot))
                    names = read_listing(console, "k%d" % slot, disk.board)
                    self.assertEqual(disk.board.new, names.get("XFERS.PCB"))
                    self.assertNotIn("XFERS.OLD", names)
            for image in images:
                os.remove(image)


def one_a_disk(kinds):
    """(a boot's share of `kinds`, the rest): at most one state of each disk."""
    chunk, rest, disks = [], [], set()
    for kind in kinds:
        if kind[0] in disks or len(chunk) == DISKS_A_BOOT:
            rest.append(kind)
        else:
            disks.add(kind[0])
            chunk.append(kind)
    return chunk, rest


def exit_codes(console):
    """{TAG: exit code} of the runs that dosbox_lines printed."""
    found = {}
    for line in console.splitlines():
        if line.startswith("guest: ") and " exit " in line:
            tag, code = line[len("guest: "):].split(" exit ")
            found[tag] = code.strip()
    return found


def sha(data):
    return hashlib.sha256(data).hexdigest()


if __name__ == "__main__":
    unittest.main(verbosity=2)
