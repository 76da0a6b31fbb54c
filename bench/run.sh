#!/usr/bin/env bash
# Benchmark: builds a release binary in build-bench/, generates a huge level
# once (kept in build-bench/levels/ for later runs) and times both passes on
# it against a plain copy of the file. See bench/measure.py for what it
# prints. Extra arguments go to measure.py, e.g. --keep-outputs DIR.
#
#   TILES=1000000 ACTIONS=1000000 SEED=1 RUNS=5 bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

tiles=${TILES:-1000000}
actions=${ACTIONS:-1000000}
seed=${SEED:-1}
runs=${RUNS:-5}
build=build-bench

echo "== release build in $build/" >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTILETUNE_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target tiletune >/dev/null

# A change to the generator makes a new level rather than reusing a stale one.
generator=$(sha1sum bench/make_level.py | cut -c1-8)
level="$build/levels/level-${tiles}x${actions}-s${seed}-${generator}.adofai"
if [ ! -f "$level" ]; then
  echo "== generating $level" >&2
  mkdir -p "$build/levels"
  python3 bench/make_level.py --tiles "$tiles" --actions "$actions" --seed "$seed" "$level.part"
  mv "$level.part" "$level"
fi

echo "== timing" >&2
exec python3 bench/measure.py --binary "$build/tiletune" --level "$level" --runs "$runs" "$@"
