#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, builds the release preset and
# makes a first badge with badge_cli (written to ./CLI.svg).
#   ./setup.sh            install, build, run badge_cli
#   ./setup.sh --deps     install only
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ clang libgtest-dev libgmock-dev libbenchmark-dev
          libxml2-utils librsvg2-bin python3 groff-base pkgconf)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ "${1:-}" = "--deps" ] && exit 0

cmake --preset release >/dev/null
cmake --build --preset release
./build/release/samples/badge_cli --label=build --value=passing --label_color=#555 \
  --value_color=#4c1 --value_text_color=#fff --filename=CLI.svg
echo "badge written to CLI.svg"
