#!/usr/bin/env bash
# Builds everything and runs every test under Wine. Installs what is missing first.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PREFIX=$("$ROOT/scripts/deps.sh" | tail -n1)
BUILD=${DUNMARROW_BUILD:-$ROOT/build}
# Paths under the work tree are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DDUNMARROW_PREFIX="$PREFIX" >/dev/null
cmake --build "$BUILD" -- -k 0
cd "$BUILD"
# A program that finished its tests but whose Wine process did not end in time (seen once, on a machine
# loaded far past its cores) is run once more; one that times out twice fails.
"$ROOT/scripts/wine-run" --host ctest --output-on-failure --repeat after-timeout:2 -j "${DUNMARROW_TEST_JOBS:-$(nproc)}" "$@"
