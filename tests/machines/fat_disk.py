"""The hard-disk images the DOS machines boot or mount: one FAT16 partition from sector 63,
as FreeDOS needs a partition table to see a disk and DOSBox's imgmount reads one.

Usage (the C++ machines): fat_disk.py make FOLDER IMAGE | fat_disk.py read IMAGE FOLDER
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

CYLINDERS, HEADS, SECTORS_PER_TRACK = 40, 16, 63  # 20 MiB
SECTORS = CYLINDERS * HEADS * SECTORS_PER_TRACK
PARTITION = SECTORS_PER_TRACK * 512


def mtools(*arguments):
    return subprocess.run(list(arguments), check=True, stdout=subprocess.PIPE,
                          env=dict(os.environ, MTOOLS_SKIP_CHECK="1")).stdout


def partition(image):
    """mtools' name for the partition of `image`."""
    return "%s@@%d" % (image, PARTITION)


def make_empty_disk(image):
    """The disk with its partition table and an empty FAT16 file system."""
    mbr = bytearray(512)

    def chs(lba):
        cylinder = lba // (HEADS * SECTORS_PER_TRACK)
        head, sector = lba // SECTORS_PER_TRACK % HEADS, lba % SECTORS_PER_TRACK + 1
        return bytes([head, (cylinder >> 2 & 0xC0) | sector, cylinder & 0xFF])
    mbr[446:462] = b"\x80" + chs(SECTORS_PER_TRACK) + b"\x06" + chs(SECTORS - 1) + struct.pack(
        "<II", SECTORS_PER_TRACK, SECTORS - SECTORS_PER_TRACK)
    mbr[510:512] = b"\x55\xaa"
    with open(image, "wb") as f:
        f.write(mbr)
        f.truncate(SECTORS * 512)
    mtools("mformat", "-i", partition(image), "-t", str(CYLINDERS), "-h", str(HEADS), "-s",
           str(SECTORS_PER_TRACK), "-H", str(SECTORS_PER_TRACK), "::")


def copy_folder(folder, image):
    """Copies what `folder` holds onto the disk, with its times."""
    names = [os.path.join(folder, n) for n in sorted(os.listdir(folder))]
    if names:
        mtools("mcopy", "-s", "-m", "-i", partition(image), *names, "::/")


def make_disk(image, files):
    """A disk holding `files` ({"/B/NAME": bytes})."""
    make_empty_disk(image)
    stage = tempfile.mkdtemp()
    try:
        for path, data in files.items():
            host = os.path.join(stage, path.lstrip("/"))
            os.makedirs(os.path.dirname(host), exist_ok=True)
            with open(host, "wb") as f:
                f.write(data)
        copy_folder(stage, image)
    finally:
        shutil.rmtree(stage)


def make_disk_from_folder(folder, image):
    """A disk holding the files of `folder`, names in upper case as DOS writes them (mtools
    adds a long name for any other, which FreeDOS ignores) and times kept."""
    make_empty_disk(image)
    stage = tempfile.mkdtemp()
    try:
        for top, folders, names in os.walk(folder):
            relative = os.path.relpath(top, folder)
            target = os.path.join(stage, "" if relative == "." else relative.upper())
            os.makedirs(target, exist_ok=True)
            for name in names:
                shutil.copy2(os.path.join(top, name), os.path.join(target, name.upper()))
        copy_folder(stage, image)
    finally:
        shutil.rmtree(stage)


def read_disk_into_folder(image, folder):
    """Replaces what `folder` holds with the files of the disk."""
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
    listing = mtools("mdir", "-b", "-i", partition(image), "::/")
    if listing.strip():
        mtools("mcopy", "-s", "-n", "-m", "-i", partition(image), "::/*", folder)


def cut_partition(disk_bytes, image):
    """Writes the FAT16 partition of a disk made here to `image`, for the checker."""
    with open(image, "wb") as f:
        f.write(disk_bytes[PARTITION:])
    return image


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "make":
        make_disk_from_folder(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "read":
        read_disk_into_folder(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
