#!/usr/bin/env bash
# Builds the application and starts it under Wine. Installs what is missing first.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PREFIX=$("$ROOT/scripts/deps.sh" | tail -n1)
BUILD=${DUNMARROW_BUILD:-$ROOT/build}
# Paths under the work tree are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DDUNMARROW_PREFIX="$PREFIX" >/dev/null
cmake --build "$BUILD" --target Dunmarrow
exec "$ROOT/scripts/wine-run" "$BUILD/app/Dunmarrow.exe" "$@"
