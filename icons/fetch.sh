#!/usr/bin/env bash
# Fetches the named brand icon set, simple-icons (CC0), with npm from
# whatever registry npm is configured to use, checks the package against the
# digest pinned here, and unpacks it into icons/simple-icons/ (not kept in
# git). The build turns it into the installed set (make_index.py). Does
# nothing when that version is already there.
#   icons/fetch.sh
set -euo pipefail
cd "$(dirname "$0")"

version=16.38.0
sha256=40f6282307c399d6feb87678e92ad4cbe469585539eb13d4bab6a430aabc01f4
dest=simple-icons

if [ -f "$dest/package.json" ] && grep -q "\"version\": \"$version\"" "$dest/package.json"; then
  exit 0
fi
command -v npm >/dev/null || { echo "icons/fetch.sh: npm is missing (./setup.sh --deps installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent --loglevel=error "simple-icons@$version" >/dev/null)
tarball="$work/simple-icons-$version.tgz"
echo "$sha256  $tarball" | sha256sum --check --quiet
tar -xzf "$tarball" -C "$work"
rm -rf "$dest"
mv "$work/package" "$dest"
echo "icons/fetch.sh: simple-icons $version in icons/$dest"
