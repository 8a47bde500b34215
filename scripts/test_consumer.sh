#!/usr/bin/env bash
# The package test. Installs emblemwright into a temporary prefix, as static
# and then as shared libraries, and builds and runs tests/consumer against
# each installation twice: through find_package, and with nothing but the
# flags pkg-config gives. The consumer's badge must equal the one the
# installed badge_cli writes. Then builds the consumer once with the library
# as a FetchContent subproject, and checks the man pages of badge_cli and
# emblem.
#   scripts/test_consumer.sh      (CXX picks the compiler, as for CMake)
# EMBLEMWRIGHT_STATIC_BUILD names an optimised static build folder, built
# already, to install the static libraries from instead of building them.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

# groff checks the man page, pkg-config reads the .pc file.
. scripts/install_missing.sh
install_missing groff-base pkgconf

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "test_consumer: $*" >&2
  exit 1
}

# Runs a command quietly, showing its output only when it fails.
quiet() {
  local log
  log=$("$@" 2>&1) || { printf '%s\n' "$log" >&2; fail "failed: $*"; }
}

echo "== man pages"
for page in docs/badge_cli.1 docs/emblem.1; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

# The badge the consumer draws, as badge_cli writes it.
cli_args=(--label=build --value=passing --label_color=#555 --value_color=#4c1
          --label_text_color=#fff --value_text_color=#fff --width=110)
strict=(-Wall -Wextra -Wpedantic -Wshadow -Werror)

for kind in static shared; do
  echo "== $kind libraries"
  shared=OFF
  [ "$kind" = shared ] && shared=ON
  build=$work/$kind/build
  prefix=$work/$kind/prefix
  if [ "$kind" = static ] && [ -n "${EMBLEMWRIGHT_STATIC_BUILD:-}" ]; then
    # An optimised static build made already (./test.sh's release build).
    build=$EMBLEMWRIGHT_STATIC_BUILD
    grep -q '^CMAKE_INSTALL_LIBDIR:PATH=lib$' "$build/CMakeCache.txt" ||
      fail "$build does not install its libraries into lib/"
  else
    quiet cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEMBLEMWRIGHT_WERROR=ON \
          -DBUILD_SHARED_LIBS=$shared -DEMBLEMWRIGHT_BUILD_TESTS=OFF \
          -DCMAKE_INSTALL_LIBDIR=lib
    quiet cmake --build "$build"
  fi
  # Installed elsewhere than configured: the package files and the
  # programs' library path must not depend on the prefix.
  quiet cmake --install "$build" --prefix "$prefix"
  for page in badge_cli.1 emblem.1; do
    [ -f "$prefix/share/man/man1/$page" ] || fail "the man page $page was not installed"
  done
  if [ -f icons/simple-icons/package.json ]; then
    [ -f "$prefix/share/emblemwright/icons/index.tsv" ] && [ -f "$prefix/share/emblemwright/icons/github.svg" ] ||
      fail "the named icon set was not installed"
  fi

  if [ "$kind" = shared ]; then
    ls "$prefix"/lib/libemblemwright*.so >/dev/null || fail "no shared libraries installed"
    # Hidden visibility: only the API leaves the shared objects.
    leaked=$(nm -DC --defined-only "$prefix"/lib/libemblemwright*.so | grep '::internal::' || true)
    [ -z "$leaked" ] || fail "internal symbols exported:"$'\n'"$leaked"
  fi

  expected=$work/$kind/expected.svg
  "$prefix/bin/badge_cli" "${cli_args[@]}" "--filename=$expected"
  # The installed emblem draws the same badge when asked for revision 2.
  "$prefix/bin/emblem" build passing --layout r2 --style plastic --label-color '#555' --color '#4c1' \
    --label-text-color '#fff' --text-color '#fff' --width 110 --font-size 12 >"$work/$kind/emblem.svg"
  cmp "$expected" "$work/$kind/emblem.svg"
  # Where the build has the rasteriser, the installed emblem finds its
  # module from its own place and draws a PNG.
  if [ -e "$build/emblem/emblemwright_raster.so" ]; then
    "$prefix/bin/emblem" build passing -o "$work/$kind/emblem.png"
    [ "$(head -c 8 "$work/$kind/emblem.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
      fail "the installed emblem drew no PNG"
  fi

  echo "-- find_package"
  quiet cmake -S tests/consumer -B "$work/$kind/consumer" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_PREFIX_PATH=$prefix"
  quiet cmake --build "$work/$kind/consumer"
  "$work/$kind/consumer/consumer" "$work/$kind/find_package.svg"
  cmp "$expected" "$work/$kind/find_package.svg"

  echo "-- pkg-config"
  export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
  static_flag=()
  [ "$kind" = static ] && static_flag=(--static)
  # shellcheck disable=SC2046  # the flags are meant to be split
  "${CXX:-c++}" -std=c++20 "${strict[@]}" $(pkg-config --cflags emblemwright) \
    tests/consumer/main.cpp -o "$work/$kind/consumer-pc" \
    $(pkg-config --libs "${static_flag[@]}" emblemwright)
  LD_LIBRARY_PATH=$prefix/lib "$work/$kind/consumer-pc" "$work/$kind/pkg-config.svg"
  cmp "$expected" "$work/$kind/pkg-config.svg"
  unset PKG_CONFIG_PATH
done

echo "== FetchContent"
fetch=$work/fetch
quiet cmake -S tests/consumer -B "$fetch" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      "-DEMBLEMWRIGHT_SOURCE_DIR=$repo"
quiet cmake --build "$fetch"
# As a subproject the library builds neither its tests nor its programs.
[ ! -e "$fetch/_deps/emblemwright-build/tests" ] || fail "a subproject built the tests"
[ ! -e "$fetch/_deps/emblemwright-build/samples" ] || fail "a subproject built the programs"
"$fetch/consumer" "$fetch/badge.svg"
cmp "$work/static/expected.svg" "$fetch/badge.svg"

echo "consumer test passed"
