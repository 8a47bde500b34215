#!/usr/bin/env bash
# Runs every test suite: the release build, clang++ with library assertions,
# the sanitizer build, and the installed package as another project uses
# it. Assumes ./setup.sh --deps has installed the tools.
set -euo pipefail
cd "$(dirname "$0")"

for preset in release clang asan; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done

echo "== installed package, man page"
scripts/test_consumer.sh
