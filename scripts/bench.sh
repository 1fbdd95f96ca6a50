#!/usr/bin/env bash
# Builds the benchmark programs optimised (a build folder of their own) and runs them under Wine.
#   scripts/bench.sh                       # every benchmark with its default sizes
#   scripts/bench.sh provider_bench 100000 # one benchmark, with its own arguments
#   scripts/bench.sh fuzz_calendar calendar-binary 1 100000   # a fuzz program (bench/fuzz/README.md)
# The fuzz programs are built every time but run only when named.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PREFIX=$("$ROOT/scripts/deps.sh" | tail -n1)
BUILD=${DUNMARROW_BENCH_BUILD:-$ROOT/build-bench}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DDUNMARROW_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
BENCHES=(recurrence_bench provider_bench xml_memory_bench reminders_bench reminders_window_bench database_bench styleimages_bench
  mapi_bench tabmanager_bench dayview_bench calendar_views_bench print_bench markup_bench commandbars_bench
  commandbar_themes_bench layout_bench gallery_bench
  datepicker_bench dockingpane_bench app_bench ribbon_bench)
if [ $# -gt 0 ]; then
  BENCHES=("$1")
  shift
fi
FUZZERS=(fuzz_framework fuzz_common fuzz_calendar fuzz_markup fuzz_dockingpane fuzz_commandbars)
cmake --build "$BUILD" --target "${BENCHES[@]}" "${FUZZERS[@]}"
# A benchmark that misses a target ends with status 2, one that fails with another non-zero status; the
# others still run, and the run ends with the list of those, each with the lines of its missed targets.
unmet=()
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for bench in "${BENCHES[@]}"; do
  echo "== $bench"
  set +e
  "$ROOT/scripts/wine-run" "$BUILD/bench/$bench.exe" "$@" | tee "$out"
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" = 0 ] || unmet+=("$bench (status $status)" "$(grep MISSED "$out" | sed 's/^ */    /')")
done
if [ ${#unmet[@]} -gt 0 ]; then
  echo "== ended with a missed target or a failure:"
  printf '%s\n' "${unmet[@]}" | sed '/^$/d; /^[^ ]/s/^/  /'
  exit 1
fi
