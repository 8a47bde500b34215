#!/usr/bin/env bash
# Runs every test suite: the release build, clang++ with library assertions,
# and the sanitizer build. Assumes ./setup.sh --deps has installed the tools.
set -euo pipefail
cd "$(dirname "$0")"

for preset in release clang asan; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done
