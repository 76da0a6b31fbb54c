"""User-space instructions an input byte, counted by callgrind, for the five cases of the
speed aims, on 9 MB levels (50,000 tiles and 50,000 events, made by the shared perf
generator). Instruction counts do not move with the machine's load, as wall-clock times do.

  python3 bench/instructions.py TOOL [--dir DIR] [--generator PATH/biglevel.py]

Needs valgrind. Prints one line a case: instructions, input bytes, instructions a byte, aim."""
import os, re, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(__file__))
tool = os.path.abspath(sys.argv[1])
work = sys.argv[sys.argv.index("--dir") + 1] if "--dir" in sys.argv else "/tmp/tiletune-instructions"
generator = (sys.argv[sys.argv.index("--generator") + 1] if "--generator" in sys.argv
             else os.path.join(here, "..", "..", "shared", "perf", "biglevel.py"))
os.makedirs(work, exist_ok=True)
letters, angles = (os.path.join(work, n) for n in ("letters.adofai", "angles.adofai"))
for path, extra in ((letters, []), (angles, ["--angles"])):
    if not os.path.exists(path):
        subprocess.run([sys.executable, generator, path, "50000", "50000"] + extra, check=True)


def last_floor(path):
    """The last floor a circle may use: the one before the last tile that is not a midspin
    (a tile's index in the path is its floor less one)."""
    with open(path, "rb") as f:
        f.readline()
        line = f.readline()
    if b'"pathData"' in line:
        tiles = [c != ord("!") for c in line.split(b'"')[3]]
    else:
        tiles = [t.strip() != b"999" for t in line.split(b"[")[1].split(b"]")[0].split(b",")]
    return max(i for i, t in enumerate(tiles) if t)


cases = [("letters, midspin", letters, ["--midspin"], 5.0),
         ("letters, speed, no circle", letters, ["--speed"], 5.0),
         ("letters, whole-path circle", letters, ["--circle", "1-%d@180" % last_floor(letters)], 7.5),
         ("angles, midspin", angles, ["--midspin"], 5.0),
         ("angles, whole-path circle", angles, ["--circle", "1-%d@180" % last_floor(angles)], 7.5)]
for name, level, args, aim in cases:
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "callgrind.out")
        done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                               tool, *args, "-o", os.path.join(scratch, "out.adofai"), level],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            sys.exit("%s: the tool failed\n%s" % (name, done.stderr))
        found = re.search(r"Collected : (\d+)", done.stderr)
        total = int(found.group(1)) if found else 0
    size = os.path.getsize(level)
    print("%-28s %12d instructions  %9d bytes  %6.2f a byte (aim <= %.1f)" % (
        name, total, size, total / size, aim))
