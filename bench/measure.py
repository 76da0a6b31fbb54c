#!/usr/bin/env python3
"""Times the tool's passes on one level against a plain copy of it.

Each round runs `cat LEVEL > COPY` and the three cases below once, in that
order, so a slow spell of the machine hits all of them alike. For each one
it prints the median wall time over the rounds, the ratio of that median to
the copy's, and the highest peak resident memory of its runs.

  1. the midspin pass                           answers 1
  2. the speed pass without circles             answers 2, 0
  3. the speed pass, one circle over the whole  answers 2, 1, 1, LAST, 120
     usable path, where LAST is the 0-based index of the path's last tile
     that is not a midspin, the last floor a circle may end on.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TIME_BINARY = "/usr/bin/time"
MIB = 1024 * 1024


def last_circle_floor(level):
    """The last floor a circle may end on, read from the level's path."""
    with open(level, "rb") as f:
        for line in f:
            quote = line.find(b'"p')
            if quote >= 0:
                start = quote + 13
                end = line.index(b'"', start)
                return len(line[start:end].rstrip(b"!")) - 1
    raise SystemExit(f"{level}: no path line")


class Case:
    def __init__(self, name, answers=None, output=None, ratio_target=None):
        self.name = name
        self.answers = answers  # None for the copy
        self.output = output
        self.ratio_target = ratio_target
        self.times = []
        self.peak_kib = 0


def run_once(case, binary, level, workdir):
    """Runs one case in `workdir`; returns the wall seconds, the peak RSS in
    KiB and the path of the output it wrote."""
    if case.answers is None:
        command = ["cat", level]
        output = os.path.join(workdir, "COPY")
    else:
        command = [binary, level]
        output = os.path.join(workdir, case.output)
    report = os.path.join(workdir, "time.txt")
    use_time = os.access(TIME_BINARY, os.X_OK)
    if use_time:
        command = [TIME_BINARY, "-v", "-o", report] + command

    with open(output if case.answers is None else os.devnull, "wb") as stdout:
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=workdir, stdout=stdout,
                                 stdin=subprocess.PIPE if case.answers else subprocess.DEVNULL,
                                 stderr=subprocess.PIPE)
        if case.answers:
            child.stdin.write(case.answers)
            child.stdin.close()
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    errors = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if child.returncode != 0 or not os.path.exists(output):
        raise SystemExit(f"{case.name}: exit status {child.returncode}\n{errors}")

    peak_kib = usage.ru_maxrss  # KiB on Linux
    if use_time:
        with open(report) as f:
            for line in f:
                if "Maximum resident set size" in line:
                    peak_kib = int(line.rsplit(":", 1)[1])
        os.remove(report)
    return elapsed, peak_kib, output


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True, help="the tiletune binary to time")
    parser.add_argument("--level", required=True, help="the level to process")
    parser.add_argument("--runs", type=int, default=5, help="rounds (default 5)")
    parser.add_argument("--keep-outputs", metavar="DIR",
                        help="keep each case's last output in DIR, e.g. to compare two builds "
                             "(the kept files fill the page cache, so take the timings from a run without it)")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    level = os.path.abspath(args.level)

    last = last_circle_floor(level)
    cases = [
        Case("copy: cat LEVEL > COPY"),
        Case("1 midspin pass", b"1\n", "less_midspin_bug.adofai", 2),
        Case("2 speed pass, no circle", b"2\n0\n", "get_speed.adofai", 2),
        Case(f"3 speed pass, circle 1..{last}", f"2\n1\n1\n{last}\n120\n".encode(),
             "get_speed.adofai", 3),
    ]
    copy = cases[0]

    workdir = tempfile.mkdtemp(prefix="tiletune-bench-")
    try:
        run_once(copy, binary, level, workdir)  # brings the level into the page cache
        os.remove(os.path.join(workdir, "COPY"))
        for _ in range(args.runs):
            for case in cases:
                elapsed, peak_kib, output = run_once(case, binary, level, workdir)
                case.times.append(elapsed)
                case.peak_kib = max(case.peak_kib, peak_kib)
                if args.keep_outputs and case.answers is not None:
                    os.makedirs(args.keep_outputs, exist_ok=True)
                    name = case.name.split()[0] + "-" + case.output
                    shutil.move(output, os.path.join(args.keep_outputs, name))
                else:
                    os.remove(output)
    finally:
        shutil.rmtree(workdir)

    size = os.path.getsize(level)
    print(f"level {args.level}: {size / 1e6:.1f} MB; median of {args.runs} runs; "
          f"peak RSS from {'/usr/bin/time -v' if os.access(TIME_BINARY, os.X_OK) else 'getrusage'}")
    print(f"{'case':<34} {'median s':>9} {'x copy':>7}  {'aim':<13} {'peak RSS':>10}")
    base = statistics.median(copy.times)
    missed = False
    for case in cases:
        median = statistics.median(case.times)
        ratio = median / base
        verdict = ""
        if case.ratio_target is not None:
            ok = ratio <= case.ratio_target and case.peak_kib * 1024 <= 64 * MIB
            missed |= not ok
            verdict = f"<= {case.ratio_target}x {'ok' if ok else 'MISSED'}"
        print(f"{case.name:<34} {median:9.3f} {ratio:7.2f}  {verdict:<13} "
              f"{case.peak_kib / 1024:6.1f} MiB")
    print("aims: cases 1 and 2 at most 2x the copy, case 3 at most 3x, peak RSS at most 64 MiB each")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
