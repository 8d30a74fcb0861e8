"""Debian's DOSBox as every test and benchmark runs it, written once: headless, at full
speed, its settings and home in a folder of the run's own, with drive C: a host folder or
a hard-disk image on DOSBox's own FAT (imgmount). C:\\ALL.BAT runs and ends the session.
The C++ machines drive it through its command line,

  dosbox.py run FOLDER BATCH SECONDS [--image] [--mount LETTER HOST-FOLDER ...]

which runs the lines of the file BATCH with C: the folder FOLDER (with --image, an image
made from it and read back into it afterwards) and SECONDS of the processor (emulator.py),
and reports the end as dos_drive.report does.

DOSBox writes an image itself, a sector at a time, after a seek: laying the first k writes
over the image as it was gives the disk as a power cut after the k-th write leaves it.
"""
import os
import re
import shutil
import sys
import tempfile

import dos_drive
import emulator
import fat_disk

SETTINGS = "[cpu]\ncycles=max\n[speaker]\npcspeaker=false\n"
# ALL.BAT's last line ends the session.
LAST = "exit\r\n"


def image_mount(letter, image):
    """The DOSBox command that mounts a disk image made by fat_disk as drive `letter`, or as
    a BIOS disk alone for a `letter` of "2" (the first BIOS hard disk) or "3"."""
    return "imgmount %s %s -size 512,%d,%d,%d -t hdd -fs %s" % (
        letter, image, fat_disk.SECTORS_PER_TRACK, fat_disk.HEADS,
        os.path.getsize(image) // (512 * fat_disk.HEADS * fat_disk.SECTORS_PER_TRACK),
        "none" if letter.isdigit() else "fat")


# What DOSBox needs around it to run without a screen or a sound card.
ENVIRONMENT = {"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}


def command(settings, mounts, drive="C"):
    """The command line that runs `drive`:\\ALL.BAT with the settings file `settings`, after
    the DOSBox commands `mounts`."""
    line = ["dosbox", "-noconsole", "-conf", settings]
    for mount in mounts:
        line += ["-c", mount]
    return line + ["-c", drive + ":", "-c", drive + ":\\ALL.BAT"]


def session(mounts, seconds, log=None):
    """Runs C:\\ALL.BAT after the DOSBox commands `mounts` (the first makes drive C:);
    `log` keeps strace's log of DOSBox's writes. The seconds it used when the session ended
    itself, or None."""
    home = tempfile.mkdtemp(prefix="kvz-dosbox-")
    try:
        settings = os.path.join(home, "dosbox.conf")
        with open(settings, "w") as f:
            f.write(SETTINGS)
        line = command(settings, mounts)
        if log:
            line = ["strace", "-f", "-o", log, "-e", "trace=openat,lseek,write,close",
                    "-e", "write=all"] + line
        done = emulator.run(line, seconds, output=False,
                            env=dict(os.environ, HOME=home, **ENVIRONMENT))
        return done.seconds if done and done.status == 0 else None
    finally:
        shutil.rmtree(home, ignore_errors=True)


def run_folder(folder, batch, seconds, image=False, mounts=()):
    """Runs `batch` with C: the host folder `folder`, or with `image`, an image made from it
    and read back into it; `mounts` are more drives ((letter, host folder)). The seconds it
    used when the session ended itself, or None."""
    dos_drive.write_into_folder(folder, dos_drive.system_files(batch, LAST))
    more = ["mount %s %s" % mount for mount in mounts]
    if not image:
        return session(["mount c " + folder] + more, seconds)
    work = tempfile.mkdtemp(prefix="kvz-dosbox-image-")
    try:
        disk = os.path.join(work, "C.IMG")
        fat_disk.make_disk_from_folder(folder, disk)
        used = session([image_mount("c", disk)] + more, seconds)
        fat_disk.read_disk_into_folder(disk, folder)
        return used
    finally:
        shutil.rmtree(work)


class Machine:
    """DOSBox with the calls of freedos.Machine: C: a host folder that holds the programs,
    ALL.BAT and the errorlevel ladder; D: a hard-disk image on DOSBox's own FAT."""

    def __init__(self, work, dos_build):
        self.work, self.dos_build = work, dos_build

    def system_disk(self, batch, programs, files=None):
        """C:, as a host folder holding the programs, ALL.BAT and `files`."""
        system = os.path.join(self.work, "dosbox-c")
        shutil.rmtree(system, ignore_errors=True)
        os.makedirs(system)
        for program in programs:
            shutil.copy(os.path.join(self.dos_build, program), system)
        dos_drive.write_into_folder(system, {**dos_drive.system_files(batch, LAST),
                                             **(files or {})})
        return system

    def boot(self, system, disks, log=None, seconds=120, bios_disk=None):
        """Runs C:\\ALL.BAT with the one image of `disks` as D: (the second BIOS hard disk);
        `bios_disk` is an image for the first, with no drive letter. `log` keeps strace's log
        of DOSBox's writes. True when the session ended itself."""
        (disk,) = disks
        # The BIOS disk first: DOSBox does not end a session where it comes after D:.
        mounts = ["mount c " + system] + ([image_mount("2", bios_disk)] if bios_disk else [])
        mounts.append(image_mount("d", disk))
        return session(mounts, seconds, log) is not None


def run(work, disk, batch, dos_build, programs, strace_log=None, bios_disk=None):
    """Runs `batch` in DOSBox, C: a host folder with `programs`, D: the image `disk`;
    returns the C: folder. `strace_log` keeps strace's log of DOSBox's writes; `bios_disk`
    is an image for the first BIOS hard disk."""
    machine = Machine(work, dos_build)
    system = machine.system_disk(batch, programs)
    if not machine.boot(system, [disk], log=strace_log, bios_disk=bios_disk):
        raise RuntimeError("DOSBox did not end its session")
    return system


def read_writes(strace_log, image):
    """[(offset, bytes)] of every write to `image` in strace's log, in order."""
    writes, descriptors, offsets, pending = [], set(), {}, None
    with open(strace_log, errors="replace") as f:
        for line in f:
            # " | 00010  45 4e ... 43  EN\FILE27..C:\PC |": 16 bytes in 49 columns, then text.
            dump = re.match(r"\s*\| [0-9a-f]{5}  (.{49})", line)
            if dump:
                if pending is not None:
                    pending[1].extend(bytes.fromhex("".join(dump.group(1).split())))
                continue
            if pending is not None:
                writes.append((pending[0], bytes(pending[1])))
                pending = None
            call = re.match(r"\d+ +(\w+)\((\d+|AT_FDCWD), ?(.*)\) += (-?\d+)", line)
            if not call:
                continue
            name, fd, rest, result = call.group(1), call.group(2), call.group(3), int(
                call.group(4))
            if name == "openat" and ('"%s"' % image) in rest and result >= 0:
                descriptors.add(result)
                offsets[result] = 0
            elif fd.isdigit() and int(fd) in descriptors:
                fd = int(fd)
                if name == "lseek":
                    offsets[fd] = result
                elif name == "write" and result > 0:
                    pending = (offsets[fd], bytearray())
                    offsets[fd] += result
                elif name == "close":
                    descriptors.discard(fd)
    if pending is not None:
        writes.append((pending[0], bytes(pending[1])))
    return writes


def main(arguments):
    """The command line's run; its exit status."""
    folder, batch, seconds = arguments[:3]
    image, mounts, rest = False, [], list(arguments[3:])
    while rest:
        if rest[0] == "--image":
            image, rest = True, rest[1:]
        elif rest[0] == "--mount" and len(rest) > 2:
            mounts.append((rest[1], rest[2]))
            rest = rest[3:]
        else:
            sys.exit(__doc__)
    used = run_folder(folder, dos_drive.read_batch(batch), float(seconds), image, mounts)
    return dos_drive.report(used is not None, used)


if __name__ == "__main__":
    if len(sys.argv) < 5 or sys.argv[1] != "run":
        sys.exit(__doc__)
    sys.exit(main(sys.argv[2:]))
