"""Runs two builds of the tool over the same levels and answers and requires the same
bytes from both: every file written (the level, --changes, --timeline), standard output,
standard error and exit status. Made for changes that must not change any output, such as
work on the reader's speed.

  python3 bench/compare_builds.py REFERENCE CANDIDATE [--work DIR] [--keep] [LEVEL...]

Without LEVELs it takes the project's own levels (tests/levels, tests/web/levels,
examples), ../shared/levels when it is there, the two 9 MB benchmark levels of
bench/instructions.py when they have been made, and levels it generates in every layout
(line ends, path forms, member orders, escapes and brackets inside strings, decorations,
commas, byte-order mark). Each level runs six ways: the midspin pass, the speed pass
without circles, one circle, two circles with --restore-bpm, a circle with --timeline and
--changes, and a dry run. Prints each difference and the number of runs compared; the
exit status is 1 when any differs."""
import os, random, re, shutil, subprocess, sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
args = [a for a in sys.argv[1:]]


def option(name, default):
    if name in args:
        i = args.index(name)
        value = args[i + 1]
        del args[i:i + 2]
        return value
    return default


work = option("--work", "/tmp/tiletune-compare")
keep = "--keep" in args
if keep:
    args.remove("--keep")
if len(args) < 2:
    sys.exit(__doc__)
reference, candidate = (os.path.abspath(a) for a in args[:2])
given = [os.path.abspath(a) for a in args[2:]]


# --- generated levels -------------------------------------------------------------------

EVENTS = [
    '"eventType": "Twirl"',
    '"eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": %(bpm)s, "bpmMultiplier": 1, "angleOffset": 0',
    '"eventType": "SetSpeed", "speedType": "Multiplier", "beatsPerMinute": 100, "bpmMultiplier": %(mul)s',
    '"eventType": "SetSpeed", "bpmMultiplier": 2, "speedType": "Multiplier", "angleOffset": 0',
    '"eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": %(bpm)s, "active": false',
    '"eventType": "MoveCamera", "duration": 1, "relativeTo": "Player", "position": [0, 0], "rotation": 0, "zoom": 100, "angleOffset": 0, "ease": "Linear", "eventTag": ""',
    '"eventType": "ColorTrack", "trackColorType": "Single", "trackColor": "debb7b", "trackStyle": "Standard"',
    '"eventType": "Twirl", "active": false',
    '"eventType": "CustomBackground", "color": "000000", "bgImage": "", "imageColor": "ffffff", "parallax": [100, 100], "angleOffset": 0',
]
TRICKY = [
    '"eventType": "AddText", "text": "quote \\" inside, a backslash \\\\", "angleOffset": 0',
    '"eventType": "AddText", "text": "braces { [ } ] and \\"floor\\": 3 inside", "tag": "a\\\\"',
    '"eventType": "AddText", "text": "\\\\\\\\\\"", "extra": {"floor": 999, "nested": ["]", "}"]}',
    '"eventType": "SetSpeed", "speedType": "Bpm", "beatsPerMinute": 1.5e2, "note": "\\"SetSpeed\\" {}"',
    '"eventType": "AddDecoration", "decText": "line\\nbreak \\u00e9 \\/ \\t", "position": [1, [2, {"a": "}"}]]',
    '"eventType": "MoveTrack", "note": "ends in a backslash \\\\"',
]


def gen_level(seed, tiles, actions, *, angles=False, crlf=True, one_line=False, shuffled=False,
              tricky=False, decorations=False, trailing_comma=True, bom=False, pretty=False,
              floor_later=False, padded=False):
    rng = random.Random(seed)
    nl = "\r\n" if crlf else "\n"
    path = []
    for i in range(tiles):
        path.append("!" if i % 7 == 6 and path[-1] != "!" else rng.choice("RJETUGQHLNZFDBCM5678"))
    if angles:
        values = []
        for c in path:
            values.append("999" if c == "!" else rng.choice(
                ["0", "90", "180", "270", "45", "135", "22.5", "-90", "337.5", "3.201651E-06", "1e2", "-0.0"]))
        path_text = '"angleData": [' + ", ".join(values) + "]"
    else:
        path_text = '"pathData": "' + "".join(path) + '"'
    floors = [1 + (j * tiles) // max(actions, 1) for j in range(actions)]
    if shuffled:
        rng.shuffle(floors)
    members = []
    for j, fl in enumerate(floors):
        pool = EVENTS + (TRICKY if tricky else [])
        body = rng.choice(pool) % {"bpm": rng.choice(["120", "200", "97.5", "60"]), "mul": rng.choice(["2", "0.5", "1.25"])}
        floor_text = ("0%d" % fl) if padded and j % 5 == 0 else str(fl)
        if floor_later and j % 3 == 0:
            member = "{ %s, \"floor\": %s }" % (body, floor_text)
        elif pretty:
            member = "{" + nl + '\t\t\t"floor": ' + floor_text + "," + nl + "\t\t\t" + body.replace(", \"", "," + nl + "\t\t\t\"") + nl + "\t\t}"
        else:
            member = '{ "floor": %s, %s }' % (floor_text, body)
        members.append(member)
    if one_line:
        text = "{" + path_text + ', "settings": {"version": 2, "bpm": 150}, "actions": [' + ", ".join(members) + "]"
        if decorations:
            text += ', "decorations": [{"floor": 2, "eventType": "AddDecoration"}]'
        text += "}"
    else:
        lines = ["{", "\t" + path_text + ", ", '\t"settings":', "\t{", '\t\t"version": 2 , ', '\t\t"bpm": 180, ',
                 "\t},", '\t"actions":', "\t["]
        for j, m in enumerate(members):
            last = j == len(members) - 1
            lines.append("\t\t" + m + ("" if last and not trailing_comma else ","))
        lines.append("\t]" + ("," if decorations else ""))
        if decorations:
            lines += ['\t"decorations":', "\t[",
                      '\t\t{ "floor": 3, "eventType": "AddDecoration", "tag": "[{\\"x\\"}]" },',
                      '\t\t{ "floor": 4, "eventType": "AddText", "text": "a" }' + ("," if trailing_comma else ""), "\t]"]
        lines.append("}")
        text = nl.join(lines) + nl
    return ("\ufeff" if bom else "") + text


LAYOUTS = {
    "gen-lf": dict(crlf=False),
    "gen-crlf": dict(),
    "gen-angles": dict(angles=True),
    "gen-angles-one-line": dict(angles=True, one_line=True),
    "gen-letters-one-line": dict(one_line=True),
    "gen-shuffled": dict(shuffled=True),
    "gen-tricky-strings": dict(tricky=True),
    "gen-tricky-lf": dict(tricky=True, crlf=False, decorations=True),
    "gen-decorations": dict(decorations=True, angles=True),
    "gen-no-trailing-commas": dict(trailing_comma=False, decorations=True),
    "gen-bom": dict(bom=True),
    "gen-bom-angles-lf": dict(bom=True, angles=True, crlf=False, trailing_comma=False),
    "gen-pretty": dict(pretty=True, tricky=True),
    "gen-floor-later": dict(floor_later=True, tricky=True),
    "gen-padded-floors": dict(padded=True, shuffled=True, crlf=False),
}


def generated_levels(folder):
    os.makedirs(folder, exist_ok=True)
    made = []
    for n, (name, layout) in enumerate(sorted(LAYOUTS.items())):
        # A small one, and one large enough that the reader's blocks split its members.
        for size, tiles, actions in (("small", 60, 40), ("large", 20000, 12000)):
            path = os.path.join(folder, "%s-%s.adofai" % (name, size))
            with open(path, "w", newline="", encoding="utf-8") as f:
                f.write(gen_level(1000 + n, tiles, actions, **layout))
            made.append(path)
    return made


# --- the runs ---------------------------------------------------------------------------

def last_circle_floor(level):
    done = subprocess.run([reference, "--lang", "en", "--speed", "-n", level], stdin=subprocess.DEVNULL,
                          capture_output=True)
    found = re.search(rb"circles on tiles 1 to (\d+)", done.stdout + done.stderr)
    return int(found.group(1)) if found else 1


def runs_for(level):
    last = last_circle_floor(level)
    half = max(1, last // 2)
    return [
        ("midspin", ["--midspin", "-o", "out.adofai"]),
        ("speed", ["--speed", "-o", "out.adofai"]),
        ("circle", ["--circle", "1-%d@180" % last, "-o", "out.adofai"]),
        ("two-circles", ["--circle", "1-%d@150" % half, "--circle", "%d-%d@97.5" % (half + 1, last),
                         "--restore-bpm", "-o", "out.adofai"]),
        ("timeline", ["--circle", "%d-%d@120" % (min(2, last), last), "--timeline", "timeline.csv",
                      "--changes", "changes.csv", "-o", "out.adofai"]),
        ("dry-run", ["--lang", "en", "--circle", "1-%d@200" % last, "-n"]),
    ]


def run(tool, level, argv, folder):
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    done = subprocess.run([tool, *argv, level], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True)
    files = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            files[name] = f.read()
    return done.returncode, done.stdout, done.stderr, files


def main():
    levels = given
    if not levels:
        for folder in ("tests/levels", "tests/web/levels", "examples"):
            full = os.path.join(root, folder)
            levels += sorted(os.path.join(full, n) for n in os.listdir(full) if n.endswith(".adofai"))
        shared = os.path.join(root, "..", "shared", "levels")
        if os.path.isdir(shared):
            levels += sorted(os.path.join(shared, n) for n in os.listdir(shared) if n.endswith(".adofai"))
        for big in ("letters.adofai", "angles.adofai"):
            path = os.path.join("/tmp/tiletune-instructions", big)
            if os.path.exists(path):
                levels.append(path)
        levels += generated_levels(os.path.join(work, "levels"))
    compared = differing = 0
    folder = os.path.join(work, "run")
    for level in levels:
        for name, argv in runs_for(level):
            # Both in the same folder, so the paths they print are the same.
            a = run(reference, level, argv, folder)
            b = run(candidate, level, argv, folder)
            compared += 1
            if a != b:
                differing += 1
                parts = [what for what, x, y in zip(("exit status", "stdout", "stderr", "files"), a, b) if x != y]
                print("DIFFERS: %s %s (%s)" % (os.path.basename(level), name, ", ".join(parts)))
                if a[3] != b[3]:
                    for file_name in sorted(set(a[3]) | set(b[3])):
                        if a[3].get(file_name) != b[3].get(file_name):
                            print("  file %s" % file_name)
    if not keep:
        shutil.rmtree(folder, ignore_errors=True)
    print("%d levels, %d runs compared, %d differ" % (len(levels), compared, differing))
    sys.exit(1 if differing else 0)


main()
