#!/usr/bin/env bash
# The fuzz programs leave nothing in their temporary folder: a short run of two targets whose readers and
# writers make files beside the ones the harness asked for (a calendar file's backup, a message store's
# folder), after which the folder must be empty.
#   leaves_nothing_test.sh WINE_RUN FUZZ_CALENDAR_PROGRAM WORK_FOLDER
set -uo pipefail
WINE_RUN=$1
PROGRAM=$2
DIR=$3
rm -rf "$DIR"
mkdir -p "$DIR/temp" "$DIR/out"
passed=0
failed=0
for target in calendar-xml message-store; do
  "$WINE_RUN" "$PROGRAM" "$target" 1 30 --temp "Z:$DIR/temp" --out "Z:$DIR/out" >"$DIR/$target.out" 2>"$DIR/$target.log"
  status=$?
  left=$(find "$DIR/temp" -mindepth 1 | head -5)
  if [ "$status" -eq 0 ] && [ -z "$left" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $target (exit $status) left: $left"
  fi
  rm -rf "$DIR/temp"/*
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
