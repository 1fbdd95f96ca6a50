#!/usr/bin/env bash
# The program's print jobs as a printer meets them: the share of the application's tests that prints every
# view under each look (AppPrintRender.*) keeps its jobs here, and Ghostscript renders each one. A job passes
# when it renders to one page and Ghostscript reports no error; the Office 2007 day's page is also looked at.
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
# One page against what it must show there: the Office 2007 day has bars that run on past the day, whose ends
# carry small arrows on the bar's colour. A printer that cannot key out the arrows' background prints them as
# solid black squares (9 units, 9 pixels at 100 dpi); no other mark on the page is that large and that black.
day2007="$work/jobs/office2007blue_day.ps"
if [ -f "$day2007" ]; then
  gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pgmraw -r100 -sOutputFile="$work/day2007.pgm" "$day2007" >/dev/null 2>&1
  block=$(perl -e '
    local $/; open(my $f, "<:raw", $ARGV[0]) or die "no page\n"; my $d = <$f>;
    $d =~ s/^P5\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+\d+\s//s or die "not a grey page\n";
    my ($w, $h) = ($1, $2); my $n = 7; my @rows = (0) x $w;
    for my $y (0 .. $h - 1) {
      my $run = 0;
      for my $x (0 .. $w - 1) {
        $run = ord(substr($d, $y * $w + $x, 1)) < 64 ? $run + 1 : 0;
        $rows[$x] = $run >= $n ? $rows[$x] + 1 : 0;
        if ($rows[$x] >= $n) { print "at ", $x - $n + 1, ",", $y - $n + 1, "\n"; exit 0; }
      }
    }
    print "none\n";' "$work/day2007.pgm" 2>&1)
  if [ "$block" != "none" ]; then
    echo "FAILED: office2007blue_day shows a solid black square ($block, 100 dpi) where a bar's arrow belongs"
    failed=$((failed + 1))
  fi
fi
# Five views under six looks.
if [ ${#jobs[@]} -ne 30 ]; then
  echo "FAILED: ${#jobs[@]} jobs kept, 30 expected"
  failed=$((failed + 1))
fi
[ $shard -eq 0 ] || { echo "FAILED: the printing share ended with status $shard"; failed=$((failed + 1)); }
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
