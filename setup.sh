#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, fetches the named icon set,
# builds the release preset and makes a first badge with emblem
# (./build.svg) and with badge_cli (./CLI.svg).
#   ./setup.sh            install, build, run emblem and badge_cli
#   ./setup.sh --deps     install and fetch only
set -euo pipefail
cd "$(dirname "$0")"

. scripts/install_missing.sh
# Build tools and test tools; CLI11 and nlohmann-json for emblem; Boost.Asio
# for emblem serve, the clients its tests talk to it with, and wrk for its
# benchmark; the SVG 1.1 document type and the CJK and emoji fonts the
# fitted layout's drawing tests validate and draw with; librsvg (with cairo)
# libdeflate and DejaVu Sans for PNG badges; podman, runc and mmdebstrap to build and
# run the container image without a registry; ccache, which ./test.sh uses
# where it is installed.
install_missing cmake ninja-build g++ clang libgtest-dev libgmock-dev libbenchmark-dev \
  libclang-rt-14-dev valgrind libxml2-utils librsvg2-bin python3 groff-base pkgconf \
  acl attr strace util-linux procps wrk \
  libcli11-dev nlohmann-json3-dev libsimdjson-dev \
  libboost-dev libssl-dev curl chromium libpng-dev \
  fonts-dejavu-core python3-fonttools libharfbuzz-bin unicode-data w3c-sgml-lib librsvg2-dev libdeflate-dev \
  fonts-wqy-microhei fonts-noto-color-emoji podman runc mmdebstrap ccache
# npm, unless a Node.js build that brings its own is there already.
command -v npm >/dev/null || install_missing npm
# The deployment check's schema tools, from npm, next to it (no network
# when it runs).
npm install --prefix deploy/check --no-audit --no-fund --no-package-lock --loglevel=error >/dev/null
# The service benchmark's peers (badgen, and sharp for PNG), next to it;
# without them the benchmark fetches them itself or leaves the peer out.
npm install --prefix bench --no-audit --no-fund --no-package-lock --loglevel=error >/dev/null ||
  echo "setup.sh: the benchmark's peers were not installed (bench/package.json)" >&2
# The named brand icons come from npm (icons/fetch.sh). Without them
# everything but `--logo NAME` works, so only CI insists on them.
if ! icons/fetch.sh; then
  [ "${CI:-}" = true ] && exit 1
  echo "setup.sh: the named icons were not fetched; run icons/fetch.sh again to add them" >&2
fi
[ "${1:-}" = "--deps" ] && exit 0

cmake --preset release >/dev/null
cmake --build --preset release
./build/release/emblem/emblem build passing --color brightgreen -o build.svg
./build/release/samples/badge_cli --label=build --value=passing --label_color=#555 \
  --value_color=#4c1 --value_text_color=#fff --filename=CLI.svg
echo "badges written to build.svg (emblem, fitted) and CLI.svg (badge_cli, revision 2)"
