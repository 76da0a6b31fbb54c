#!/usr/bin/env bash
# Makes both downloads into one folder:
#
#   packaging/make-downloads.sh OUTDIR
#
# builds the page with Emscripten (build-web/), then the Windows program
# with MinGW-w64 (build-windows/, a Release build, stripped and linked
# statically) with that page packed beside it, and writes
# tiletune-VERSION-win64.zip and tiletune-VERSION-page.zip into OUTDIR,
# each checked by tests/windows/check_zip.py. It installs nothing: what is
# missing is named, with its Debian package, and nothing is built.
set -euo pipefail

if [ $# -ne 1 ] || [ "${1#-}" != "$1" ]; then
  echo "usage: $0 OUTDIR   (writes tiletune-VERSION-win64.zip and tiletune-VERSION-page.zip there)" >&2
  exit 2
fi

missing=()
need() { command -v "$1" >/dev/null || missing+=("$2 (for $1)"); }
need cmake cmake
need cpack cmake
need python3 python3
need emcmake emscripten
need x86_64-w64-mingw32-g++ g++-mingw-w64-x86-64
need x86_64-w64-mingw32-objdump binutils-mingw-w64-x86-64
if [ ${#missing[@]} -gt 0 ]; then
  echo "$0: missing, so nothing was built:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  echo "On Debian: sudo apt-get install cmake python3 emscripten g++-mingw-w64-x86-64 mingw-w64" >&2
  exit 1
fi
mkdir -p "$1"
out=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}

echo "== the page (Emscripten), in build-web"
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$jobs"
rm -f build-web/tiletune-*-page.zip
(cd build-web && cpack >/dev/null)

echo "== the Windows program (MinGW-w64), in build-windows, with the page"
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DTILETUNE_TESTS=OFF -DTILETUNE_PAGE_DIR="$PWD/build-web/site" -DTILETUNE_ZIP_WITHOUT_PAGE=OFF >/dev/null
cmake --build build-windows -j"$jobs" --target tiletune
# Linked statically: nothing but the DLLs every Windows has.
if x86_64-w64-mingw32-objdump -p build-windows/tiletune.exe | grep -iE 'DLL Name: *lib'; then
  echo "$0: tiletune.exe needs a MinGW DLL; it must be linked statically" >&2
  exit 1
fi
rm -f build-windows/tiletune-*-win64.zip
(cd build-windows && cpack >/dev/null)

echo "== the downloads, checked, in $out"
page_zips=(build-web/tiletune-*-page.zip)
windows_zips=(build-windows/tiletune-*-win64.zip)
cp "${page_zips[0]}" "${windows_zips[0]}" "$out/"
python3 tests/windows/check_zip.py --page "$out/$(basename "${page_zips[0]}")" examples build-web/site
python3 tests/windows/check_zip.py "$out/$(basename "${windows_zips[0]}")" examples build-web/site
