"""Debian's DOSBox with a hard-disk image on its own FAT as drive D: (imgmount), and the
writes it makes to the image, read from strace's log in the order DOSBox made them.

DOSBox writes the image itself, a sector at a time, after a seek: laying the first k writes
over the image as it was gives the disk as a power cut after the k-th write leaves it.
"""
import os
import re
import shutil
import subprocess

import freedos


def run(work, disk, batch, dos_build, programs, strace_log=None):
    """Runs `batch` in DOSBox, C: a host folder with `programs`, D: the image `disk`; returns
    the C: folder. `strace_log` keeps strace's log of DOSBox's writes."""
    system = os.path.join(work, "dosbox-c")
    shutil.rmtree(system, ignore_errors=True)
    os.makedirs(system)
    for program in programs:
        shutil.copy(os.path.join(dos_build, program), system)
    with open(os.path.join(system, "ERRLVL.BAT"), "w", newline="") as f:
        f.write(freedos.ERROR_LEVEL)
    with open(os.path.join(system, "ALL.BAT"), "w", newline="") as f:
        f.write("@echo off\r\n" + "\r\n".join(batch) + "\r\nexit\r\n")
    conf = os.path.join(work, "dosbox.conf")
    with open(conf, "w") as f:
        f.write("[cpu]\ncycles=max\n")
    cylinders = freedos.SECTORS // (16 * 63)
    command = ["dosbox", "-noconsole", "-conf", conf, "-c", "mount c " + system,
               "-c", "imgmount d %s -size 512,63,16,%d -t hdd -fs fat" % (disk, cylinders),
               "-c", "c:", "-c", "C:\\ALL.BAT"]
    if strace_log:
        command = ["strace", "-f", "-o", strace_log, "-e", "trace=openat,lseek,write,close",
                   "-e", "write=all"] + command
    subprocess.run(command, timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True, env=dict(os.environ, SDL_VIDEODRIVER="dummy",
                                        SDL_AUDIODRIVER="dummy"))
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
