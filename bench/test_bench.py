#!/usr/bin/env python3
"""Checks the benchmark's own parts on a small level: that the generator
writes the level it promises, and that the tool reads it the way the
benchmark's three cases assume.

Usage: test_bench.py TILETUNE_BINARY
"""

import io
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_level  # noqa: E402
import measure  # noqa: E402

# The binary comes as the first argument, ahead of unittest's own.
TOOL = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else None
TILES = 4000
ACTIONS = 3000
EVENT = re.compile(rb'^\t\t\{ "floor": (\d+), "eventType": "(\w+)"(.*) \}(,?)$')


def generate(tiles=TILES, actions=ACTIONS, seed=1):
    text = io.StringIO(newline="")
    make_level.write_level(text, tiles, actions, seed)
    return text.getvalue().encode("utf-8")


def path_of(level):
    line = level.split(b"\r\n")[1]
    assert line.startswith(b'\t"pathData": "') and line.endswith(b'", '), line
    return line[len(b'\t"pathData": "'):-len(b'", ')].decode()


class GeneratedLevelTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.level = generate()
        cls.lines = cls.level.split(b"\r\n")
        cls.path = path_of(cls.level)
        cls.events = [EVENT.match(line) for line in cls.lines if line.startswith(b"\t\t{")]

    def test_byte_order_mark_and_crlf_line_ends(self):
        self.assertTrue(self.level.startswith(b"\xef\xbb\xbf{\r\n"))
        self.assertEqual(self.level.count(b"\n"), self.level.count(b"\r\n"))
        self.assertTrue(self.level.endswith(b"\t]\r\n}\r\n"))

    def test_layout_settings_then_actions(self):
        settings = self.lines.index(b'\t"settings":')
        actions = self.lines.index(b'\t"actions":')
        self.assertEqual(settings, 2)  # right after the path line
        self.assertLess(settings, actions)
        self.assertEqual(self.lines[actions + 1], b"\t[")
        # Nothing before the path line may pass for it, and nothing before
        # the actions key for that.
        self.assertNotIn(b'"p', self.lines[0])
        for line in self.lines[:actions]:
            self.assertNotIn(b'"ac', line)

    def test_path_holds_every_tile_kind(self):
        self.assertEqual(len(self.path), TILES)
        for tile in make_level.LETTERS + make_level.STEP_TILES:
            self.assertIn(tile, self.path)
        self.assertLessEqual(set(self.path), set(make_level.LETTERS + make_level.STEP_TILES + "!"))

    def test_midspins_about_every_forty_tiles(self):
        count = self.path.count("!")
        self.assertGreater(count, TILES / 80)
        self.assertLess(count, TILES / 20)
        self.assertNotEqual(self.path[0], "!")
        self.assertNotIn("!", self.path[-2:])
        self.assertNotIn("!!!", self.path)
        self.assertIn("!!", self.path)

    def test_events(self):
        self.assertEqual(len(self.events), ACTIONS)
        self.assertTrue(all(self.events))
        floors = [int(e.group(1)) for e in self.events]
        self.assertEqual(floors, sorted(floors))
        self.assertTrue(all(0 <= f < TILES for f in floors))
        self.assertEqual([e.group(4) for e in self.events], [b","] * (ACTIONS - 1) + [b""])
        kinds = {e.group(2) for e in self.events}
        self.assertIn(b"Twirl", kinds)
        self.assertTrue(any(b"an" in e.group(3) for e in self.events))
        for line in self.lines:
            if line.startswith(b"\t\t{") and b'"Twirl"' not in line:
                self.assertTrue(100 <= len(line) <= 300, line)

    def test_same_seed_same_bytes(self):
        self.assertEqual(generate(seed=3), generate(seed=3))
        self.assertNotEqual(generate(seed=3), generate(seed=4))


@unittest.skipIf(TOOL is None, "needs the tiletune binary")
class BenchmarkCasesTest(unittest.TestCase):
    """The three cases run to the end on a generated level and do what
    their names say."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.level_path = os.path.join(self.dir.name, "level.adofai")
        self.level = generate()
        with open(self.level_path, "wb") as f:
            f.write(self.level)
        self.path = path_of(self.level)

    def tearDown(self):
        self.dir.cleanup()

    def run_tool(self, answers, output):
        result = subprocess.run([TOOL, self.level_path], input=answers, cwd=self.dir.name,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        with open(os.path.join(self.dir.name, output), "rb") as f:
            return f.read()

    def test_speed_pass_without_circles_copies_the_level(self):
        self.assertEqual(self.run_tool(b"2\n0\n", "get_speed.adofai"), self.level)

    def test_midspin_pass_sees_every_midspin(self):
        out = self.run_tool(b"1\n", "less_midspin_bug.adofai")
        added = out.count(b"\r\n") - self.level.count(b"\r\n")
        self.assertEqual(added, 2 * self.path.count("!"))

    def test_circle_over_the_whole_usable_path(self):
        last = measure.last_circle_floor(self.level_path)
        self.assertEqual(last, len(self.path.rstrip("!")) - 1)
        out = self.run_tool(f"2\n1\n1\n{last}\n120\n".encode(), "get_speed.adofai")
        closing = self.level.rindex(b"\t]\r\n")
        self.assertEqual(out[:closing], self.level[:closing])
        self.assertEqual(out[len(out) - (len(self.level) - closing):], self.level[closing:])
        inserted = out[closing:len(out) - (len(self.level) - closing)].split(b"\r\n")[:-1]
        self.assertGreater(len(inserted), 1)
        for line in inserted:
            self.assertRegex(line, rb'^\t\t\{ "floor": \d+, "eventType": "SetSpeed", '
                                   rb'"speedType": "Bpm", "beatsPerMinute": \d+\.\d{6}, '
                                   rb'"bpmMultiplier": 1\},$')
        # One floor further and the circle no longer fits: the tool asks
        # again and, with no answers left, stops.
        result = subprocess.run([TOOL, self.level_path], input=f"2\n1\n1\n{last + 1}\n120\n".encode(),
                                cwd=self.dir.name, capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 1)


if __name__ == "__main__":
    if TOOL is not None:
        del sys.argv[1]
    unittest.main()
