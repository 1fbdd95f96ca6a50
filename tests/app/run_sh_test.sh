#!/usr/bin/env bash
# scripts/run.sh as a user meets it, in a Wine prefix of its own: the first start gives the prefix a printer,
# and "/p" prints a calendar whose pages land in the user's documents folder; a start with nothing changed
# since the last build runs neither the dependency check nor CMake.
#   run_sh_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
ROOT=$1
BUILD=$2
CACHE=${DUNMARROW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dunmarrow}
work=$(mktemp -d)
# A display of its own: Wine servers on one display share its clipboard through the X selection, so the
# application started here could empty the clipboard of a calendar test that copies at the same moment.
unset DISPLAY
# The prefix's own wineserver goes with it.
trap 'WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
failures=0
check() { # description, then the test command
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# CMake and the package query, counted on their way to the real ones.
mkdir -p "$work/bin" "$work/home"
for tool in cmake dpkg-query; do
  real=$(command -v "$tool")
  printf '#!/bin/sh\necho %s >> "%s/calls"\nexec %s "$@"\n' "$tool" "$work" "$real" > "$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
# The first Wine start in the new prefix fails before it does anything, as the loader has been seen to do on a
# loaded machine (status 53, with nothing written): making the prefix tries again, and says so.
printf '#!/bin/sh\nif mkdir "%s/wineboot-failed" 2>/dev/null; then exit 53; fi\nexec %s "$@"\n' "$work" \
  "$(command -v wineboot)" > "$work/bin/wineboot"
chmod +x "$work/bin/wineboot"
# A calendar file with no events, to print.
printf '<?xml version="1.0"?>\n<Calendar CompactMode="1" Version="1"/>\n' > "$work/empty.qkv_cal"

run() { # the file for run.sh's error output, stderr when none is named
  : > "$work/calls"
  # The user's home is the test's: nothing is written to the real documents folder.
  local status=0
  HOME="$work/home" DUNMARROW_CACHE="$CACHE" DUNMARROW_WINEPREFIX="$work/prefix" DUNMARROW_BUILD="$BUILD" \
    PATH="$work/bin:$PATH" timeout 600 bash "$ROOT/scripts/run.sh" /p "Z:${work//\//\\}\\empty.qkv_cal" \
    2> "$work/${1:-stderr}" || status=$?
  # A start that failed says how, with the end of what run.sh and Wine wrote (a crash's backtrace among it).
  if [ "$status" != 0 ]; then
    echo "run.sh ended with status $status; the end of its error output:"
    tail -n 40 "$work/${1:-stderr}" | sed 's/^/  | /'
  fi
  return "$status"
}

# A start after another waits for the wineserver of the one before to end: one that connects just as that
# server ends its linger gets "wine client error:0: recvmsg: Connection reset by peer" (status 1, the program
# never started).
server_ended() { WINEPREFIX="$work/prefix" timeout 120 wineserver -w >/dev/null 2>&1 || true; }

status=0
run || status=$?
# A program that only prints ends by itself (not cut off by the timeout, 124), with status 0.
check "the first start ends after printing, with status 0, past a failed Wine start that it reports" \
  bash -c '[ "$0" = 0 ] && grep -q "wineboot -i. ended with status 53" "$1"' "$status" "$work/stderr"
printer_file=$(tr -d '\r' < "$work/prefix/.dunmarrow-printer" 2>/dev/null || true)
check "run.sh says where the pages go" grep -qF "Printed pages go to $printer_file" "$work/stderr"
check "the pages go to the documents folder" \
  bash -c '[[ "$0" == [Cc]:\\users\\*\\Documents\\Dunmarrow-print.ps ]]' "$printer_file"
unix_file="$work/prefix/drive_c/${printer_file:3}"
unix_file=${unix_file//\\//}
check "the calendar was printed there" grep -q '%!PS' "$unix_file"

# A longer job before (the first one three times over): the next job replaces the file whole, leaving no tail
# of it behind its own end.
# (Without a first job the second start is still run and checked.)
if [ -f "$unix_file" ]; then
  cat "$unix_file" "$unix_file" "$unix_file" > "$work/long.ps"
  cp "$work/long.ps" "$unix_file"
fi
server_ended
status=0
run || status=$?
check "the second start ends after printing, with status 0" test "$status" = 0
check "nothing was checked or built the second time" test ! -s "$work/calls"
check "the second job was printed too" grep -q '%!PS' "$unix_file"
check "the second job is the whole file" bash -c '[ "$(head -c 4 "$0")" = "%!PS" ] \
  && [ "$(grep -c "^%!PS-Adobe" "$0")" = 1 ] && [ "$(tr -d "\r" < "$0" | grep -v "^$" | tail -n 1)" = "%%EOF" ]' "$unix_file"

# Two starts at once while the prefix has no printer marker (a first start cut short, or two windows opened
# together): each sets the printer up and says where the pages go, and the marker names the file. The second
# start only shows the program (two print jobs at once would share the printer's file) and is ended once the
# first is done and the second has said how its set-up went (or has ended by itself).
rm -f "$work/prefix/.dunmarrow-printer"
server_ended
HOME="$work/home" DUNMARROW_CACHE="$CACHE" DUNMARROW_WINEPREFIX="$work/prefix" DUNMARROW_BUILD="$BUILD" \
  PATH="$work/bin:$PATH" timeout 600 bash "$ROOT/scripts/run.sh" 2> "$work/stderr2" &
second=$!
run stderr1 || true
while kill -0 "$second" 2>/dev/null && ! grep -q "Printed pages go to\|no printer" "$work/stderr2"; do
  sleep 0.1
done
kill "$second" 2>/dev/null || true
wait "$second" || true
for i in 1 2; do
  check "start $i of two at once set the printer up" grep -qF "Printed pages go to $printer_file" "$work/stderr$i"
  check "start $i of two at once had no failure in the set-up" bash -c '! grep -q "^mv:\|no printer" "$0"' \
    "$work/stderr$i"
done
check "the marker names the file after starts at once" \
  test "$(tr -d '\r' < "$work/prefix/.dunmarrow-printer" 2>/dev/null)" = "$printer_file"
check "no temporary file is left in the prefix" \
  bash -c '[ -z "$(ls -A "$0" | grep "^\.dunmarrow-printer\.")" ]' "$work/prefix"

echo "$((14 - failures)) passed, $failures failed"
[ "$failures" = 0 ]
