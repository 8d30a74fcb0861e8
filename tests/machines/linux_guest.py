"""A Linux guest in QEMU that runs our Linux build on a disk whose every write is logged.

The guest is Debian's kernel and busybox in an initramfs made here (nothing but `apt-get
download` and `dpkg-deb`, cached in the build tree). Its /init loads the virtio and file
system modules, runs the boot's script and resets the machine at once, with no sync and no
unmount, as a power cut would. QEMU's blklogwrites driver logs each write and flush that
reaches the disk, in order.
"""
import fcntl
import gzip
import io
import os
import re
import shutil
import subprocess
import tempfile

import emulator
import qemu
from qemu import SECTOR
# One sector that a boot script writes past the file system, with dd, to mark a place in
# the disk's log.
MARKER = b"kvz-xfer guest marker\n".ljust(SECTOR, b".")


def marker_line(device, sector):
    """The guest's line that writes MARKER to `sector` of `device`."""
    return "dd if=/marker of=%s bs=512 seek=%d count=1 2>/dev/null" % (device, sector)


def split_at_marker(log, sector):
    """(the requests up to and with the marker at `sector`, those after it) of a disk's log."""
    entries = qemu.read_log(log)
    (at,) = [i for i, e in enumerate(entries) if e.sector == sector and e.data]
    return entries[:at + 1], entries[at + 1:]


# A guest's script may wait on the kernel's own timers (a sleep, the writeback), so it may
# wait for nothing longer than a DOS machine.
IDLE_SECONDS = 30

MODULES = [
    "virtio_ring", "virtio", "virtio_pci_legacy_dev", "virtio_pci_modern_dev", "virtio_pci",
    "virtio_blk", "crc16", "crc32c_generic", "libcrc32c", "mbcache", "jbd2", "ext4", "fat",
    "vfat", "nls_cp437", "nls_utf8", "nls_ascii", "exfat", "xfs", "raid6_pq", "xor",
    "zstd_compress", "btrfs",
]

INIT = """#!/bin/sh
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for module in %s; do insmod /modules/$module.ko 2>/dev/null; done
n=0
while [ ! -b /dev/vda ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n+1)); done
echo "guest: ready"
sh /boot.sh
echo "guest: reset"
echo b > /proc/sysrq-trigger
""" % " ".join(MODULES)


def run(command, **kwargs):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          **kwargs).stdout.decode(errors="replace")


def kernel_package():
    """The exact kernel package that Debian's linux-image-amd64 names."""
    found = re.search(r"Depends: (linux-image-[0-9][^\s]*-amd64)\b",
                      run(["apt-cache", "depends", "linux-image-amd64"]))
    if not found:
        raise RuntimeError("apt-cache names no kernel for linux-image-amd64 (run apt-get update)")
    return found.group(1)


def fetch_packages(cache):
    """Downloads and unpacks the kernel and busybox once; returns (vmlinuz, modules, busybox).
    Tests that start together wait for the one that downloads."""
    os.makedirs(cache, exist_ok=True)
    with open(os.path.join(cache, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        return unpacked_packages(cache)


def unpacked_packages(cache):
    kernel_tree, busybox_tree = os.path.join(cache, "kernel"), os.path.join(cache, "busybox")
    for package, tree in ((None, kernel_tree), ("busybox-static", busybox_tree)):
        if os.path.isdir(tree):
            continue
        package = package or kernel_package()
        download = tempfile.mkdtemp(dir=cache)
        os.chmod(download, 0o777)  # apt's download user writes there
        run(["apt-get", "download", package], cwd=download)
        (deb,) = [name for name in os.listdir(download) if name.endswith(".deb")]
        run(["dpkg-deb", "-x", os.path.join(download, deb), tree + ".new"])
        os.rename(tree + ".new", tree)
        shutil.rmtree(download)
    (vmlinuz,) = [os.path.join(kernel_tree, "boot", name)
                  for name in os.listdir(os.path.join(kernel_tree, "boot"))
                  if name.startswith("vmlinuz-")]
    modules = {}
    for folder, _, names in os.walk(os.path.join(kernel_tree, "lib", "modules")):
        for name in names:
            if name.endswith(".ko") and name[:-3] in MODULES:
                modules[name[:-3]] = os.path.join(folder, name)
    missing = set(MODULES) - set(modules)
    if missing:
        raise RuntimeError("the kernel package lacks " + ", ".join(sorted(missing)))
    return vmlinuz, modules, os.path.join(busybox_tree, "bin", "busybox")


class Cpio:
    """A newc archive, the initramfs format."""

    def __init__(self):
        self.data = io.BytesIO()
        self.inode = 1

    def add(self, path, mode, content=b""):
        name = path.encode() + b"\0"
        header = b"070701" + b"".join(b"%08X" % value for value in (
            self.inode, mode, 0, 0, 1, 0, len(content), 0, 0, 0, 0, len(name), 0))
        self.inode += 1
        self.data.write(header + name)
        self.data.write(b"\0" * (-(len(header) + len(name)) % 4))
        self.data.write(content)
        self.data.write(b"\0" * (-len(content) % 4))

    def folder(self, path):
        self.add(path, 0o40755)

    def file(self, path, content, executable=False):
        self.add(path, 0o100755 if executable else 0o100644, content)

    def link(self, path, target):
        self.add(path, 0o120777, target.encode())

    def bytes(self):
        self.add("TRAILER!!!", 0)
        return self.data.getvalue() + b"\0" * (-self.data.tell() % 512)


def libraries(program):
    """The shared libraries that `program` loads, as ldd names them."""
    found = []
    for line in run(["ldd", program]).splitlines():
        match = re.search(r"(/\S+) \(0x", line)
        if match:
            found.append(match.group(1))
    return found


class Guest:
    """A kernel and an initramfs holding busybox, the modules, the given programs (name: host
    path) and folders (name: host folder), and /marker."""

    def __init__(self, cache, programs, work, folders):
        self.vmlinuz, modules, busybox = fetch_packages(cache)
        self.work = work
        archive = Cpio()
        for folder in ("bin", "dev", "proc", "sys", "mnt", "modules", "lib", "lib64",
                       "lib/x86_64-linux-gnu", "tmp"):
            archive.folder(folder)
        with open(busybox, "rb") as f:
            archive.file("bin/busybox", f.read(), executable=True)
        for applet in ("sh", "mount", "umount", "insmod", "sleep", "sync", "echo", "cat", "ls",
                       "cp", "rm", "sha256sum", "date", "test", "[", "dd", "mkdir", "ln", "wc", "cut"):
            archive.link("bin/" + applet, "busybox")
        archive.file("init", INIT.encode(), executable=True)
        for name, path in modules.items():
            with open(path, "rb") as f:
                archive.file("modules/%s.ko" % name, f.read())
        shared = set()
        for name, path in programs.items():
            with open(path, "rb") as f:
                archive.file("bin/" + name, f.read(), executable=True)
            shared.update(libraries(path))
        for name, folder in folders.items():
            archive.folder(name)
            for file in sorted(os.listdir(folder)):
                with open(os.path.join(folder, file), "rb") as f:
                    archive.file(name + "/" + file, f.read())
        archive.file("marker", MARKER)
        made = {"lib", "lib64", "lib/x86_64-linux-gnu"}
        for path in sorted(shared):
            folder = os.path.dirname(path.lstrip("/"))
            for depth in range(1, folder.count("/") + 2):
                parent = "/".join(folder.split("/")[:depth])
                if parent not in made:
                    archive.folder(parent)
                    made.add(parent)
            with open(os.path.realpath(path), "rb") as f:
                archive.file(path.lstrip("/"), f.read(), executable=True)
        self.initrd = os.path.join(work, "initrd.gz")
        with open(self.initrd, "wb") as f:
            f.write(gzip.compress(archive.bytes(), 1))

    def boot(self, script, disks, seconds=240, idle=IDLE_SECONDS, memory=256, files=None):
        """Runs `script` (sh) in the guest with each disk as /dev/vda, vdb, ...; a disk given as
        (image, log) has its writes logged to `log`. `files` ({path: bytes}) are put in the
        guest's folders for this boot. The guest has `seconds` of the processor and may wait
        for nothing for `idle` seconds (emulator.py), and `memory` MiB. Returns the console's
        text."""
        extra = Cpio()
        extra.file("boot.sh", script.encode())
        for path, data in (files or {}).items():
            extra.file(path, data)
        # The kernel takes several archives one after the other.
        initrd = os.path.join(self.work, "boot.gz")
        with open(self.initrd, "rb") as base, open(initrd, "wb") as f:
            f.write(base.read())
            f.write(gzip.compress(extra.bytes(), 1))
        command = ["qemu-system-x86_64", "-machine", "q35", "-m", str(memory), "-display", "none",
                   "-no-reboot", "-serial", "stdio", "-monitor", "none", "-nodefaults",
                   "-kernel", self.vmlinuz, "-initrd", initrd,
                   "-append", "console=ttyS0 quiet panic=-1 loglevel=3"]
        for index, disk in enumerate(disks):
            image, log = disk if isinstance(disk, tuple) else (disk, None)
            command += qemu.disk(image, "disk%d" % index, "virtio-blk-pci,drive=%s", log)
        done = emulator.run(command, seconds, idle)
        if done is None:
            raise RuntimeError("the guest stopped making progress or used its %d s" % seconds)
        console = done.output.replace("\r", "")
        if "guest: reset" not in console:
            raise RuntimeError("the guest did not finish its script:\n" + console[-3000:])
        return console
