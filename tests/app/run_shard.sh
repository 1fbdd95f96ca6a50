#!/usr/bin/env bash
# Runs a share of the application's tests on a display and in a Wine prefix of their own, so that several
# shares run side by side: each owns its registry key, its clipboard, its focus and its mouse.
#   run_shard.sh SOURCE_DIR NAME PROGRAM GTEST_FILTER
# The share's prefix is named after the prefix of the run that starts it, so runs kept apart by their
# prefixes stay apart.
set -euo pipefail
ROOT=$1
NAME=$2
PROGRAM=$3
FILTER=$4
CACHE=${DUNMARROW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dunmarrow}
BASE=${DUNMARROW_WINEPREFIX:-${WINEPREFIX:-$CACHE/wineprefix}}
export DUNMARROW_WINEPREFIX="$BASE-app-$NAME"
# wine-run starts Xvfb on a free display, and a wineserver of the share's own for its many program starts.
unset DISPLAY DUNMARROW_SERVER_OWNED
exec "$ROOT/scripts/wine-run" --host wine "$PROGRAM" --gtest_color=no "--gtest_filter=$FILTER"
