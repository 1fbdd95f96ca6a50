#!/usr/bin/env bash
# Builds the application and starts it under Wine. Installs what is missing first.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PREFIX=$("$ROOT/scripts/deps.sh" | tail -n1)
BUILD=${DUNMARROW_BUILD:-$ROOT/build}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DDUNMARROW_PREFIX="$PREFIX" >/dev/null
cmake --build "$BUILD" --target Dunmarrow
exec "$ROOT/scripts/wine-run" "$BUILD/app/Dunmarrow.exe" "$@"
