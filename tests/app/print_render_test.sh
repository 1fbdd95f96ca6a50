#!/usr/bin/env bash
# The program's print jobs as a printer meets them: the share of the application's tests that prints every
# view under each look (AppPrintRender.*) keeps its jobs here, and Ghostscript renders each one. A job passes
# when it renders to one page and Ghostscript reports no error.
#   print_render_test.sh SOURCE_DIR PROGRAM GTEST_FILTER
set -uo pipefail
ROOT=$1
PROGRAM=$2
FILTER=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/jobs" "$work/pages"

DUNMARROW_PRINT_JOBS="$work/jobs" bash "$ROOT/tests/app/run_shard.sh" "$ROOT" printrender "$PROGRAM" "$FILTER"
shard=$?

command -v gs >/dev/null || { echo "FAILED: Ghostscript (gs) is not installed"; exit 1; }
passed=0
failed=0
shopt -s nullglob
jobs=("$work"/jobs/*.ps)
for job in "${jobs[@]}"; do
  name=$(basename "$job" .ps)
  out=$(gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=png16m -r20 -sOutputFile="$work/pages/$name-%d.png" "$job" 2>&1)
  status=$?
  pages=$(find "$work/pages" -name "$name-*.png" | wc -l)
  if [ $status -eq 0 ] && [ "$pages" -eq 1 ] && ! grep -qi "error" <<<"$out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name rendered $pages page(s), exit status $status"
    head -n 5 <<<"$out"
  fi
done
# Five views under six looks.
if [ ${#jobs[@]} -ne 30 ]; then
  echo "FAILED: ${#jobs[@]} jobs kept, 30 expected"
  failed=$((failed + 1))
fi
[ $shard -eq 0 ] || { echo "FAILED: the printing share ended with status $shard"; failed=$((failed + 1)); }
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
