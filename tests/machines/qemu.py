"""QEMU's disks as the test machines attach them: a disk, a disk whose every write is logged
(QEMU's blklogwrites driver), and the log read back in the order the disk saw the requests.
"""
import struct

SECTOR = 512
FLUSH_FLAG = 1


def disk(image, node, attached, log=None, log_size=256 << 20):
    """The arguments that attach `image` as block node `node` with `attached` (a -device
    template taking the node's name, such as "virtio-blk-pci,drive=%s"); with `log`, each
    write and flush that reaches the disk goes to `log` first, in order."""
    arguments = ["-blockdev", "driver=file,filename=%s,node-name=%s,cache.direct=off"
                 % (image, node)]
    if log:
        with open(log, "wb") as f:
            f.truncate(log_size)
        arguments += ["-blockdev", "driver=file,filename=%s,node-name=%s-log" % (log, node),
                      "-blockdev", "driver=blklogwrites,node-name=%s-w,file=%s,log=%s-log,"
                      "log-sector-size=%d" % (node, node, node, SECTOR)]
        node += "-w"
    return arguments + ["-device", attached % node]


class Write:
    """One logged request: a write of `data` at `sector`, or a flush."""

    def __init__(self, sector, data, flush):
        self.sector, self.data, self.flush = sector, data, flush


def read_log(path):
    """The requests in a blklogwrites log, in the order the disk saw them."""
    entries = []
    with open(path, "rb") as f:
        f.seek(SECTOR)
        while True:
            header = f.read(SECTOR)
            if len(header) < 32:
                break
            sector, count, flags, data_length = struct.unpack("<4Q", header[:32])
            if count == 0 and flags == 0:
                break
            data = f.read(count * SECTOR)
            entries.append(Write(sector, data, bool(flags & FLUSH_FLAG) and count == 0))
    return entries
