#!/usr/bin/env bash
# Installs everything the build needs, once, and reuses it afterwards.
#  - host tools (cross compiler, CMake, Wine, Xvfb, mingw zlib, GoogleTest sources, and the host compiler
#    and zlib that build the art generator, Ghostscript that renders the print tests' jobs) and Wine's own
#    fonts (Tahoma, Marlett, ...) from the distribution;
#  - libpng and SQLite cross-built from the distribution's source packages;
#  - GoogleTest cross-built from the sources the googletest package installs.
# Built libraries go to a cache outside the work tree, keyed by version. A library is stamped as built only
# once its files are installed, and built again when its stamp or one of those files is missing; a failed
# step stops the set-up with the library's name and a non-zero status. Set-ups sharing a cache take turns.
# Prints the cache prefix on its last line of stdout.
set -euo pipefail

CACHE=${DUNMARROW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dunmarrow}
mkdir -p "$CACHE"
log() { echo "deps: $*" >&2; }
fail() { log "$*"; exit 1; }

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# Two set-ups at once (two clones testing together) would build into the same folders, and the one that
# failed would stamp what the other half-wrote. The second waits; the lock goes when this process ends.
exec 9>>"$CACHE/deps.lock"
if ! flock -n 9; then
  log "another set-up is using $CACHE; waiting for it to finish"
  flock 9
fi

# --- distribution packages ---------------------------------------------------
PKGS=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
      libz-mingw-w64-dev cmake ninja-build make gcc g++ tcl wine wine64 libwine xvfb xauth x11-utils googletest
      dpkg-dev xz-utils ccache fonts-dejavu-core fonts-wine zlib1g-dev ghostscript)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  as_root apt-get update -q >&2
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

CROSS=x86_64-w64-mingw32
CC_X="$CROSS-gcc-posix"
AR_X="$CROSS-ar"

# --- source packages -----------------------------------------------------------
# A source list of our own, with the archive address taken from the system's apt configuration.
src_version() { # package -> version the archive has (from our own source index)
  apt-cache -o Dir::Etc::SourceList="$CACHE/apt/src.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$CACHE/apt/lists" -o Dir::Cache="$CACHE/apt/cache" showsrc "$1" 2>/dev/null \
    | awk '/^Version:/{print $2; exit}'
}
apt_src_setup() {
  [ -n "${APT_SRC_READY:-}" ] && return
  mkdir -p "$CACHE/apt/lists/partial" "$CACHE/apt/cache/archives/partial" || return 1
  local uri suite
  uri=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  suite=$(awk '/^Suites:/{print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  if [ -z "$uri" ]; then
    read -r _ uri suite _ < <(grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | head -n1) || true
  fi
  [ -n "$uri" ] || { log "no archive address in the apt sources"; return 1; }
  echo "deb-src $uri $suite main" > "$CACHE/apt/src.list" || return 1
  as_root apt-get -q -o Dir::Etc::SourceList="$CACHE/apt/src.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$CACHE/apt/lists" -o Dir::Cache="$CACHE/apt/cache" update >&2 || return 1
  APT_SRC_READY=1
}
fetch_source() { # package dir -> unpacked, patched source in dir
  local pkg=$1 dir=$2
  rm -rf "$dir" && mkdir -p "$dir" || return 1
  ( cd "$dir" && apt-get -q -o Dir::Etc::SourceList="$CACHE/apt/src.list" -o Dir::Etc::SourceParts=/dev/null \
      -o Dir::State::Lists="$CACHE/apt/lists" -o Dir::Cache="$CACHE/apt/cache" source "$pkg" >&2 )
}
in_dir() { local dir=$1; shift; ( cd "$dir" && "$@" ); }

# --- built libraries -------------------------------------------------------------
# The stamp holds the version built; it is written last, after the files below are installed.
PREFIX="$CACHE/prefix"
stamp() { echo "$PREFIX/.built-$1"; }
installed_files() { # what the project's build uses of each library
  case $1 in
    gtest) echo lib/libgtest.a lib/libgtest_main.a lib/libgmock.a include/gtest/gtest.h include/gmock/gmock.h \
                lib/cmake/GTest/GTestConfig.cmake ;;
    libpng) echo lib/libpng16.a include/png.h include/pngconf.h include/pnglibconf.h ;;
    sqlite) echo lib/libsqlite3.a include/sqlite3.h ;;
  esac
}
missing_file() { # library -> the first of its files that is missing or empty; nothing when all are there
  local f
  for f in $(installed_files "$1"); do
    [ -s "$PREFIX/$f" ] || { echo "$PREFIX/$f"; return; }
  done
}
built() { # library [version] -> stamped (with that version) and its files all there
  local key=$1 file
  [ -s "$(stamp "$key")" ] || return 1
  if [ $# -gt 1 ] && [ "$(cat "$(stamp "$key")")" != "$2" ]; then return 1; fi
  file=$(missing_file "$key")
  [ -z "$file" ] && return 0
  log "$key is stamped as built but $file is missing: building it again"
  return 1
}
# One step of a build, its output to stderr. A failure stops the set-up: the library stays unstamped, so
# the next run builds it again. (Checked here, since errexit does not reach every command of a function.)
step() { # name, then the command
  local name=$1
  shift
  "$@" >&2 || fail "building $name failed (status $?): $*"
}
begin() { # library name version work -> unstamped, with a fresh work folder
  log "building $2 $3"
  rm -f "$(stamp "$1")"
  step "$2" rm -rf "$4"
  step "$2" mkdir -p "$4" "$PREFIX/include" "$PREFIX/lib"
}
finish() { # library name version work -> checked and stamped
  local file
  file=$(missing_file "$1")
  [ -z "$file" ] || fail "building $2 failed: $file was not installed"
  rm -rf "$4"
  step "$2" write_stamp "$1" "$3"
}
write_stamp() { # library version; a stamp cut short is never taken for a whole one
  echo "$2" > "$(stamp "$1").new" && mv -f "$(stamp "$1").new" "$(stamp "$1")"
}
source_dir() { # work -> the one folder the source package unpacked to
  find "$1" -maxdepth 1 -mindepth 1 -type d | head -n1
}

build_libpng() {
  step libpng apt_src_setup
  local ver; ver=$(src_version libpng1.6) || true
  [ -n "$ver" ] || fail "building libpng failed: the archive names no version of libpng1.6"
  local work="$CACHE/src/libpng-$ver"
  begin libpng libpng "$ver" "$work"
  step libpng fetch_source libpng1.6 "$work"
  local src; src=$(source_dir "$work")
  [ -n "$src" ] || fail "building libpng failed: no source unpacked in $work"
  step libpng cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF
  step libpng cmake --build "$work/build"
  step libpng cmake --install "$work/build"
  finish libpng libpng "$ver" "$work"
}

build_sqlite() {
  step SQLite apt_src_setup
  local ver; ver=$(src_version sqlite3) || true
  [ -n "$ver" ] || fail "building SQLite failed: the archive names no version of sqlite3"
  local work="$CACHE/src/sqlite-$ver"
  begin sqlite SQLite "$ver" "$work"
  step SQLite fetch_source sqlite3 "$work"
  local src; src=$(source_dir "$work")
  [ -n "$src" ] || fail "building SQLite failed: no source unpacked in $work"
  # The amalgamation is generated with host tools; the library itself is cross-compiled.
  step SQLite mkdir -p "$work/host"
  step SQLite in_dir "$work/host" "$src/configure" --disable-tcl
  step SQLite in_dir "$work/host" make -j"$(nproc)" sqlite3.c
  step SQLite in_dir "$work/host" "$CC_X" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5 \
    -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o
  step SQLite in_dir "$work/host" "$AR_X" rcs libsqlite3.a sqlite3.o
  step SQLite cp "$work/host/libsqlite3.a" "$PREFIX/lib/"
  step SQLite cp "$work/host/sqlite3.h" "$PREFIX/include/"
  finish sqlite SQLite "$ver" "$work"
}

build_gtest() { # version
  local ver=$1 work="$CACHE/src/googletest-$1"
  begin gtest GoogleTest "$ver" "$work"
  step GoogleTest cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -Dgtest_disable_pthreads=OFF -DBUILD_GMOCK=ON
  step GoogleTest cmake --build "$work"
  step GoogleTest cmake --install "$work"
  finish gtest GoogleTest "$ver" "$work"
}

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TOOLCHAIN="$HERE/../cmake/mingw-w64-x86_64.cmake"
mkdir -p "$PREFIX"

# A version change in the distribution means a new build; an unchanged one means nothing is fetched.
want_gtest=$(dpkg-query -W -f='${Version}' googletest) || true
[ -n "$want_gtest" ] || fail "the googletest package is not installed"
built gtest "$want_gtest" || build_gtest "$want_gtest"
built libpng || build_libpng
built sqlite || build_sqlite

echo "$PREFIX"
