#!/usr/bin/env bash
# Installs everything the build needs, once, and reuses it afterwards.
#  - host tools (cross compiler, CMake, Wine, Xvfb, mingw zlib, GoogleTest sources, and the host compiler
#    and zlib that build the art generator, Ghostscript that renders the print tests' jobs) and Wine's own
#    fonts (Tahoma, Marlett, ...) from the distribution;
#  - libpng and SQLite cross-built from the distribution's source packages;
#  - GoogleTest cross-built from the sources the googletest package installs.
# Built libraries go to a cache outside the work tree, one folder per name and version, and are
# rebuilt only when that folder is missing. Prints the cache prefix on its last line of stdout.
set -euo pipefail

CACHE=${DUNMARROW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dunmarrow}
mkdir -p "$CACHE"
log() { echo "deps: $*" >&2; }

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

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
  mkdir -p "$CACHE/apt/lists/partial" "$CACHE/apt/cache/archives/partial"
  local uri suite
  uri=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  suite=$(awk '/^Suites:/{print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  if [ -z "$uri" ]; then
    read -r _ uri suite _ < <(grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | head -n1)
  fi
  [ -n "$uri" ] || { log "no archive address in the apt sources"; exit 1; }
  echo "deb-src $uri $suite main" > "$CACHE/apt/src.list"
  as_root apt-get -q -o Dir::Etc::SourceList="$CACHE/apt/src.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$CACHE/apt/lists" -o Dir::Cache="$CACHE/apt/cache" update >&2
  APT_SRC_READY=1
}
fetch_source() { # package dir -> unpacked, patched source in dir
  local pkg=$1 dir=$2
  rm -rf "$dir"; mkdir -p "$dir"
  ( cd "$dir" && apt-get -q -o Dir::Etc::SourceList="$CACHE/apt/src.list" -o Dir::Etc::SourceParts=/dev/null \
      -o Dir::State::Lists="$CACHE/apt/lists" -o Dir::Cache="$CACHE/apt/cache" source "$pkg" >&2 )
}

# The cache key is the upstream version recorded in a stamp; a built library stays until its folder goes.
PREFIX="$CACHE/prefix"
stamp() { echo "$PREFIX/.built-$1"; }

build_libpng() {
  apt_src_setup
  local ver; ver=$(src_version libpng1.6)
  local work="$CACHE/src/libpng-$ver"
  log "building libpng $ver"
  fetch_source libpng1.6 "$work"
  local src; src=$(find "$work" -maxdepth 1 -mindepth 1 -type d | head -n1)
  rm -rf "$work/build"; mkdir -p "$work/build"
  cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >&2
  cmake --build "$work/build" >&2 && cmake --install "$work/build" >&2
  rm -rf "$work"
  echo "$ver" > "$(stamp libpng)"
}

build_sqlite() {
  apt_src_setup
  local ver; ver=$(src_version sqlite3)
  local work="$CACHE/src/sqlite-$ver"
  log "building SQLite $ver"
  fetch_source sqlite3 "$work"
  local src; src=$(find "$work" -maxdepth 1 -mindepth 1 -type d | head -n1)
  # The amalgamation is generated with host tools; the library itself is cross-compiled.
  mkdir -p "$work/host"
  ( cd "$work/host" && "$src/configure" --disable-tcl >&2 && make -j"$(nproc)" sqlite3.c >&2 )
  ( cd "$work/host" && "$CC_X" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5 -DSQLITE_OMIT_LOAD_EXTENSION \
      -c sqlite3.c -o sqlite3.o && "$AR_X" rcs libsqlite3.a sqlite3.o )
  mkdir -p "$PREFIX/include" "$PREFIX/lib"
  cp "$work/host/sqlite3.h" "$work/host/libsqlite3.a" "$PREFIX/lib/" 2>/dev/null || true
  mv "$PREFIX/lib/sqlite3.h" "$PREFIX/include/"
  rm -rf "$work"
  echo "$ver" > "$(stamp sqlite)"
}

build_gtest() {
  local ver; ver=$(dpkg-query -W -f='${Version}' googletest)
  local work="$CACHE/src/googletest-$ver"
  log "building GoogleTest $ver"
  rm -rf "$work"; mkdir -p "$work"
  cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -Dgtest_disable_pthreads=OFF -DBUILD_GMOCK=ON >&2
  cmake --build "$work" >&2 && cmake --install "$work" >&2
  rm -rf "$work"
  echo "$ver" > "$(stamp gtest)"
}

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TOOLCHAIN="$HERE/../cmake/mingw-w64-x86_64.cmake"
mkdir -p "$PREFIX"

# A version change in the distribution means a new build; an unchanged one means nothing is fetched.
want_gtest=$(dpkg-query -W -f='${Version}' googletest)
[ "$(cat "$(stamp gtest)" 2>/dev/null)" = "$want_gtest" ] || build_gtest
[ -s "$(stamp libpng)" ] || build_libpng
[ -s "$(stamp sqlite)" ] || build_sqlite

echo "$PREFIX"
