#!/usr/bin/env bash
# Builds the application and starts it under Wine. Installs what is missing first.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${DUNMARROW_BUILD:-$ROOT/build}
STAMP="$BUILD/.run-built"

# The dependency check, the configure step and even a build with nothing to do take seconds: they are
# skipped while the last build this script made is newer than every file and folder of the work tree (a
# folder's time also moves when a file in it is added, removed or renamed).
changed() {
  [ -f "$STAMP" ] && [ -f "$BUILD/app/Dunmarrow.exe" ] && [ -f "$BUILD/app/DunmarrowPrinter.exe" ] \
    && command -v wine >/dev/null || return 0
  [ -n "$(find "$ROOT" \( -path "$BUILD" -o -path "$ROOT/build*" -o -name .git \) -prune -o -newer "$STAMP" \
      -print -quit)" ]
}
if changed; then
  PREFIX=$("$ROOT/scripts/deps.sh" | tail -n1)
  # Paths under the work tree are hashed relative to it, so every clone shares the compiler cache.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
  # Two starts that build at once (a fresh clone opened twice) take turns, and each takes the stamp's time
  # in a file of its own: with one shared name, the second rename found nothing and ended its start.
  mkdir -p "$BUILD"
  exec 8>>"$BUILD/.run-build.lock"
  flock 8
  stamp_new=$(mktemp "$STAMP.new.XXXXXX")
  trap 'rm -f "$stamp_new"' EXIT
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DDUNMARROW_PREFIX="$PREFIX" >/dev/null
  cmake --build "$BUILD" --target Dunmarrow DunmarrowPrinter
  # Taken before the build: a file changed while it ran is seen next time.
  mv -f "$stamp_new" "$STAMP"
  trap - EXIT
  exec 8>&-   # the programs started below must not hold the turn
fi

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
# This is also the start that makes a new prefix: a failure is said (never thrown away with the output) and
# does not end the start; the setting is tried again next time.
if [ "$(cat "$DUNMARROW_WINEPREFIX/.dunmarrow-managed" 2>/dev/null)" != "$managed" ]; then
  if "$ROOT/scripts/wine-run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d "$managed" /f \
    >/dev/null; then
    echo "$managed" > "$DUNMARROW_WINEPREFIX/.dunmarrow-managed"
  else
    echo "run.sh: the window placement could not be set (status $?); it is tried again next start" >&2
  fi
fi
# A new prefix has no printer, so Print, Print Preview and Page Setup could do nothing: it gets a PostScript
# printer whose pages go to a file in the user's documents folder (the helper says which). The helper's answer
# is kept outside the prefix (Wine may still be making or updating it) and put in place by one rename of a file
# of this run's own, so two starts at once, or a start cut short, leave the marker whole or absent; without it
# the next start sets the printer up again, which finds the printer there and says the same.
if [ ! -f "$DUNMARROW_WINEPREFIX/.dunmarrow-printer" ]; then
  printer_out=$(mktemp)
  printer_new=""
  trap 'rm -f "$printer_out" ${printer_new:+"$printer_new"}' EXIT
  # A failed Wine start (it happens, rarely, under load) would leave the prefix without a printer, and a
  # "/p" start would then wait on the no-printer message: the helper, safe to run again, gets a second try.
  printer_ok() { "$ROOT/scripts/wine-run" "$BUILD/app/DunmarrowPrinter.exe" > "$printer_out" && [ -s "$printer_out" ]; }
  if printer_ok || { echo "run.sh: setting the printer up failed; trying once more" >&2; printer_ok; }; then
    printer_new=$(mktemp "$DUNMARROW_WINEPREFIX/.dunmarrow-printer.XXXXXX")
    cat "$printer_out" > "$printer_new"
    mv -f "$printer_new" "$DUNMARROW_WINEPREFIX/.dunmarrow-printer"
    printer_new=""
    echo "Printed pages go to $(tr -d '\r' < "$printer_out")" >&2
  else
    echo "run.sh: no printer could be set up; printing will not work" >&2
  fi
  rm -f "$printer_out"
  trap - EXIT
fi
exec "$ROOT/scripts/wine-run" "$BUILD/app/Dunmarrow.exe" "$@"
