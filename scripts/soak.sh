#!/usr/bin/env bash
# Runs every share of the application's tests and the run-script test ROUNDS times (default 20), four side by
# side, while a build of the whole tree without the compiler cache loads the machine: a test that races the
# program shows here. It is not part of the test command; its last result is kept in the build folder's
# soak-result.txt.
#
#   scripts/soak.sh [ROUNDS]     DUNMARROW_SOAK_JOBS (4) shares at once, DUNMARROW_SOAK_TESTS (^app_) the entries,
#                                DUNMARROW_SOAK_LOAD_JOBS (half the cores) the load build's compilers
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ROUNDS=${1:-20}
JOBS=${DUNMARROW_SOAK_JOBS:-4}
TESTS=${DUNMARROW_SOAK_TESTS:-^app_}
LOAD_JOBS=${DUNMARROW_SOAK_LOAD_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
BUILD=${DUNMARROW_BUILD:-$ROOT/build}
LOAD=$BUILD-soak-load
case "$ROUNDS" in '' | *[!0-9]*) echo "soak.sh: ROUNDS must be a number, not '$ROUNDS'" >&2; exit 2 ;; esac

PREFIX=$("$ROOT/scripts/deps.sh" | tail -n1)
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DDUNMARROW_PREFIX="$PREFIX" >/dev/null
cmake --build "$BUILD"
cmake -S "$ROOT" -B "$LOAD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DDUNMARROW_PREFIX="$PREFIX" >/dev/null

# The load: the whole tree built again and again from clean, the compiler cache left out, until the soak ends.
load_pid=""
stop_load() {
  if [ -n "$load_pid" ]; then
    kill -- -"$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
    load_pid=""
  fi
}
trap stop_load EXIT
trap 'exit 130' INT TERM
set -m
(
  while :; do
    CCACHE_DISABLE=1 cmake --build "$LOAD" --clean-first -- -j "$LOAD_JOBS" >/dev/null 2>&1 || sleep 1
  done
) &
load_pid=$!
set +m

LOG=$BUILD/soak-log.txt
# The commit the build above was made of (the work tree may move on while the soak runs).
commit=$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo '?')
started=$(date +%s)
status=0
(cd "$BUILD" && "$ROOT/scripts/wine-run" --host ctest --output-on-failure -R "$TESTS" -j "$JOBS" \
  --repeat until-fail:"$ROUNDS") >"$LOG" 2>&1 || status=$?
stop_load
ended=$(date +%s)

summary=$(grep -E 'tests passed|tests failed' "$LOG" | tail -n1)
{
  echo "soak of $commit on $(date -u '+%Y-%m-%d %H:%M UTC'):" \
    "entries '$TESTS', up to $ROUNDS rounds each, $JOBS side by side, a clean build without cache ($LOAD_JOBS compilers) loading" \
    "the machine ($(nproc) cores), $(( (ended - started) / 60 )) min"
  echo "${summary:-ctest printed no summary (status $status)}"
  # Each failed run, and the rounds each entry passed.
  grep -E 'Test +#[0-9]+: .*(\*\*\*|Timeout)' "$LOG" || true
  grep -E 'Test +#[0-9]+: .* Passed' "$LOG" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .*/\1/' | sort | uniq -c |
    sed 's/^ */  passed /; s/ \([^ ]*\)$/ rounds: \1/' || true
} | tee "$BUILD/soak-result.txt"
[ "$status" -eq 0 ] || echo "soak.sh: failures above; the whole output is in $LOG" >&2
exit "$status"
