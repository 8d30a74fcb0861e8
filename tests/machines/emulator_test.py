"""The machines' one limit (emulator.py) on stand-ins for a machine: one that spins, one that
waits for nothing, and one that works on a core shared with busy strangers."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import emulator  # noqa: E402

SPIN = [sys.executable, "-c", "while True: pass"]
# About a second of one core's work, then a word on standard output.
WORK = [sys.executable, "-c", "n = 0\nwhile n < 20000000: n += 1\nprint('done')"]


class Limits(unittest.TestCase):
    def test_a_machine_that_ends_gives_its_status_output_and_seconds(self):
        ended = emulator.run(WORK, 30)
        self.assertEqual((ended.status, ended.output), (0, "done\n"))
        self.assertGreater(ended.seconds, 0.2)

    def test_a_spinning_machine_is_cut_when_its_seconds_are_used(self):
        started = time.monotonic()
        self.assertIsNone(emulator.run(SPIN, 2, idle=60))
        self.assertLess(time.monotonic() - started, 30)

    def test_a_machine_that_waits_for_nothing_is_cut_after_its_idle_window(self):
        started = time.monotonic()
        self.assertIsNone(emulator.run(["sleep", "60"], 600, idle=2))
        self.assertLess(time.monotonic() - started, 30)

    def test_a_starved_machine_is_slow_but_never_cut(self):
        """Four strangers, each in a session of its own as other tests are, share the one
        core the work runs on: it takes longer than its seconds by the clock, and ends. Its
        seconds are twice what it uses alone, whatever the machine's speed."""
        core = str(sorted(os.sched_getaffinity(0))[0])
        pinned = ["taskset", "-c", core] + WORK
        seconds = 2 * emulator.run(pinned, 30).seconds
        strangers = [subprocess.Popen(["taskset", "-c", core] + SPIN, start_new_session=True)
                     for _ in range(4)]
        try:
            started = time.monotonic()
            ended = emulator.run(pinned, seconds, idle=1)
            took = time.monotonic() - started
        finally:
            for stranger in strangers:
                stranger.kill()
                stranger.wait()
        self.assertIsNotNone(ended)
        self.assertEqual(ended.output, "done\n")
        self.assertGreater(took, seconds, "the strangers did not starve the work")

if __name__ == "__main__":
    unittest.main(verbosity=2)
