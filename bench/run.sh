#!/usr/bin/env bash
# Benchmark: builds a release binary in build-bench/, generates the three
# kinds of level once (kept in build-bench/levels/ for later runs) and times
# the cases on them against plain copies of their outputs and the yardstick
# on the same outputs, each written over the file of the round before. See
# bench/measure.py for the cases, what it prints and the aims. Extra
# arguments go to measure.py, e.g. --keep-outputs DIR.
#
#   TILES=1000000 ACTIONS=1000000 SEED=1 RUNS=9 bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

tiles=${TILES:-1000000}
actions=${ACTIONS:-1000000}
seed=${SEED:-1}
runs=${RUNS:-9}
build=build-bench

echo "== release build in $build/" >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTILETUNE_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target tiletune classify_copy >/dev/null

# A change to the generator makes new levels rather than reusing stale ones.
generator=$(sha1sum bench/make_level.py | cut -c1-8)
levels=()
for kind in letters turns angles; do
  level="$build/levels/$kind-${tiles}x${actions}-s${seed}-${generator}.adofai"
  # The sidecar is moved into place last: with it, the level is whole.
  if [ ! -f "$level.json" ]; then
    echo "== generating $level" >&2
    mkdir -p "$build/levels"
    python3 bench/make_level.py --kind "$kind" --tiles "$tiles" --actions "$actions" \
      --seed "$seed" "$level.part"
    mv "$level.part" "$level"
    mv "$level.part.json" "$level.json"
  fi
  levels+=("--$kind" "$level")
done

echo "== timing" >&2
exec python3 bench/measure.py --binary "$build/tiletune" --yardstick "$build/classify_copy" \
  "${levels[@]}" --runs "$runs" "$@"
