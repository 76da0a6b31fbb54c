#!/usr/bin/env python3
"""Times the tool's passes on generated levels against plain copies.

The cases, on the three kinds of level bench/make_level.py writes:

  1   letters  midspin pass                        answers 1
  2   letters  speed pass without circles          answers 2, 0
  3   letters  speed pass, one circle over the     answers 2, 1, 1, LAST, 120
               whole usable path (the travel angle changes rarely)
  4   turns    the same where the travel angle changes on nearly every tile
  5a  angles   midspin pass on an angle list
  5b  angles   case 4 on an angle list

LAST is the last floor a circle may end on: the 0-based index of the path's
last tile that is not a midspin, taken from the level's sidecar LEVEL.json.

Each case runs once first to produce its output. Then every round times,
for each case in turn, `cat OUTPUT > COPY` of that output and the case
itself, so a slow spell of the machine hits both alike. Every file written
is already there, as on a user's second run of the same pass: the tool
replaces its output of the last round, and the copy replaces the copy. A
case's figure is the median over the rounds of its time divided by its
copy's time in the same round; beside it go the median times and its
highest peak resident memory.

With --yardstick, the same rounds also time bench/classify_copy.cpp on
each case's output, written over a copy of it that is already there: it
reads every byte, classifies it once as the level reader does and writes
it, with no lines, keys or passes. A case's "x floor" is the median of its
time over the yardstick's in the same round: how far the tool is from the
least work a reader of the whole level does on the machine.

The machine's load (from `uptime`) is printed before and after the
rounds; above 1, the figures are marked as not to be trusted.

Aims: at most 1.5 times the copy for the cases without a circle, 2 times
for those with one, and peak memory at most 16 MiB plus the path's tiles
(a byte a tile for letters, nine for an angle list: the tile and the
heading the speed pass keeps) plus the level's longest event. A missed
aim, or a case the tool does not finish, makes the exit status 1
(--report-only keeps missed aims out of it).
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TIME_BINARY = "/usr/bin/time"
MIB = 1024 * 1024
MEMORY_BASE = 16 * MIB
TILE_BYTES = {"letters": 1, "turns": 1, "angles": 9}
TRUSTED_LOAD = 1.0
NO_CIRCLE_AIM = 1.5
CIRCLE_AIM = 2.0
MIDSPIN_OUTPUT = "less_midspin_bug.adofai"
SPEED_OUTPUT = "get_speed.adofai"
KINDS = ("letters", "turns", "angles")


class Case:
    def __init__(self, name, kind, title, circle):
        self.name = name
        self.kind = kind
        self.title = title
        self.circle = circle
        self.midspin = title.startswith("midspin")
        self.output = MIDSPIN_OUTPUT if self.midspin else SPEED_OUTPUT
        self.ratio_aim = CIRCLE_AIM if circle else NO_CIRCLE_AIM
        self.times = []
        self.copy_times = []
        self.ratios = []
        self.floor_ratios = []
        self.peak_kib = None
        self.output_size = 0
        self.failure = None

    def answers(self, last):
        if self.midspin:
            return b"1\n"
        if self.circle:
            return f"2\n1\n1\n{last}\n120\n".encode()
        return b"2\n0\n"


def benchmark_cases():
    return [
        Case("1", "letters", "midspin pass", circle=False),
        Case("2", "letters", "speed pass, no circle", circle=False),
        Case("3", "letters", "speed pass, one circle", circle=True),
        Case("4", "turns", "speed pass, one circle", circle=True),
        Case("5a", "angles", "midspin pass", circle=False),
        Case("5b", "angles", "speed pass, one circle", circle=True),
    ]


class Level:
    def __init__(self, kind, path):
        self.kind = kind
        self.path = os.path.abspath(path)
        with open(path + ".json", encoding="utf-8") as f:
            facts = json.load(f)
        if facts["kind"] != kind:
            raise SystemExit(f"{path}: a {facts['kind']} level, not {kind}")
        self.last = facts["last_circle_floor"]
        self.tiles = facts["tiles"]
        self.longest_line = facts["longest_line"]
        self.longest_event = facts["longest_event"]
        self.size = os.path.getsize(path)
        self.memory_aim = MEMORY_BASE + self.tiles * TILE_BYTES[kind] + self.longest_event


class Failure(Exception):
    pass


def run(command, workdir, stdout_path, answers=None):
    """Runs `command` in `workdir` with its standard output in
    `stdout_path` and `answers` on its standard input; returns the wall
    seconds and the peak RSS in KiB, or None without /usr/bin/time. Raises
    Failure when it fails."""
    report = os.path.join(workdir, "time.txt")
    use_time = os.access(TIME_BINARY, os.X_OK)
    if use_time:
        command = [TIME_BINARY, "-f", "%M", "-o", report] + command
    errors_path = os.path.join(workdir, "stderr.txt")
    with open(stdout_path, "wb") as stdout, open(errors_path, "w+b") as errors:
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=workdir, stdout=stdout, stderr=errors,
                                 stdin=subprocess.PIPE if answers else subprocess.DEVNULL)
        if answers:
            try:
                child.stdin.write(answers)
                child.stdin.close()
            except BrokenPipeError:
                pass  # it ended without reading them all; its status tells why
        _, status, _ = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
        errors.seek(0)
        message = errors.read().decode(errors="replace")
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        last_words = [line for line in message.splitlines() if line.strip()][-2:]
        raise Failure(f"exit status {code}: {' '.join(last_words)}")

    # The child's own rusage is no help: Linux counts in it the memory of
    # the Python process it was forked from, before the exec.
    if not use_time:
        return elapsed, None
    with open(report) as f:
        peak_kib = int(f.read().split()[-1])
    os.remove(report)
    return elapsed, peak_kib


def file_state(path):
    """What tells a file written anew from the one that was there: its inode
    and its time of change, or None when there is none."""
    try:
        info = os.stat(path)
    except FileNotFoundError:
        return None
    return info.st_ino, info.st_mtime_ns


def run_case(case, binary, level, workdir):
    """Runs the case once, over the output of its last run when there is
    one; returns the wall seconds, the peak RSS in KiB and the path of the
    output it wrote."""
    output = os.path.join(workdir, case.output)
    before = file_state(output)
    elapsed, peak_kib = run([binary, level.path], workdir, os.devnull, case.answers(level.last))
    after = file_state(output)
    if after is None or after == before:
        raise Failure(f"wrote no {case.output}")
    return elapsed, peak_kib, output


def copy_seconds(source, copy, workdir):
    """Times `cat SOURCE > COPY`, COPY being kept for the next round."""
    elapsed, _ = run(["cat", source], workdir, copy)
    return elapsed


class Yardstick:
    def __init__(self, binary):
        self.binary = binary
        self.failure = None

    def seconds(self, source, output, workdir):
        """Times the yardstick copying `source` over `output`."""
        try:
            elapsed, _ = run([self.binary, source, output], workdir, os.devnull)
        except OSError as error:  # no such program, without /usr/bin/time in between
            raise Failure(str(error)) from error
        return elapsed


def load_average():
    """The one-minute load from `uptime`, with its whole line; None when
    uptime is missing."""
    try:
        line = subprocess.run(["uptime"], capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return None, "uptime: not available"
    try:
        return float(line.rsplit("load average:", 1)[1].split(",")[0]), line
    except (IndexError, ValueError):
        return None, line


def measure(cases, levels, binary, runs, workdir, yardstick=None):
    scratch = os.path.join(workdir, "SCRATCH")
    for level in levels.values():
        copy_seconds(level.path, scratch, workdir)  # brings the level into the page cache
    os.remove(scratch)
    live = []
    for case in cases:
        # Each case's output, its copy and the yardstick's copy start as
        # files of their own, so each run replaces one that is there.
        case_dir = os.path.join(workdir, f"case-{case.name}")
        os.mkdir(case_dir)
        try:
            _, _, output = run_case(case, binary, levels[case.kind], case_dir)
        except Failure as failure:
            case.failure = str(failure)
            continue
        case.reference = os.path.join(workdir, f"case-{case.name}.adofai")
        case.copy = os.path.join(workdir, f"copy-{case.name}.adofai")
        case.floor_copy = os.path.join(workdir, f"floor-{case.name}.adofai")
        for path in (case.reference, case.copy, case.floor_copy):
            shutil.copyfile(output, path)
        case.output_size = os.path.getsize(case.reference)
        case.dir = case_dir
        live.append(case)
    # Every round times each case right after its own copy (and the
    # yardstick on the same output), so a slow spell of the machine hits
    # all of them alike.
    for _ in range(runs):
        for case in list(live):
            try:
                copy = copy_seconds(case.reference, case.copy, workdir)
                elapsed, peak_kib, output = run_case(case, binary, levels[case.kind], case.dir)
            except Failure as failure:
                case.failure = str(failure)
                live.remove(case)
                continue
            case.copy_times.append(copy)
            case.times.append(elapsed)
            case.ratios.append(elapsed / copy)
            if peak_kib is not None:
                case.peak_kib = max(case.peak_kib or 0, peak_kib)
            if yardstick is not None and yardstick.failure is None:
                try:
                    case.floor_ratios.append(elapsed / yardstick.seconds(case.reference, case.floor_copy, workdir))
                except Failure as failure:
                    yardstick.failure = str(failure)


def report(cases, levels, runs, enforce, yardstick=None, loads=()):
    """Prints the table; returns whether the exit status must be 1."""
    for when, (load, line) in zip(("before", "after"), loads):
        print(f"load {when} the rounds: {line}")
    if any(load is None or load > TRUSTED_LOAD for load, _ in loads):
        print(f"WARNING: load above {TRUSTED_LOAD:g} (or unknown): these figures are not to be trusted; "
              "measure again on a quiet machine")
    memory_source = ("/usr/bin/time -f %M" if os.access(TIME_BINARY, os.X_OK)
                     else "nowhere: install GNU time for it")
    print(f"median of {runs} rounds; peak RSS from {memory_source}")
    for level in levels.values():
        print(f"  {level.kind:<8} {level.size / 1e6:7.1f} MB, {level.tiles} tiles, longest line "
              f"{level.longest_line} B, longest event {level.longest_event} B, last circle floor {level.last}: "
              f"{level.path}")
    print(f"{'case':<34} {'output MB':>9} {'median s':>8} {'copy s':>7} {'x copy':>6} {'aim':<13} "
          f"{'peak MiB':>8} {'aim':<16}" + (" x floor" if yardstick else ""))
    failed = missed = False
    for case in cases:
        level = levels[case.kind]
        label = f"{case.name:<3}{case.kind:<8}{case.title}"
        if case.failure is not None:
            failed = True
            print(f"{label:<34} FAILED: {case.failure}")
            continue
        median = statistics.median(case.times)
        ratio = statistics.median(case.ratios)
        ratio_ok = ratio <= case.ratio_aim
        memory_ok = case.peak_kib is None or case.peak_kib * 1024 <= level.memory_aim
        missed |= not (ratio_ok and memory_ok)
        ratio_aim = f"<= {case.ratio_aim:.1f} {'ok' if ratio_ok else 'MISSED'}"
        memory_verdict = "n/a" if case.peak_kib is None else "ok" if memory_ok else "MISSED"
        memory_aim = f"<= {level.memory_aim / MIB:.1f} {memory_verdict}"
        peak = "n/a" if case.peak_kib is None else f"{case.peak_kib / 1024:.1f}"
        floor = ""
        if yardstick is not None and yardstick.failure is None:
            floor = f" {statistics.median(case.floor_ratios):7.2f}"
        print(f"{label:<34} {case.output_size / 1e6:9.1f} {median:8.3f} "
              f"{statistics.median(case.copy_times):7.3f} {ratio:6.2f} {ratio_aim:<13} "
              f"{peak:>8} {memory_aim:<16}{floor}".rstrip())
    if yardstick is not None:
        if yardstick.failure is not None:
            failed = True
            print(f"yardstick FAILED: {yardstick.failure}")
        else:
            print("x floor: against the yardstick on the same output (every byte read, "
                  "classified once and written, no tool logic)")
    print(f"aims: at most {NO_CIRCLE_AIM}x the copy of the case's output without a circle, "
          f"{CIRCLE_AIM:g}x with one; peak RSS at most 16 MiB plus the path's tiles and the longest event"
          + ("" if enforce else " (reported only)"))
    return failed or (enforce and missed)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n".join(__doc__.splitlines()[2:]))
    parser.add_argument("--binary", required=True, help="the tiletune binary to time")
    for kind in KINDS:
        parser.add_argument(f"--{kind}", required=True, metavar="LEVEL",
                            help=f"a {kind} level from make_level.py, with its LEVEL.json")
    parser.add_argument("--runs", type=int, default=9, help="rounds (default 9)")
    parser.add_argument("--keep-outputs", metavar="DIR",
                        help="keep each case's output in DIR, e.g. to compare two builds byte for byte")
    parser.add_argument("--yardstick", metavar="BINARY",
                        help="classify_copy, to time beside each case on its output")
    parser.add_argument("--report-only", action="store_true",
                        help="print the aims but leave a missed one out of the exit status "
                             "(for levels too small to time reliably)")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("need at least one round")
    binary = os.path.abspath(args.binary)
    levels = {kind: Level(kind, getattr(args, kind)) for kind in KINDS}

    cases = benchmark_cases()
    yardstick = Yardstick(os.path.abspath(args.yardstick)) if args.yardstick else None
    workdir = tempfile.mkdtemp(prefix="tiletune-bench-")
    loads = [load_average()]
    try:
        measure(cases, levels, binary, args.runs, workdir, yardstick)
        loads.append(load_average())
        if args.keep_outputs:
            os.makedirs(args.keep_outputs, exist_ok=True)
            for case in cases:
                if case.failure is None:
                    shutil.move(case.reference, os.path.join(
                        args.keep_outputs, f"{case.name}-{case.kind}-{case.output}"))
    finally:
        shutil.rmtree(workdir)
    return 1 if report(cases, levels, args.runs, enforce=not args.report_only, yardstick=yardstick,
                       loads=loads) else 0


if __name__ == "__main__":
    sys.exit(main())
