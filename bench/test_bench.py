#!/usr/bin/env python3
"""Checks the benchmark's own parts on small levels: that the generator
writes the levels it promises, that measure.py gives each case the answers
it should and counts its aims and failures right, and that it runs every
case to the end with the tool.

Usage: test_bench.py TILETUNE_BINARY
"""

import io
import itertools
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_level  # noqa: E402
import measure  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# The binary comes as the first argument, ahead of unittest's own.
TOOL = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else None
TILES = 4000
ACTIONS = 3000
EVENT = re.compile(rb'^\t\t\{ "floor": (\d+), "eventType": "(\w+)"(.*) \}(,?)$')
JSON_NUMBER = re.compile(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?")
CASE_NAMES = [case.name for case in measure.benchmark_cases()]


def generate(kind, tiles=TILES, actions=ACTIONS, seed=1):
    text = io.StringIO(newline="")
    facts = make_level.write_level(text, kind, tiles, actions, seed)
    return text.getvalue().encode("utf-8"), facts


def parse(level):
    """The level as JSON; a number JSON does not know (NaN) is an error."""
    def refuse(token):
        raise ValueError(f"not a JSON number: {token}")
    return json.loads(level.decode("utf-8-sig"), parse_constant=refuse)


def midspin_runs(tiles, midspin):
    """The lengths of the runs of midspin tiles."""
    return [len(list(run)) for tile, run in itertools.groupby(tiles) if tile == midspin]


class GeneratedLevelTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.levels = {kind: generate(kind) for kind in make_level.KINDS}

    def each_level(self):
        return [(kind, level, level.split(b"\r\n"), facts)
                for kind, (level, facts) in self.levels.items()]

    def test_byte_order_mark_crlf_and_layout(self):
        path_key = {"letters": b'\t"pathData": "', "turns": b'\t"pathData": "', "angles": b'\t"angleData": ['}
        for kind, level, lines, facts in self.each_level():
            with self.subTest(kind=kind):
                self.assertTrue(level.startswith(b"\xef\xbb\xbf{\r\n"))
                self.assertEqual(level.count(b"\n"), level.count(b"\r\n"))
                self.assertTrue(lines[1].startswith(path_key[kind]), lines[1][:40])
                self.assertEqual(lines[2], b'\t"settings":')
                actions = lines.index(b'\t"actions":')
                decorations = lines.index(b'\t"decorations":')
                self.assertEqual(lines[actions + 1], b"\t[")
                self.assertEqual(lines[decorations - 1], b"\t],")
                self.assertEqual(lines[decorations + 1], b"\t[")
                self.assertEqual(lines[-3:], [b"\t]", b"}", b""])
                # Nothing before the path line may pass for it, nor anything
                # before the actions key for that.
                self.assertNotIn(b'"', lines[0])
                for line in lines[:actions]:
                    self.assertNotIn(b'"ac', line)
                # Apart from the byte-order mark it is strict JSON.
                parsed = parse(level)
                self.assertEqual(len(parsed["actions"]), ACTIONS)
                self.assertEqual(len(parsed["decorations"]), make_level.DECORATION_COUNT)

    def test_events(self):
        for kind, level, lines, facts in self.each_level():
            with self.subTest(kind=kind):
                actions = lines.index(b'\t"actions":')
                events = [EVENT.match(line) for line in lines[actions + 2:actions + 2 + ACTIONS]]
                self.assertTrue(all(events))
                self.assertEqual(lines[actions + 2 + ACTIONS], b"\t],")
                floors = [int(e.group(1)) for e in events]
                self.assertEqual(floors, sorted(floors))
                self.assertTrue(all(0 <= f < TILES for f in floors))
                self.assertEqual([e.group(4) for e in events], [b","] * (ACTIONS - 1) + [b""])
                self.assertIn(b"Twirl", {e.group(2) for e in events})
                self.assertTrue(any(b"an" in e.group(3) for e in events))
                for event in events:
                    if event.group(2) != b"Twirl":
                        self.assertTrue(100 <= len(event.group(0)) <= 300, event.group(0))

    def test_decorations_hold_floors_and_an(self):
        for kind, level, lines, facts in self.each_level():
            with self.subTest(kind=kind):
                start = lines.index(b'\t"decorations":') + 2
                decorations = lines[start:start + make_level.DECORATION_COUNT]
                self.assertEqual(lines[start + make_level.DECORATION_COUNT], b"\t]")
                self.assertTrue(all(EVENT.match(line) for line in decorations))
                self.assertEqual([line.endswith(b",") for line in decorations],
                                 [True] * (make_level.DECORATION_COUNT - 1) + [False])
                self.assertTrue(any(b"an" in line.split(b'"eventType"')[1] for line in decorations))

    def test_letter_path_changes_heading_rarely(self):
        path = parse(self.levels["letters"][0])["pathData"]
        self.assertEqual(len(path), TILES)
        for tile in make_level.LETTERS + make_level.STEP_TILES:
            self.assertIn(tile, path)
        self.assertLessEqual(set(path), set(make_level.LETTERS + make_level.STEP_TILES + "!"))
        changes = sum(a != b for a, b in zip(path, path[1:]) if "!" not in (a, b))
        self.assertLess(changes, TILES / 3)
        # A midspin about every forty tiles, now and then a pair.
        self.assertTrue(TILES / 80 < path.count("!") < TILES / 20)
        self.assertEqual(set(midspin_runs(path, "!")), {1, 2})

    def test_turning_paths_change_on_nearly_every_tile(self):
        letters = parse(self.levels["turns"][0])["pathData"]
        angles = [str(a) for a in parse(self.levels["angles"][0])["angleData"]]
        self.assertEqual(len(letters), TILES)
        self.assertEqual(len(angles), TILES)
        step_tiles = sum(letters.count(t) for t in make_level.STEP_TILES)
        self.assertTrue(0.3 < step_tiles / TILES < 0.6, step_tiles)
        for tiles, midspin in ((letters, "!"), (angles, "999")):
            self.assertNotEqual(tiles[0], midspin)
            self.assertNotIn(midspin, tiles[-2:])
            self.assertEqual(set(midspin_runs(tiles, midspin)), {1, 2, 3})
            turns = [a != b for a, b in zip(tiles, tiles[1:]) if midspin not in (a, b)]
            self.assertGreater(sum(turns) / len(turns), 0.9)

    def test_angle_list_tokens(self):
        level, _ = self.levels["angles"]
        line = level.split(b"\r\n")[1].decode()
        self.assertRegex(line, r'^\t"angleData": \[.*\], $')
        tokens = make_level.path_tiles("angles", line)
        self.assertEqual(len(tokens), TILES)
        bad = [t for t in tokens if not JSON_NUMBER.fullmatch(t)]
        self.assertEqual(bad, [])
        values = [float(t) for t in tokens]
        self.assertTrue(any("." in t and "E" not in t for t in tokens))
        self.assertTrue(any(t.startswith("-") for t in tokens))
        self.assertTrue(any(re.fullmatch(r"-?\d\.\d{6}E-0\d", t) for t in tokens))
        self.assertTrue(any(360 < v != 999 for v in values))
        # 999 means a midspin and only ever comes written as 999.
        self.assertEqual([t for t, v in zip(tokens, values) if v == 999 and t != "999"], [])

    def test_sidecar_facts(self):
        for kind, level, lines, facts in self.each_level():
            with self.subTest(kind=kind):
                parsed = parse(level)
                tiles = [str(t) for t in parsed.get("angleData", parsed.get("pathData"))]
                midspin = "999" if kind == "angles" else "!"
                last = max(i for i, t in enumerate(tiles) if t != midspin)
                self.assertEqual(facts, {"kind": kind, "tiles": TILES, "actions": ACTIONS, "seed": 1,
                                         "last_circle_floor": last,
                                         "longest_line": max(len(line) for line in lines),
                                         "longest_event": max(len(line) for line in lines
                                                              if line.startswith(b'\t\t{ "floor"'))})

    def test_last_circle_floor_skips_trailing_midspins(self):
        cases = [
            ("letters", '\t"pathData": "RRUL", ', 3),
            ("letters", '\t"pathData": "R!U!!", ', 2),
            ("turns", '\t"pathData": "5!6!!!", ', 2),
            ("angles", '\t"angleData": [0, 999, 90], ', 2),
            ("angles", '\t"angleData": [0, 9990, 999, 999], ', 1),
            ("angles", '\t"angleData": [0, -999, 999.5, 999], ', 2),
        ]
        for kind, line, last in cases:
            with self.subTest(line=line):
                self.assertEqual(make_level.last_circle_floor(kind, line), last)

    def test_same_seed_same_bytes(self):
        for kind in make_level.KINDS:
            with self.subTest(kind=kind):
                self.assertEqual(generate(kind, seed=3), generate(kind, seed=3))
                self.assertNotEqual(generate(kind, seed=3)[0], generate(kind, seed=4)[0])

    def test_command_line_writes_level_and_sidecar(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "level.adofai")
            subprocess.run([sys.executable, os.path.join(HERE, "make_level.py"), "--kind", "turns",
                            "--tiles", "50", "--actions", "20", "--seed", "7", out], check=True)
            level, facts = generate("turns", 50, 20, 7)
            with open(out, "rb") as f:
                self.assertEqual(f.read(), level)
            with open(out + ".json") as f:
                self.assertEqual(json.load(f), facts)


# Stands in for the tool: logs its answers and whether its output was
# already there, writes the level as its output, then waits and exits as
# the environment says.
FAKE_TOOL = r'''#!/usr/bin/env python3
import os, sys, time
answers = sys.stdin.read().split()
output = "less_midspin_bug.adofai" if answers[0] == "1" else "get_speed.adofai"
with open(os.environ["FAKE_LOG"], "a") as log:
    log.write(os.path.basename(sys.argv[1]) + " " + " ".join(answers) + (" over" if os.path.exists(output) else "") + "\n")
if answers[0] in os.environ.get("FAKE_FAIL_PASSES", "").split():
    sys.exit(1)
with open(sys.argv[1], "rb") as level, open(output, "wb") as out:
    out.write(level.read())
time.sleep(float(os.environ.get("FAKE_SLEEP", "0")))
'''


class MeasureTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.levels = []
        for kind in make_level.KINDS:
            path = os.path.join(cls.dir.name, f"{kind}.adofai")
            make_level.write_files(path, kind, TILES, ACTIONS, 1)
            cls.levels += [f"--{kind}", path]
        cls.fake = os.path.join(cls.dir.name, "fake-tool")
        with open(cls.fake, "w") as f:
            f.write(FAKE_TOOL)
        os.chmod(cls.fake, 0o755)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def measure(self, binary, *args, **fake_env):
        env = dict(os.environ, FAKE_LOG=os.path.join(self.dir.name, "answers.log"), **fake_env)
        if os.path.exists(env["FAKE_LOG"]):
            os.remove(env["FAKE_LOG"])
        result = subprocess.run([sys.executable, os.path.join(HERE, "measure.py"), "--binary", binary,
                                 *self.levels, "--runs", "1", *args],
                                capture_output=True, text=True, env=env, timeout=600)
        self.assertEqual(result.stderr, "")
        rows = {}
        for line in result.stdout.splitlines():
            name = line.split(" ", 1)[0]
            if name in CASE_NAMES:
                rows[name] = line
        self.assertEqual(list(rows), CASE_NAMES, result.stdout)
        return result.returncode, rows, result.stdout

    def test_each_case_gets_its_answers(self):
        _, _, _ = self.measure(self.fake, "--report-only")
        with open(os.path.join(self.dir.name, "answers.log")) as f:
            log = f.read().splitlines()
        # Once to make the output, once in the round, over the output of the
        # first run as a user's second run replaces the first's.
        expected = [
            "letters.adofai 1",
            "letters.adofai 2 0",
            f"letters.adofai 2 1 1 {TILES - 1} 120",
            f"turns.adofai 2 1 1 {TILES - 1} 120",
            "angles.adofai 1",
            f"angles.adofai 2 1 1 {TILES - 1} 120",
        ]
        self.assertEqual(log, expected + [line + " over" for line in expected])

    def test_aims_decide_the_exit_status(self):
        # A tool far slower than copying its output misses every time aim.
        status, rows, out = self.measure(self.fake, FAKE_SLEEP="0.1")
        self.assertEqual(status, 1, out)
        for name, row in rows.items():
            self.assertRegex(row, r"<= (1\.5|2\.0) MISSED ")
        status, rows, out = self.measure(self.fake, "--report-only", FAKE_SLEEP="0.1")
        self.assertEqual(status, 0, out)
        self.assertIn("(reported only)", out)

    def test_a_failing_case_is_reported_and_the_others_still_run(self):
        status, rows, out = self.measure(self.fake, "--report-only", FAKE_FAIL_PASSES="2")
        self.assertEqual(status, 1, out)
        for name, row in rows.items():
            if name in ("1", "5a"):
                self.assertRegex(row, r"<= 1\.5 (ok|MISSED)")
            else:
                self.assertIn("FAILED: exit status 1", row)

    def test_kept_outputs(self):
        with tempfile.TemporaryDirectory() as keep:
            status, _, out = self.measure(self.fake, "--report-only", "--keep-outputs", keep)
            self.assertEqual(status, 0, out)
            self.assertEqual(sorted(os.listdir(keep)), [
                "1-letters-less_midspin_bug.adofai", "2-letters-get_speed.adofai",
                "3-letters-get_speed.adofai", "4-turns-get_speed.adofai",
                "5a-angles-less_midspin_bug.adofai", "5b-angles-get_speed.adofai"])

    def test_yardstick_beside_each_case(self):
        # cp takes INPUT OUTPUT as classify_copy does; a missing program fails.
        status, rows, out = self.measure(self.fake, "--report-only", "--yardstick", shutil.which("cp"))
        self.assertEqual(status, 0, out)
        self.assertIn("x floor", out)
        for row in rows.values():
            self.assertRegex(row, r" (ok|MISSED|n/a) +\d+\.\d{2}$")
        status, _, out = self.measure(self.fake, "--report-only", "--yardstick", "/nonexistent/classify_copy")
        self.assertEqual(status, 1, out)
        self.assertIn("yardstick FAILED", out)

    @unittest.skipIf(TOOL is None, "needs the tiletune binary")
    def test_tool_runs_every_case(self):
        status, rows, out = self.measure(TOOL, "--report-only")
        self.assertEqual(status, 0, out)
        for row in rows.values():
            self.assertNotIn("FAILED", row)
            self.assertRegex(row, r" \d+\.\d{2} <= ")


if __name__ == "__main__":
    if TOOL is not None:
        del sys.argv[1]
    unittest.main()
