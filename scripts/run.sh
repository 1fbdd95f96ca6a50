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

# The application gets a Wine prefix of its own, so that what is set here never reaches the tests' prefix.
CACHE=${DUNMARROW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dunmarrow}
export DUNMARROW_WINEPREFIX=${DUNMARROW_WINEPREFIX:-$CACHE/wineprefix-app}
# Wine leaves the placing of its framed windows to the window manager. Without one (a bare Xvfb, like the one
# started when DISPLAY is not set) nobody carries out the frame's maximising, and only the top-left part of the
# program would show: there Wine places its windows itself.
managed=Y
if [ -z "${DISPLAY:-}" ]; then
  managed=N
elif command -v xprop >/dev/null && ! xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  managed=N
fi
if [ "$(cat "$DUNMARROW_WINEPREFIX/.dunmarrow-managed" 2>/dev/null)" != "$managed" ]; then
  "$ROOT/scripts/wine-run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d "$managed" /f \
    >/dev/null 2>&1
  echo "$managed" > "$DUNMARROW_WINEPREFIX/.dunmarrow-managed"
fi
exec "$ROOT/scripts/wine-run" "$BUILD/app/Dunmarrow.exe" "$@"
