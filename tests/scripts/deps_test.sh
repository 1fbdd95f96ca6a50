#!/usr/bin/env bash
# scripts/deps.sh on caches of its own, with the tools it drives replaced by quick fakes on PATH: a build
# that fails (or installs less than it should) stops the set-up, names the library and leaves it unstamped,
# so the next run builds it; a stamped library whose files are gone is built again, a whole cache builds
# nothing; two set-ups at once on one cache take turns instead of building into each other.
#   deps_test.sh SOURCE_DIR
set -euo pipefail
ROOT=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0
check() { # description, then the test command
  local what=$1
  shift
  checks=$((checks + 1))
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# --- the fakes -----------------------------------------------------------------------------------------
# Each notes what it was asked in $work/calls. FAKE_FAIL names one fault: "build:LIB" (the build step
# fails), "partial:LIB" (the install succeeds but leaves a file out), "make:sqlite" (the amalgamation is not
# made), "ar:sqlite" (the archiver succeeds but writes no library). FAKE_BUILD_SECONDS makes builds slow.
mkdir -p "$work/bin"
fake() { # name, then its body
  printf '#!/bin/sh\nset -u\n%s\n' "$2" > "$work/bin/$1"
  chmod +x "$work/bin/$1"
}
# Every package is installed; the googletest package has one version.
fake dpkg-query 'case "$*" in *Version*) printf 1.0-test ;; *) printf "install ok installed" ;; esac'
fake sudo 'exec "$@"'
fake apt-cache 'echo "Version: 1.0-1"'
# "source PKG" unpacks a folder; the SQLite one has a configure script.
fake apt-get '
echo "apt-get $*" >> "$FAKE_DIR/calls"
for last; do :; done
case "$*" in
  *" source "*) mkdir -p "$last-1.0" && printf "#!/bin/sh\nexit 0\n" > "$last-1.0/configure" &&
                chmod +x "$last-1.0/configure" ;;
esac'
# A configure run notes the library (by its source folder) and the prefix in the build folder; a build
# finds no other build running at the same time; an install writes what the real one installs.
fake cmake '
case "$1" in
  -S) lib=other
      case "$2" in *googletest*) lib=gtest ;; *libpng*) lib=libpng ;; esac
      prefix=$(printf "%s\n" "$@" | sed -n "s/^-DCMAKE_INSTALL_PREFIX=//p")
      mkdir -p "$4" && printf "%s %s\n" "$lib" "$prefix" > "$4/fake" ;;
  --build)
      read -r lib prefix < "$2/fake"
      echo "build $lib" >> "$FAKE_DIR/calls"
      [ "${FAKE_FAIL:-}" = "build:$lib" ] && { echo "fake compiler killed" >&2; exit 2; }
      mkdir "$FAKE_DIR/building" 2>/dev/null || echo "$lib" >> "$FAKE_DIR/overlaps"
      sleep "${FAKE_BUILD_SECONDS:-0}"
      rmdir "$FAKE_DIR/building" 2>/dev/null || true ;;
  --install)
      read -r lib prefix < "$2/fake"
      case $lib in
        gtest) files="lib/libgtest.a lib/libgtest_main.a lib/libgmock.a lib/libgmock_main.a include/gtest/gtest.h
                      include/gmock/gmock.h lib/cmake/GTest/GTestConfig.cmake" ; left=lib/libgmock.a ;;
        libpng) files="lib/libpng16.a include/png.h include/pngconf.h include/pnglibconf.h" ; left=include/png.h ;;
      esac
      for f in $files; do
        [ "${FAKE_FAIL:-}" = "partial:$lib" ] && [ "$f" = "$left" ] && continue
        mkdir -p "$(dirname "$prefix/$f")" && echo "$lib" > "$prefix/$f"
      done ;;
esac'
fake make '
echo "make sqlite" >> "$FAKE_DIR/calls"
[ "${FAKE_FAIL:-}" = make:sqlite ] && exit 2
echo "/* sqlite */" > sqlite3.c && echo "/* sqlite */" > sqlite3.h'
fake x86_64-w64-mingw32-gcc-posix 'for last; do :; done; echo object > "$last"'
fake x86_64-w64-mingw32-ar '[ "${FAKE_FAIL:-}" = ar:sqlite ] && exit 0; echo archive > "$2"'
export FAKE_DIR="$work"

# One set-up on a cache (never the user's): its status; its output in CACHE.out and CACHE.err.
deps() { # cache
  DUNMARROW_CACHE="$1" PATH="$work/bin:$PATH" timeout 120 bash "$ROOT/scripts/deps.sh" > "$1.out" 2> "$1.err"
}
stamped() { test -s "$1/prefix/.built-$2"; }
prints_prefix() { test "$(tail -n1 "$1.out" 2>/dev/null)" = "$1/prefix"; }
built_count() { # library -> how often it was built since the calls were cleared
  grep -c "^build $1\$" "$work/calls" || true
}

# --- a failed build ------------------------------------------------------------------------------------
n=0
while IFS='|' read -r what fault lib name; do
  n=$((n + 1))
  cache="$work/fail$n"
  status=0
  FAKE_FAIL=$fault deps "$cache" || status=$?
  check "$what: the set-up fails" test "$status" != 0
  check "$what: it says $name failed" grep -q "^deps: building $name failed" "$cache.err"
  check "$what: $name is not stamped" bash -c '! test -e "$0"' "$cache/prefix/.built-$lib"
  check "$what: no prefix is printed" bash -c '! grep -q . "$0"' "$cache.out"
  # The fault gone, the next run builds it.
  status=0
  deps "$cache" || status=$?
  check "$what: the next run succeeds" test "$status" = 0
  check "$what: the next run stamps $name" stamped "$cache" "$lib"
  check "$what: the next run prints the prefix" prints_prefix "$cache"
done <<'CASES'
GoogleTest's build step fails|build:gtest|gtest|GoogleTest
libpng's build step fails|build:libpng|libpng|libpng
GoogleTest's install leaves out a library|partial:gtest|gtest|GoogleTest
libpng's install leaves out its header|partial:libpng|libpng|libpng
SQLite's amalgamation is not made|make:sqlite|sqlite|SQLite
SQLite's archiver writes no library|ar:sqlite|sqlite|SQLite
CASES

# --- a filled cache ------------------------------------------------------------------------------------
cache="$work/filled"
deps "$cache"
: > "$work/calls"
status=0
deps "$cache" || status=$?
check "a filled cache: the set-up succeeds" test "$status" = 0
check "a filled cache: nothing is fetched or built" test ! -s "$work/calls"
check "a filled cache: the prefix is printed" prints_prefix "$cache"

# A stamped library with one of its files gone is built again, and only that one.
while IFS='|' read -r file lib; do
  rm "$cache/prefix/$file"
  : > "$work/calls"
  status=0
  deps "$cache" || status=$?
  check "$file gone: the set-up succeeds" test "$status" = 0
  check "$file gone: it is back" test -s "$cache/prefix/$file"
  check "$file gone: the set-up says so" grep -q "$file is missing" "$cache.err"
  if [ "$lib" = sqlite ]; then
    check "$file gone: SQLite is built again" grep -q "^make sqlite" "$work/calls"
  else
    check "$file gone: $lib is built again" test "$(built_count "$lib")" = 1
  fi
  check "$file gone: nothing else is built" \
    test "$(grep -cv "^build $lib\$\|^make $lib\$\|^apt-get" "$work/calls")" = 0
done <<'CASES'
lib/libgmock.a|gtest
include/png.h|libpng
include/sqlite3.h|sqlite
CASES

# --- two set-ups at once -------------------------------------------------------------------------------
# Slow builds, started together on a new cache: the second waits for the first and then finds it all built.
cache="$work/together"
: > "$work/calls"
rm -f "$work/overlaps"
mkdir -p "$cache"
status1=0 status2=0
FAKE_BUILD_SECONDS=1 DUNMARROW_CACHE="$cache" PATH="$work/bin:$PATH" timeout 120 bash "$ROOT/scripts/deps.sh" \
  > "$work/first.out" 2> "$work/first.err" &
first=$!
FAKE_BUILD_SECONDS=1 DUNMARROW_CACHE="$cache" PATH="$work/bin:$PATH" timeout 120 bash "$ROOT/scripts/deps.sh" \
  > "$work/second.out" 2> "$work/second.err" || status2=$?
wait "$first" || status1=$?
check "two at once: both succeed" test "$status1:$status2" = 0:0
check "two at once: no build ran beside another" test ! -s "$work/overlaps"
for lib in gtest libpng; do
  check "two at once: $lib is built once" test "$(built_count "$lib")" = 1
done
check "two at once: one says it waits" grep -q "waiting for it to finish" "$work/first.err" "$work/second.err"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" = 0 ]
