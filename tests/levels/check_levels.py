#!/usr/bin/env python3
"""Runs both passes of the built tool on levels and checks each output with
a lenient JSON reader: it loads, the inserted events sit at the end of the
"actions" array, the members before them are the input's (the midspin pass
may raise a floor onto a midspin tile), and every other key, the
"decorations" array included, is unchanged. A level whose input the reader
cannot load (a comma missing between two events) is compared line by line
instead. The speed pass runs one circle over the whole usable path and must
ask for it exactly once.

Each level is also run with its path moved after its "actions" array, and
after its last top-level member: both passes, from the file and from a pipe,
must say and write what they do for the level itself, the output with the
same move.

  check_levels.py TILETUNE [LEVEL_OR_DIRECTORY...]

With no level given it checks the real levels in ../shared/levels beside the
project and exits with status 77 (skipped) when that folder is absent.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

SKIPPED = 77
MIDSPIN_OUTPUT = "less_midspin_bug.adofai"
SPEED_OUTPUT = "get_speed.adofai"
INSERTED = re.compile(
    rb'^\t\t\{ "floor": (-?\d+), "eventType": "SetSpeed", "speedType": "(Multiplier|Bpm)", '
    rb'"beatsPerMinute": [0-9.]+, "bpmMultiplier": (0\.05\}|20 \}|1\}),$')


def without_trailing_commas(text):
    """`text` with every comma that stands before a closing bracket or brace
    (blanks between) removed, outside strings."""
    out = []
    i, n, in_string = 0, len(text), False
    while i < n:
        c = text[i]
        if in_string:
            out.append(c)
            if c == "\\" and i + 1 < n:
                out.append(text[i + 1])
                i += 2
                continue
            if c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            out.append(c)
        elif c == ",":
            j = i + 1
            while j < n and text[j] in " \t\r\n":
                j += 1
            if j >= n or text[j] not in "]}":
                out.append(c)
        else:
            out.append(c)
        i += 1
    return "".join(out)


def load_lenient(data):
    """The level as a JSON value (trailing commas and a byte-order mark
    allowed), or None when it cannot be loaded."""
    try:
        text = data.decode("utf-8-sig")
        return json.loads(without_trailing_commas(text), strict=False)
    except (UnicodeDecodeError, ValueError):
        return None


def tiles_of(level):
    """The path as a list of tiles, True for a midspin."""
    if "pathData" in level and isinstance(level["pathData"], str):
        return [c == "!" for c in level["pathData"]]
    return [a == 999 for a in level.get("angleData", [])]


def last_circle_floor_from_text(data):
    """The same, read from the raw text, for a level JSON cannot load."""
    m = re.search(rb'"pathData"\s*:\s*"([^"]*)"', data)
    if m:
        tiles = [c == ord("!") for c in m.group(1)]
    else:
        m = re.search(rb'"angleData"\s*:\s*\[([^\]]*)\]', data)
        tiles = [float(t) == 999 for t in m.group(1).replace(b",", b" ").split()] if m else []
    return last_circle_floor(tiles)


def last_circle_floor(midspins):
    for k in range(len(midspins) - 1, -1, -1):
        if not midspins[k]:
            return k
    return 0


def run(tool, level, answers, workdir):
    result = subprocess.run([tool, os.path.abspath(level)], input=answers.encode(), cwd=workdir,
                            capture_output=True, timeout=120)
    return result


def check_json(name, pass_name, before, after, midspins, failures):
    if after is None:
        failures.append(f"{name} {pass_name}: the output does not load")
        return
    if set(before) != set(after):
        failures.append(f"{name} {pass_name}: top-level keys changed")
    for key in before:
        if key != "actions" and before[key] != after.get(key):
            failures.append(f"{name} {pass_name}: {key!r} changed")
    old, new = before.get("actions", []), after.get("actions", [])
    if len(new) < len(old):
        failures.append(f"{name} {pass_name}: members of actions were lost")
        return
    for k, (a, b) in enumerate(zip(old, new)):
        if a == b:
            continue
        raised = (pass_name == "midspin" and isinstance(a, dict) and isinstance(b, dict)
                  and dict(a, floor=b.get("floor")) == b and b.get("floor") == a.get("floor", 0) + 1
                  and 0 < b["floor"] <= len(midspins) and midspins[b["floor"] - 1])
        if not raised:
            failures.append(f"{name} {pass_name}: member {k} of actions changed: {a} -> {b}")
    for event in new[len(old):]:
        speed_type = "Multiplier" if pass_name == "midspin" else "Bpm"
        if event.get("eventType") != "SetSpeed" or event.get("speedType") != speed_type:
            failures.append(f"{name} {pass_name}: an inserted member is not a {speed_type} event: {event}")
            break
    if pass_name == "midspin":
        expected = 2 * sum(midspins)
        if len(new) - len(old) != expected:
            failures.append(f"{name} midspin: {len(new) - len(old)} events inserted, {expected} expected")


def check_lines(name, pass_name, before, after, failures):
    """Line by line: every output line is an input line (a floor raised, a
    comma added after the last member) or an inserted event."""
    old = before.replace(b"\r\n", b"\n").split(b"\n")
    new = after.replace(b"\r\n", b"\n").split(b"\n")
    kept = [line for line in new if not INSERTED.match(line)]
    if len(kept) != len(old):
        failures.append(f"{name} {pass_name}: {len(kept)} lines kept of {len(old)}")
        return
    digits = re.compile(rb"-?\d+")
    for a, b in zip(old, kept):
        if a == b or b == a.rstrip() + b"," + a[len(a.rstrip()):]:
            continue
        if pass_name == "midspin" and digits.sub(b"#", a) == digits.sub(b"#", b):
            continue
        failures.append(f"{name} {pass_name}: line changed: {a[:80]!r} -> {b[:80]!r}")
        return


def check_level(tool, path, failures):
    name = os.path.basename(path)
    with open(path, "rb") as f:
        data = f.read()
    before = load_lenient(data)
    midspins = tiles_of(before) if isinstance(before, dict) else None
    last = last_circle_floor(midspins) if midspins is not None else last_circle_floor_from_text(data)
    with tempfile.TemporaryDirectory() as workdir:
        for pass_name, answers, output in (
                ("midspin", "1\n", MIDSPIN_OUTPUT),
                ("speed", f"2\n1\n1\n{last}\n120\n" if last >= 1 else "2\n0\n", SPEED_OUTPUT)):
            result = run(tool, path, answers, workdir)
            if result.returncode != 0:
                failures.append(f"{name} {pass_name}: status {result.returncode}: {result.stderr.decode()}")
                continue
            if pass_name == "speed" and last >= 1 and result.stdout.count("1번째 마법진의 시작타일은".encode()) != 1:
                failures.append(f"{name} speed: the circle was not asked exactly once")
            with open(os.path.join(workdir, output), "rb") as f:
                written = f.read()
            if before is not None:
                check_json(name, pass_name, before, load_lenient(written), midspins, failures)
            else:
                check_lines(name, pass_name, data, written, failures)
    check_path_moved(tool, path, data, last, failures)


def top_level_members(data):
    """(name, start, value_end) of each member of the top-level object: the
    offset of its key's quote and of the byte after its value."""
    members = []
    i, n, depth = data.index(b"{"), len(data), 0
    expect_key, name, start, value_end = False, None, 0, 0
    while i < n:
        c = data[i:i + 1]
        if c == b'"':
            j = i + 1
            while data[j:j + 1] != b'"':
                j += 2 if data[j:j + 1] == b"\\" else 1
            if depth == 1 and expect_key:
                name, start, expect_key = data[i + 1:j], i, False
            if depth == 1:
                value_end = j + 1
            i = j + 1
            continue
        if c in (b"{", b"["):
            depth += 1
            if depth == 1:
                expect_key = True
        elif c in (b"}", b"]"):
            depth -= 1
            if depth == 1:
                value_end = i + 1
            if depth == 0:
                if name is not None:
                    members.append((name, start, value_end))
                break
        elif depth == 1 and c == b",":
            if name is not None:
                members.append((name, start, value_end))
            expect_key, name = True, None
        elif depth == 1 and c not in (b" ", b"\t", b"\r", b"\n", b":"):
            value_end = i + 1
        i += 1
    return members


def path_moved(data, after):
    """`data` with its path member moved behind the member named `after`
    (None: the last one), or None when the path does not come before it."""
    members = top_level_members(data)
    names = [m[0] for m in members]
    path = next((k for k, m in enumerate(members) if m[0] in (b"pathData", b"angleData")), None)
    target = len(members) - 1 if after is None else names.index(after) if after in names else None
    if path is None or target is None or target <= path:
        return None
    _, start, end = members[path]
    next_start = members[path + 1][1]
    target_end = members[target][2]
    return data[:start] + data[next_start:target_end] + b", " + data[start:end] + data[target_end:]


def run_options(tool, level, options, workdir, piped):
    """The tool on `level` given by name, or piped in through /dev/stdin."""
    if piped:
        with open(level, "rb") as f:
            return subprocess.run([tool] + options + ["/dev/stdin"], stdin=f, cwd=workdir, capture_output=True,
                                  timeout=120)
    return subprocess.run([tool] + options + [level], cwd=workdir, capture_output=True, timeout=120)


def check_path_moved(tool, path, data, last, failures):
    name, path = os.path.basename(path), os.path.abspath(path)
    speed = ["--speed", "--restore-bpm", "--changes", "c.csv", "--timeline", "t.csv"]
    if last >= 1:
        speed += ["--circle", f"1-{last}@120", "--circle", f"{(last + 1) // 2}-{last}@77.5"]
    passes = (("midspin", ["--midspin"]), ("speed", speed))
    with tempfile.TemporaryDirectory() as workdir:
        def outcome(level, options, piped):
            result = run_options(tool, level, ["--lang", "en", "-o", "out.adofai"] + options, workdir, piped)
            files = {}
            for file in ("out.adofai", "c.csv", "t.csv"):
                full = os.path.join(workdir, file)
                if os.path.exists(full):
                    with open(full, "rb") as f:
                        files[file] = f.read()
                    os.remove(full)
            return result.returncode, result.stdout, result.stderr, files

        own = {pass_name: outcome(path, options, False) for pass_name, options in passes}
        for after in (b"actions", None):
            moved = path_moved(data, after)
            if moved is None:
                continue
            where = "after the actions" if after else "at the end"
            moved_level = os.path.join(workdir, "moved.adofai")
            with open(moved_level, "wb") as f:
                f.write(moved)
            for pass_name, options in passes:
                status, out, err, files = own[pass_name]
                files = dict(files)
                if "out.adofai" in files:
                    files["out.adofai"] = path_moved(files["out.adofai"], after)
                for piped in (False, True):
                    got = outcome(moved_level, options, piped)
                    how = "piped" if piped else "from the file"
                    if got != (status, out, err, files):
                        failures.append(f"{name} {pass_name}, the path {where}, {how}: not as for the level itself "
                                        f"(status {got[0]} against {status}; {got[2][:300]!r})")


def main(argv):
    tool = os.path.abspath(argv[1])
    targets = argv[2:]
    if not targets:
        shared = os.path.join(os.path.dirname(__file__), "..", "..", "..", "shared", "levels")
        if not os.path.isdir(shared):
            print("skipped: no folder %s of real levels beside the project; "
                  "this test runs where it exists" % os.path.normpath(shared))
            return SKIPPED
        targets = [shared]
    levels = []
    for target in targets:
        if os.path.isdir(target):
            levels += sorted(os.path.join(target, f) for f in os.listdir(target) if f.endswith(".adofai"))
        else:
            levels.append(target)
    failures = []
    for level in levels:
        check_level(tool, level, failures)
    for failure in failures:
        print(failure)
    print(f"{len(levels)} levels checked, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
