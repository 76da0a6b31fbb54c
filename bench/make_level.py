#!/usr/bin/env python3
"""Writes a large level for the benchmark.

The level looks like one a person would make, only far longer: a UTF-8
byte-order mark, CR LF line ends, the path on one line, a settings block,
then one event per line in the actions section. The path mixes all sixteen
heading letters with the step tiles 5 to 8 and has a midspin tile about
every 40 tiles; the events include reversals and long lines that carry an
angle offset, so both passes have real work on every kind of line.

The same tile count, action count and seed always give the same bytes.
"""

import argparse
import random
import sys

LETTERS = "RJETUGQHLNZFDBCM"
STEP_TILES = "5678"
MIDSPIN = "!"
# Right, up, left and down carry most of a real path; the diagonals and
# the finer headings turn up now and then.
LETTER_WEIGHTS = [8 if c in "RULD" else 1 for c in LETTERS]
MIDSPIN_SPACING = 40
# A midspin now and then comes as a pair, an even run the speed pass treats
# differently from a single one.
PAIR_SHARE = 0.1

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


def make_path(rng, tiles):
    """Returns the path: runs of letters and step tiles, then midspins."""
    path = []
    while len(path) < tiles:
        if rng.random() < 0.12:
            path.extend(rng.choice(STEP_TILES) * rng.randint(1, 6))
        else:
            letter = rng.choices(LETTERS, LETTER_WEIGHTS)[0]
            path.extend(letter * rng.randint(1, 12))
    del path[tiles:]
    # The first tile and the last two are never midspins: the last tile
    # that is not one must have a tile before it for a circle to end on.
    last_midspin = tiles - 3
    for symbol in LETTERS + STEP_TILES:
        if symbol not in path and tiles > 2:
            path[rng.randint(0, tiles - 1)] = symbol
    i = 1
    while i <= last_midspin:
        if rng.random() < 1 / MIDSPIN_SPACING:
            path[i] = MIDSPIN
            if i + 1 <= last_midspin and rng.random() < PAIR_SHARE:
                i += 1
                path[i] = MIDSPIN
            i += 1  # never three in a row
        i += 1
    return "".join(path)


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


def write_level(out, tiles, actions, seed):
    rng = random.Random(seed)
    path = make_path(rng, tiles)
    out.write("\ufeff{\r\n")
    out.write(f'\t"pathData": "{path}", \r\n')
    out.write('\t"settings":\r\n\t{\r\n')
    for i, (key, value) in enumerate(SETTINGS):
        comma = "," if i + 1 < len(SETTINGS) else ""
        out.write(f"\t\t{key}: {value}{comma}\r\n")
    out.write('\t},\r\n\t"actions":\r\n\t[\r\n')
    # Events are listed by floor, several on a floor now and then.
    floors = sorted(rng.randrange(tiles) for _ in range(actions))
    chunk = []
    for i, floor in enumerate(floors):
        comma = "," if i + 1 < actions else ""
        chunk.append(f"\t\t{event_text(rng, floor)}{comma}\r\n")
        if len(chunk) == 4096:
            out.write("".join(chunk))
            chunk.clear()
    out.write("".join(chunk))
    out.write("\t]\r\n}\r\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tiles", type=int, default=1_000_000, help="path length (default 1000000)")
    parser.add_argument("--actions", type=int, default=1_000_000, help="event lines (default 1000000)")
    parser.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    parser.add_argument("output", help="level file to write")
    args = parser.parse_args()
    if args.tiles < 3 or args.actions < 0:
        parser.error("need at least 3 tiles and no negative action count")
    with open(args.output, "w", encoding="utf-8", newline="") as out:
        write_level(out, args.tiles, args.actions, args.seed)


if __name__ == "__main__":
    sys.exit(main())
