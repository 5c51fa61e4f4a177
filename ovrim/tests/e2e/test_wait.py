"""The suite's waiting: a probe that meets a changing tree is asked again; a probe that fails
otherwise stops the step at once, with its own exception, not as a time-out."""

import time
import unittest

from gi.repository import GLib

from e2e import Stop, wait_for


def probe_failing(first, then):
    """A probe that raises `first` on its first call and returns `then` after."""
    calls = []

    def probe():
        calls.append(None)
        if len(calls) == 1:
            raise first
        return then
    return probe


class WaitFor(unittest.TestCase):
    def test_the_tree_changing_under_the_probe_is_waited_out(self):
        for gone in (GLib.Error("the object went with its window"), IndexError("the list shrank")):
            with self.subTest(gone=type(gone).__name__):
                self.assertEqual(wait_for("a window", probe_failing(gone, "Landen"), limit=5, interval=0.01),
                                 "Landen")

    def test_a_fault_of_the_probe_fails_at_once_with_its_own_exception(self):
        for fault in (AttributeError("'NoneType' object has no attribute 'name'"), TypeError("bad argument")):
            with self.subTest(fault=type(fault).__name__):
                started = time.monotonic()
                with self.assertRaises(type(fault)) as caught:
                    wait_for("a window", probe_failing(fault, "Landen"), limit=5, interval=0.01)
                self.assertLess(time.monotonic() - started, 1)
                self.assertIn("(probing for a window)", caught.exception.__notes__)

    def test_a_probe_that_stays_false_times_out(self):
        with self.assertRaisesRegex(Stop, "waited 0.2 s for a window"):
            wait_for("a window", lambda: None, limit=0.2, interval=0.01)


if __name__ == "__main__":
    unittest.main()
