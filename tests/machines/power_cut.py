"""Power cuts, replayed from a disk's logged writes: the states a cut can leave, each judged
once, with an outcome of named fields.

A state is the disk as a cut leaves it: every prefix of the writes (a disk that keeps its
order), or the writes between two flushes in any order, or any subset of them (a disk that
reorders what it was not told to flush).
"""
import collections
import hashlib
import itertools

# What a state holds and what is wrong with it: the disk (its bytes, or what makes them
# again where a disk is too large to keep every state of), the list (XFERS.PCB) and the
# kept copy (XFERS.OLD) as read back (None when missing), the names in the board's folder,
# the checker's findings, and why the state loses the list (None when it does not).
State = collections.namedtuple("State", "disk listed kept names check why")


def apply(disk, offset, data):
    disk[offset:offset + len(data)] = data


def prefixes(before, writes):
    """Each state of a disk that takes `writes` ([(offset, bytes)]) in order."""
    disk = bytearray(before)
    yield bytes(disk)
    for offset, data in writes:
        apply(disk, offset, data)
        yield bytes(disk)


def reorderings(before, stretches, most=4096):
    """The states of a disk that takes the writes of each stretch ({sector: [versions]},
    512-byte sectors) in any order: all writes before the stretch, and for each sector
    none of its versions or any one of them. Yields (state, how many states its stretch
    has)."""
    disk = bytearray(before)
    for versions in stretches:
        sectors = sorted(versions)
        choices = [[None] + versions[sector] for sector in sectors]
        count = 1
        for choice in choices:
            count *= len(choice)
        assert count <= most, "%d states in one stretch" % count
        for picked in itertools.product(*choices):
            state = bytearray(disk)
            for sector, data in zip(sectors, picked):
                if data is not None:
                    apply(state, 512 * sector, data)
            yield bytes(state), count
        for sector in sectors:
            apply(disk, 512 * sector, versions[sector][-1])


def stretches_between(writes, is_mark):
    """The writes ([(sector, bytes)]) split at each mark, as {sector: [versions]} a stretch."""
    stretches, versions = [], {}
    for sector, data in writes:
        if is_mark(sector):
            stretches.append(versions)
            versions = {}
            continue
        for i in range(len(data) // 512):
            versions.setdefault(sector + i, []).append(data[512 * i:512 * i + 512])
    return stretches + [versions]


def subsets_between_flushes(flushed, most):
    """Each state as the indexes of the writes that reached the disk, from `flushed` (for
    each request, whether it is a flush): every prefix, and each flush's prefix with any
    subset of the writes before the next flush."""
    found = {tuple(range(k)) for k in range(len(flushed) + 1)}
    flushes = [-1] + [i for i, flush in enumerate(flushed) if flush] + [len(flushed)]
    for start, end in zip(flushes, flushes[1:]):
        pending = list(range(start + 1, end))
        if len(pending) > most:
            raise AssertionError("%d writes between two flushes: too many subsets" % len(pending))
        for size in range(1, len(pending)):
            for subset in itertools.combinations(pending, size):
                found.add(tuple(range(start + 1)) + subset)
    return sorted(found, key=lambda s: (len(s), s))


class Replay:
    """The states seen, each judged once: `judge(disk bytes, disk)` gives its State."""

    def __init__(self, judge):
        self.judge, self.found = judge, {}

    def add(self, disk_bytes, disk=None):
        """The State of `disk_bytes`, judged when they are new; `disk` is what the State
        keeps of them (the bytes themselves by default)."""
        digest = hashlib.sha256(disk_bytes).digest()
        if digest not in self.found:
            self.found[digest] = self.judge(disk_bytes, disk_bytes if disk is None else disk)
        return self.found[digest]

    def states(self):
        return list(self.found.values())

    def bad(self):
        return [s.why for s in self.found.values() if s.why]


def kinds(states):
    """One state of each kind, as a later run meets it: the lists, the names and what the
    checker says; the states within a kind differ in sectors that no entry of ours names."""
    found = {}
    for state in states:
        found.setdefault((state.listed, state.kept, tuple(state.names), state.check.text), state)
    return list(found.values())
