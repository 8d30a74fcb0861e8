"""Debian's DOSBox with a hard-disk image on its own FAT as drive D: (imgmount), and the
writes it makes to the image, read from strace's log in the order DOSBox made them.

DOSBox writes the image itself, a sector at a time, after a seek: laying the first k writes
over the image as it was gives the disk as a power cut after the k-th write leaves it.
"""
import os
import re
import shutil
import subprocess

import fat_disk
import freedos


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
        files = {"/ALL.BAT": ("@echo off\r\n" + "\r\n".join(batch) + "\r\nexit\r\n").encode(),
                 "/ERRLVL.BAT": freedos.ERROR_LEVEL.encode(), **(files or {})}
        for path, data in files.items():
            with open(os.path.join(system, path.lstrip("/")), "wb") as f:
                f.write(data)
        return system

    def boot(self, system, disks, log=None, timeout=120):
        """Runs C:\\ALL.BAT with the one image of `disks` as D:; `log` keeps strace's log of
        DOSBox's writes. True when the session ended itself."""
        (disk,) = disks
        conf = os.path.join(self.work, "dosbox.conf")
        with open(conf, "w") as f:
            f.write("[cpu]\ncycles=max\n")
        command = ["dosbox", "-noconsole", "-conf", conf, "-c", "mount c " + system,
                   "-c", "imgmount d %s -size 512,63,16,%d -t hdd -fs fat"
                   % (disk, fat_disk.CYLINDERS), "-c", "c:", "-c", "C:\\ALL.BAT"]
        if log:
            command = ["strace", "-f", "-o", log, "-e", "trace=openat,lseek,write,close",
                       "-e", "write=all"] + command
        try:
            subprocess.run(command, timeout=timeout, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True,
                           env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
        except (subprocess.TimeoutExpired, subprocess.CalledProcessError):
            return False
        return True


def run(work, disk, batch, dos_build, programs, strace_log=None):
    """Runs `batch` in DOSBox, C: a host folder with `programs`, D: the image `disk`; returns
    the C: folder. `strace_log` keeps strace's log of DOSBox's writes."""
    machine = Machine(work, dos_build)
    system = machine.system_disk(batch, programs)
    if not machine.boot(system, [disk], log=strace_log):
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
