"""Disk images of the file systems that boards keep their drive on, read back on the host.

Each `FileSystem` makes an empty image with the file system's own mkfs, reads a file and a
folder's names from an image without mounting it, and runs the file system's own checker.
ext4 is read with debugfs after e2fsck has replayed the journal as the next mount would;
FAT with mtools; exFAT with the small reader below, since no Debian tool reads it unmounted.
"""
import os
import re
import shutil
import struct
import subprocess

IMAGE_BYTES = 32 << 20


def output(command, env=None):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    return done.returncode, done.stdout.decode(errors="replace")


class Check:
    """What a file system's checker said of an image: the names of the files it finds damaged
    ("?" for damage it does not pin on a file), those whose exFAT entry set a cut tore in two,
    and the clusters that no file holds."""

    def __init__(self, text, damaged=(), lost_clusters=0, torn=()):
        self.text, self.damaged, self.lost_clusters = text, set(damaged), lost_clusters
        self.torn = set(torn)


class Ext4:
    name, mount_type, size = "ext4", "ext4", IMAGE_BYTES

    def make(self, image):
        with open(image, "wb") as f:
            f.truncate(self.size)
        subprocess.run(["mkfs.ext4", "-q", "-F", "-b", "4096", image], check=True)

    def prepare(self, image):
        """Replays the journal and the orphan list as the next mount would; returns what
        e2fsck found beyond that."""
        status, text = output(["e2fsck", "-fy", image])
        # A replay alone ends in 0 or 1; anything else is damage.
        if status not in (0, 1):
            return Check(text, "?")
        status, text = output(["e2fsck", "-fn", image])
        return Check(text, "?" if status else ())

    def read(self, image, path):
        done = subprocess.run(["debugfs", "-R", "cat " + path, image], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
        if b"File not found" in done.stderr:
            return None
        return done.stdout

    def names(self, image, folder):
        status, text = output(["debugfs", "-R", "ls -p " + folder, image])
        names = []
        for line in text.splitlines():
            fields = line.split("/")
            if len(fields) >= 7 and fields[5] not in (".", ".."):
                names.append(fields[5])
        return sorted(names)


class Fat:
    mount_type = "vfat"

    # What fsck.fat says of a disk cut off in the middle of a run without naming damage: the
    # dirty bit, a stale free count, a second FAT or boot sector one write behind, and the
    # lost clusters that it (or CHKDSK) reclaims.
    HARMLESS = re.compile(
        r"fsck\.fat \d|Checking we can access|Dirty bit is set|Fs was not properly|\s*Automatically "
        r"removing dirty|Leaving filesystem unchanged|\S+: \d+ files, |Free cluster summary wrong|"
        r"FATs differ but appear to be intact|\s*Using first FAT|There are differences between "
        r"boot sector and its backup|This is mostly harmless|\s*[0-9a-f]+:[0-9a-f]+/[0-9a-f]+$|"
        r"\s*Not automatically fixing|Reclaimed \d+ unused|Warning: Filesystem is FAT32 according|"
        r"\s*but has only \d+ clusters|\s*This may lead to problems|\s*Auto-correcting|"
        r"\s*\d+ -> \d+|\s*Correcting")

    def __init__(self, bits):
        self.bits = bits
        self.name = "vfat (FAT%d)" % bits
        # FAT32 needs 65525 clusters: 40 MiB of one-sector clusters.
        self.size = (40 << 20) if bits == 32 else IMAGE_BYTES

    def make(self, image):
        if os.path.exists(image):
            os.remove(image)
        extra = ["-s", "1"] if self.bits == 32 else []
        subprocess.run(["mkfs.fat", "-C", "-F", str(self.bits)] + extra +
                       [image, str(self.size // 1024)], check=True, stdout=subprocess.DEVNULL)

    def prepare(self, image):
        status, text = output(["fsck.fat", "-n", image])
        lost = sum(int(count) for count in re.findall(r"Reclaimed (\d+) unused cluster", text))
        damaged, path = set(), None
        for line in text.splitlines():
            if line.startswith("/"):
                path = os.path.basename(line.strip()).upper()
                # "/B/ONE  and", then "/B/OTHER" and "  share clusters.": both are damaged.
                if path.endswith(" AND"):
                    path = path[:-4].strip()
                    damaged.add(path)
            elif path and line.startswith("  ") and not self.HARMLESS.match(line):
                damaged.add(path)
            elif line.strip() and not self.HARMLESS.match(line):
                path = None
                damaged.add("?")
        return Check(text, damaged, lost)

    def mtools(self, *arguments):
        env = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="0")
        done = subprocess.run(list(arguments), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              env=env)
        return done.returncode, done.stdout

    def read(self, image, path):
        status, data = self.mtools("mtype", "-i", image, "::" + path)
        return data if status == 0 else None

    def names(self, image, folder):
        status, data = self.mtools("mdir", "-b", "-i", image, "::" + folder)
        if status != 0:
            return []
        return sorted(os.path.basename(line.rstrip("/")) for line in
                      data.decode(errors="replace").splitlines() if line.strip())


class ExFat:
    """exFAT, read by following the boot sector, the FAT and the directory entry sets."""
    name, mount_type, size = "exFAT", "exfat", IMAGE_BYTES

    def make(self, image):
        with open(image, "wb") as f:
            f.truncate(self.size)
        subprocess.run(["mkfs.exfat", image], check=True, stdout=subprocess.DEVNULL)

    def prepare(self, image):
        status, text = output(["fsck.exfat", "-n", image])
        damaged, torn = set(), set()
        for line in text.splitlines():
            found = re.match(r"ERROR: (\S*): (.*)", line)
            if not found:
                continue
            # A file's entry set that straddles two sectors, with one of them written: the
            # checksum is wrong, and the entries after the first are strays.
            at = re.search(r"checksum of a file is wrong at 0x([0-9a-f]+)", found.group(2))
            if at:
                name = self.entry_set_at(image, found.group(1), int(at.group(1), 16))
                torn.add(name.upper() if name is not None else "?")
            elif not re.match(r"unknown entry type 0xc[01] ", found.group(2)):
                damaged.add(os.path.basename(found.group(1)).upper() or "?")
        if status != 0 and not damaged and not torn:
            damaged.add("?")
        return Check(text, damaged, torn=torn)

    def geometry(self, disk):
        boot = disk[:512]
        fat_offset, _, heap_offset, _, root = struct.unpack_from("<5I", boot, 80)
        sector = 1 << boot[108]
        return fat_offset * sector, heap_offset * sector, sector << boot[109], root

    def chain(self, disk, first, contiguous, length):
        """The disk offsets of a file's clusters."""
        fat, heap, cluster_size, _ = self.geometry(disk)
        count = max(1, -(-length // cluster_size))
        cluster, offsets = first, []
        while 2 <= cluster < 0xFFFFFFF7 and len(offsets) < count:
            offsets.append(heap + (cluster - 2) * cluster_size)
            cluster = cluster + 1 if contiguous else struct.unpack_from("<I", disk,
                                                                      fat + 4 * cluster)[0]
        return offsets, cluster_size

    def clusters(self, disk, first, contiguous, length):
        offsets, cluster_size = self.chain(disk, first, contiguous, length)
        return b"".join(disk[at:at + cluster_size] for at in offsets)[:length]

    def entry_set_at(self, image, folder, offset):
        """The name of the file whose entry set starts at `offset` in `folder`, or None."""
        disk, place = self.lookup(image, folder)
        if place is None or not place[3]:
            return None
        offsets, cluster_size = self.chain(disk, *place[:3])
        for entry in self.entries(disk, *place[:3], torn_too=True):
            position = entry[5]
            if offsets[position // cluster_size] + position % cluster_size == offset:
                return entry[0]
        return None

    @staticmethod
    def checksum(entry_set):
        total = 0
        for index, byte in enumerate(entry_set):
            if index not in (2, 3):
                total = (((total & 1) << 15) + (total >> 1) + byte) & 0xFFFF
        return total

    def entries(self, disk, first, contiguous, length, torn_too=False):
        """(name, first cluster, contiguous, valid length, is folder, position) of a folder's
        files, `position` the byte in the folder where the file's entry set starts. A set
        whose checksum is wrong, as a cut in the middle of its writes leaves it, is no file:
        the driver and the checker refuse it. `torn_too` lists it all the same."""
        data = self.clusters(disk, first, contiguous, length)
        found, at = [], 0
        while at + 32 <= len(data) and data[at] != 0:
            if data[at] == 0x85:
                count, attributes = data[at + 1], struct.unpack_from("<H", data, at + 4)[0]
                entry_set = data[at:at + 32 * (count + 1)]
                whole = struct.unpack_from("<H", entry_set, 2)[0] == self.checksum(entry_set)
                stream = entry_set[32:64]
                flags, name_length = stream[1], stream[3]
                valid = struct.unpack_from("<Q", stream, 8)[0]
                first_cluster = struct.unpack_from("<I", stream, 20)[0]
                data_length = struct.unpack_from("<Q", stream, 24)[0]
                name = b"".join(entry_set[32 * i + 2:32 * i + 32] for i in range(2, count + 1))
                name = name.decode("utf-16-le", errors="replace")[:name_length]
                is_folder = bool(attributes & 0x10)
                if whole or torn_too:
                    found.append((name, first_cluster, bool(flags & 2),
                                  data_length if is_folder else valid, is_folder, at))
                at += 32 * count
            at += 32
        return found

    def lookup(self, image, path):
        with open(image, "rb") as f:
            disk = f.read()
        _, _, cluster_size, root = self.geometry(disk)
        place = (root, False, 1 << 20, True)
        for part in [p for p in path.split("/") if p]:
            if not place[3]:
                return disk, None
            matches = [e for e in self.entries(disk, *place[:3]) if e[0].upper() == part.upper()]
            if not matches:
                return disk, None
            place = matches[0][1:5]
        return disk, place

    def read(self, image, path):
        disk, place = self.lookup(image, path)
        if place is None or place[3]:
            return None
        return self.clusters(disk, *place[:3]) if place[2] else b""

    def names(self, image, folder):
        disk, place = self.lookup(image, folder)
        if place is None or not place[3]:
            return []
        return sorted(e[0] for e in self.entries(disk, *place[:3]))


FILE_SYSTEMS = [Ext4(), Fat(16), Fat(32), ExFat()]


class Xfs:
    """XFS, made with mkfs.xfs's defaults but for a small log, and read by the guest's
    kernel, which alone replays its log."""
    name, mount_type, size = "XFS", "xfs", 300 << 20

    def make(self, image):
        with open(image, "wb") as f:
            f.truncate(self.size)
        # mkfs.xfs gives any disk a 64 MiB log and refuses a smaller one outside its own
        # test suite; an 8 MiB log keeps every state of the disk small. The log's size sets
        # when a full log forces a write, which a run's few changes never reach.
        env = dict(os.environ, TEST_DIR="1", TEST_DEV="1", QA_CHECK_FS="1")
        subprocess.run(["mkfs.xfs", "-q", "-f", "-l", "size=8m", image], check=True, env=env)


class Btrfs:
    """btrfs, made with mkfs.btrfs's defaults, on its smallest disk."""
    name, mount_type, size = "btrfs", "btrfs", 114294784

    def make(self, image):
        with open(image, "wb") as f:
            f.truncate(self.size)
        subprocess.run(["mkfs.btrfs", "-q", "-f", image], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


# The file systems a Linux host keeps an emulator's drive folder on.
HOST_FOLDER_FILE_SYSTEMS = [Ext4(), Xfs(), Btrfs()]


def tools_missing():
    """The Debian packages whose tools are not on this machine."""
    needed = {"debugfs": "e2fsprogs", "mkfs.fat": "dosfstools", "mtype": "mtools",
              "mkfs.exfat": "exfatprogs", "qemu-system-x86_64": "qemu-system-x86",
              "mkfs.xfs": "xfsprogs", "mkfs.btrfs": "btrfs-progs"}
    return sorted({package for tool, package in needed.items() if not shutil.which(tool)})
