#!/usr/bin/env bash
# The Windows test run: cross-builds the five programs and every test for
# 64-bit Windows with MinGW-w64 (the `windows` preset, build/windows) and
# runs the tests through wine, in a Wine prefix made fresh for each run.
# Installs the cross compiler and wine when they are missing. Arguments go
# to ctest: scripts/test_windows.sh -R Emblem
#
# Wine's server and services are started here, before ctest and with their
# standard streams on /dev/null: started by the first test instead, they
# would inherit ctest's pipes and every test would wait for them to exit.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/install_missing.sh
install_missing g++-mingw-w64-x86-64-posix wine wine64

echo "== windows: build"
cmake --preset windows >/dev/null
cmake --build --preset windows

build="$PWD/build/windows"
export WINEPREFIX="$build/wine-prefix"  # must be absolute
export WINEDEBUG=-all
# No .NET or HTML engine to install, no menu entries, and no debugger that
# would answer a crash with pages of text on standard output.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
# Wine keeps its server's socket under TMPDIR; a short fresh folder keeps
# the socket path within the length a Unix socket allows.
scratch="$(mktemp -d -t emblemwright-wine.XXXXXX)"
export TMPDIR="$scratch"
# Without a UTF-8 locale wine cuts non-ASCII arguments to 7 bits.
export LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

quiet() { "$@" </dev/null >/dev/null 2>&1; }
finish() {
  quiet wineserver -k || true
  quiet wineserver -w || true
  rm -rf "$scratch"
}
trap finish EXIT
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
echo "== windows: wine prefix"
# Plain wineboot: on a fresh prefix `wineboot -i` starts a second service
# manager, and every service start (RpcSs, which a console window needs)
# then waits for its timeout.
quiet wineserver -p
quiet wineboot
# Tests that open a console of their own (the code page and Ctrl-C tests)
# need a console window, which without a display only the null graphics
# driver gives. The desktop reads the setting when it starts, so restart.
quiet wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
quiet wineserver -k || true
quiet wineserver -w || true
quiet wineserver -p
quiet wineboot

echo "== windows: test"
ctest --preset windows -j "$(nproc)" "$@"
