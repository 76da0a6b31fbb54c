#!/usr/bin/env python3
"""Writes a large level for the benchmark, of one of three kinds.

Every level looks like one a person would make, only far longer: a UTF-8
byte-order mark, CR LF line ends, the path on one line, a settings block,
one event per line in the actions section (the last without a comma), then
a decorations array whose objects hold floors and the letters "an" too, so
a reader that does not stop at the end of the actions trips on them. The
events include reversals and long lines that carry an angle offset, so both
passes have real work on every kind of line.

  letters  a letter path: long runs of one heading, now and then the step
           tiles 5 to 8, a midspin tile about every 40 tiles (some pairs);
           the travel angle changes rarely.
  turns    a letter path whose travel angle changes on nearly every tile:
           letters and step tiles mixed, runs of one to three midspins.
  angles   an angle list of the same kind as "turns": whole and fractional
           angles, negatives, exponents, angles past 360 and runs of 999.

Beside the level goes LEVEL.json with what the benchmark needs to know
about it without reading it again: the last floor a circle may use, the
length of the longest line and that of the longest event.

The same kind, tile count, action count and seed always give the same bytes.
"""

import argparse
import json
import random
import sys

KINDS = ("letters", "turns", "angles")

LETTERS = "RJETUGQHLNZFDBCM"
STEP_TILES = "5678"
MIDSPIN = "!"
MIDSPIN_ANGLE = "999"
# Right, up, left and down carry most of a real path; the diagonals and
# the finer headings turn up now and then.
LETTER_WEIGHTS = [8 if c in "RULD" else 1 for c in LETTERS]
# On the turning path the step tiles make up half of the tiles.
TURN_SYMBOLS = LETTERS + STEP_TILES
TURN_WEIGHTS = [1] * len(LETTERS) + [4] * len(STEP_TILES)
# How often a run of midspins starts, and how long it may be. A pair is an
# even run, which the speed pass treats differently from an odd one.
LETTERS_MIDSPINS = (40, (1, 1, 1, 1, 1, 1, 1, 1, 1, 2))
TURNS_MIDSPINS = (12, (1, 2, 3))

SETTINGS = [
    ('"version"', "13 "),
    ('"artist"', '"Bench Artist"'),
    ('"song"', '"Benchmark Song (Extended Mix)"'),
    ('"author"', '"tiletune bench"'),
    ('"separateCountdownTime"', '"Enabled"'),
    ('"previewImage"', '""'),
    ('"previewSongStart"', "0 "),
    ('"previewSongDuration"', "10 "),
    ('"levelDesc"', '"A very long generated level."'),
    ('"levelTags"', '"generated, long"'),
    ('"difficulty"', "5 "),
    ('"songFilename"', '"song.ogg"'),
    ('"bpm"', "150 "),
    ('"volume"', "100 "),
    ('"offset"', "0 "),
    ('"pitch"', "100 "),
    ('"hitsound"', '"Kick"'),
    ('"hitsoundVolume"', "100 "),
    ('"countdownTicks"', "4 "),
    ('"trackColorType"', '"Single"'),
    ('"trackColor"', '"debb7b"'),
    ('"secondaryTrackColor"', '"ffffff"'),
    ('"trackStyle"', '"Standard"'),
    ('"beatsAhead"', "3 "),
    ('"beatsBehind"', "4 "),
    ('"backgroundColor"', '"000000"'),
    ('"bgImage"', '""'),
    ('"parallax"', "[100, 100]"),
    ('"bgDisplayMode"', '"FitToScreen"'),
    ('"relativeTo"', '"Player"'),
    ('"position"', "[0, 0]"),
    ('"rotation"', "0 "),
    ('"zoom"', "100 "),
]

EASES = ["Linear", "InSine", "OutSine", "InOutSine", "OutQuad", "InOutExpo", "OutBack"]
COLORS = ["ffffff", "debb7b", "ff0000", "00ffcc", "3c3c3c", "8855ff"]


def midspin_runs(rng, tiles, spacing, lengths):
    """Yields the (start, length) of each run of midspin tiles. The first
    tile and the last two are never midspins (the last tile that is not one
    must have a tile before it for a circle to end on), and two runs never
    touch."""
    last = tiles - 3
    i = 1
    while i <= last:
        if rng.random() < 1 / spacing:
            length = min(rng.choice(lengths), last - i + 1)
            yield i, length
            i += length
        i += 1


def with_midspins(rng, tiles, symbols, spacing, lengths, midspin):
    for start, length in midspin_runs(rng, tiles, spacing, lengths):
        symbols[start:start + length] = [midspin] * length
    return symbols


def letters_path(rng, tiles):
    """Runs of one heading and a few step tiles: the travel angle changes
    only where a run ends."""
    path = []
    while len(path) < tiles:
        if rng.random() < 0.12:
            path.extend(rng.choice(STEP_TILES) * rng.randint(1, 6))
        else:
            letter = rng.choices(LETTERS, LETTER_WEIGHTS)[0]
            path.extend(letter * rng.randint(1, 12))
    del path[tiles:]
    path = with_midspins(rng, tiles, path, *LETTERS_MIDSPINS, MIDSPIN)
    # Every tile kind at least once, even on a short path.
    for symbol in TURN_SYMBOLS:
        if symbol not in path:
            path[rng.randrange(tiles)] = symbol
    return path


def turns_path(rng, tiles):
    """A different tile from the one before on every tile."""
    path = rng.choices(TURN_SYMBOLS, TURN_WEIGHTS, k=tiles)
    for i in range(1, tiles):
        while path[i] == path[i - 1]:
            path[i] = rng.choice(TURN_SYMBOLS)
    return with_midspins(rng, tiles, path, *TURNS_MIDSPINS, MIDSPIN)


def angle(rng):
    """One angle of an angle list, as a level editor writes it: mostly whole
    multiples of 15, and every other form a JSON number can take there."""
    kind = rng.random()
    if kind < 0.45:
        return str(15 * rng.randrange(24))
    if kind < 0.62:
        return f"{rng.randrange(360)}.{rng.randint(1, 999):03d}".rstrip("0")
    if kind < 0.77:
        return f"-{rng.choice([15 * rng.randint(1, 24), rng.randint(1, 359)])}"
    if kind < 0.84:
        return f"{rng.choice(['', '-'])}{rng.randint(1000000, 9999999) / 1e6:.6f}E-0{rng.randint(5, 8)}"
    if kind < 0.92:
        return f"-{rng.randrange(360)}.{rng.randint(1, 99):02d}".rstrip("0")
    # Past a whole turn; 999 itself only ever means a midspin.
    value = rng.randint(361, 1079)
    return str(value if value != 999 else 998)


def angles_path(rng, tiles):
    return with_midspins(rng, tiles, [angle(rng) for _ in range(tiles)],
                         *TURNS_MIDSPINS, MIDSPIN_ANGLE)


def path_line(kind, path):
    if kind == "angles":
        return f'\t"angleData": [{", ".join(path)}], '
    return f'\t"pathData": "{"".join(path)}", '


def event_text(rng, floor):
    """One event of the actions section, without indentation or comma."""
    kind = rng.random()
    head = f'{{ "floor": {floor}, "eventType": '
    if kind < 0.06:
        return head + '"Twirl" }'
    if kind < 0.22:
        bpm = rng.choice([75, 100, 120, 150, 180, 200, 240])
        return (head + f'"SetSpeed", "speedType": "Bpm", "beatsPerMinute": {bpm}, '
                f'"bpmMultiplier": 1, "angleOffset": 0 }}')
    if kind < 0.45:
        return (head + f'"MoveCamera", "duration": {rng.randint(1, 8)}, '
                f'"relativeTo": "Player", "position": [{rng.randint(-5, 5)}, {rng.randint(-5, 5)}], '
                f'"rotation": {rng.randint(-45, 45)}, "zoom": {rng.choice([80, 100, 120, 150])}, '
                f'"angleOffset": {rng.choice([0, 45, 90, 180])}, "ease": "{rng.choice(EASES)}", '
                f'"eventTag": "" }}')
    if kind < 0.60:
        return (head + f'"Flash", "duration": {rng.randint(1, 4)}, "plane": "Background", '
                f'"startColor": "{rng.choice(COLORS)}", "startOpacity": 100, '
                f'"endColor": "{rng.choice(COLORS)}", "endOpacity": 0, '
                f'"angleOffset": {rng.choice([0, 90, 180])}, "eventTag": "" }}')
    if kind < 0.75:
        return (head + '"RecolorTrack", "startTile": [0, "ThisTile"], "endTile": '
                f'[{rng.randint(1, 16)}, "ThisTile"], "duration": {rng.randint(0, 4)}, '
                f'"trackColorType": "Single", "trackColor": "{rng.choice(COLORS)}", '
                f'"trackStyle": "Standard", "angleOffset": 0, "ease": "{rng.choice(EASES)}", "eventTag": "" }}')
    if kind < 0.90:
        return (head + '"MoveTrack", "startTile": [0, "ThisTile"], '
                f'"endTile": [{rng.randint(0, 8)}, "ThisTile"], '
                f'"duration": {rng.randint(1, 4)}, "positionOffset": [{rng.randint(-3, 3)}, 0], '
                f'"rotationOffset": {rng.choice([0, 90, 180])}, "opacity": 100, '
                f'"angleOffset": 0, "ease": "{rng.choice(EASES)}", "eventTag": "" }}')
    # Events without an angle offset: the midspin pass leaves these alone.
    return (head + f'"ShakeScreen", "duration": {rng.randint(1, 3)}, "strength": {rng.randint(10, 100)}, '
            f'"intensity": {rng.randint(10, 100)}, "fadeOut": true, "eventTag": "shake" }}')


# Decorations carry floors and "an" as events do ("Planet", "Background",
# "angle"), but lie after the actions.
DECORATIONS = [
    '{ "floor": %d, "eventType": "AddDecoration", "decorationImage": "Planet.png", "position": [0, 0], '
    '"relativeTo": "Tile", "pivotOffset": [0, 0], "rotation": 0, "scale": [100, 100], "tile": [1, 1], '
    '"color": "ffffff", "opacity": 100, "depth": -1, "parallax": [0, 0], "tag": "Planet", '
    '"imageSmoothing": "Enabled", "components": "" }',
    '{ "floor": %d, "eventType": "AddText", "decText": "an angle to remember", "font": "Default", '
    '"position": [0, 2], "relativeTo": "Tile", "pivotOffset": [0, 0], "rotation": 0, "scale": [80, 80], '
    '"color": "debb7b", "opacity": 100, "depth": -2, "parallax": [0, 0], "tag": "Banner" }',
    '{ "floor": %d, "eventType": "AddDecoration", "decorationImage": "Background.png", '
    '"position": [0, 0], "relativeTo": "Camera", "pivotOffset": [0, 0], "rotation": 0, '
    '"scale": [400, 400], "tile": [1, 1], "color": "3c3c3c", "opacity": 60, "depth": 10, '
    '"parallax": [90, 90], "tag": "Backdrop", "imageSmoothing": "Enabled", "components": "" }',
    '{ "floor": %d, "eventType": "AddDecoration", "decorationImage": "star.png", "position": [3, -1], '
    '"relativeTo": "Tile", "pivotOffset": [0, 0], "rotation": 45, "scale": [50, 50], "tile": [1, 1], '
    '"color": "ffff00", "opacity": 100, "depth": -1, "parallax": [0, 0], "tag": "", '
    '"imageSmoothing": "Disabled", "components": "" }',
]
DECORATION_COUNT = 12


def lines(rng, kind, tiles, actions):
    """Yields the level's lines without their line ends."""
    makers = {"letters": letters_path, "turns": turns_path, "angles": angles_path}
    yield "\ufeff{"
    yield path_line(kind, makers[kind](rng, tiles))
    yield '\t"settings":'
    yield "\t{"
    for i, (key, value) in enumerate(SETTINGS):
        comma = "," if i + 1 < len(SETTINGS) else ""
        yield f"\t\t{key}: {value}{comma}"
    yield "\t},"
    yield '\t"actions":'
    yield "\t["
    # Events are listed by floor, several on a floor now and then.
    floors = sorted(rng.randrange(tiles) for _ in range(actions))
    for i, floor in enumerate(floors):
        comma = "," if i + 1 < actions else ""
        yield f"\t\t{event_text(rng, floor)}{comma}"
    yield "\t],"
    yield '\t"decorations":'
    yield "\t["
    for i in range(DECORATION_COUNT):
        comma = "," if i + 1 < DECORATION_COUNT else ""
        yield "\t\t" + rng.choice(DECORATIONS) % rng.randrange(tiles) + comma
    yield "\t]"
    yield "}"


def write_level(out, kind, tiles, actions, seed):
    """Writes the level to the text stream `out` (opened with newline="")
    and returns the facts for its sidecar."""
    rng = random.Random(f"{kind}-{seed}")
    longest = longest_event = 0
    path = None
    chunk = []
    for line in lines(rng, kind, tiles, actions):
        if path is None and line.startswith(('\t"pathData"', '\t"angleData"')):
            path = line
        size = len(line.encode("utf-8"))
        longest = max(longest, size)
        if line.startswith('\t\t{ "floor"'):
            longest_event = max(longest_event, size)
        chunk.append(line)
        if len(chunk) == 4096:
            out.write("\r\n".join(chunk) + "\r\n")
            chunk.clear()
    out.write("\r\n".join(chunk) + "\r\n")
    return {"kind": kind, "tiles": tiles, "actions": actions, "seed": seed,
            "last_circle_floor": last_circle_floor(kind, path),
            "longest_line": longest, "longest_event": longest_event}


def write_files(path, kind, tiles, actions, seed):
    """Writes the level to `path` and its facts to `path`.json."""
    with open(path, "w", encoding="utf-8", newline="") as out:
        facts = write_level(out, kind, tiles, actions, seed)
    with open(path + ".json", "w", encoding="utf-8") as out:
        json.dump(facts, out, indent=1)
        out.write("\n")


def path_tiles(kind, line):
    """The tiles of a path line as `path_line` wrote it."""
    if kind == "angles":
        return line[line.index("[") + 1:line.rindex("]")].split(", ")
    return list(line[line.index(': "') + 3:line.rindex('"')])


def last_circle_floor(kind, line):
    """The 0-based index of the path's last tile that is not a midspin: the
    last floor a circle may end on."""
    tiles = path_tiles(kind, line)
    midspin = MIDSPIN_ANGLE if kind == "angles" else MIDSPIN
    last = len(tiles) - 1
    while tiles[last] == midspin:
        last -= 1
    return last


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kind", choices=KINDS, default="letters", help="kind of level (default letters)")
    parser.add_argument("--tiles", type=int, default=1_000_000, help="path length (default 1000000)")
    parser.add_argument("--actions", type=int, default=1_000_000, help="event lines (default 1000000)")
    parser.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    parser.add_argument("output", help="level file to write; its facts go to OUTPUT.json")
    args = parser.parse_args()
    if args.tiles < 3 or args.actions < 0:
        parser.error("need at least 3 tiles and no negative action count")
    write_files(args.output, args.kind, args.tiles, args.actions, args.seed)


if __name__ == "__main__":
    sys.exit(main())
