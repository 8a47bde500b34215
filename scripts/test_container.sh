#!/usr/bin/env bash
# The container test: builds the image from this repository's Containerfile
# with podman, runs it as it is meant to run (read-only root, published
# port) and talks to it over HTTP: /healthz, badges, SVG and PNG, with the
# same bytes as the image's own emblem writes, the non-root user, the
# read-only root file system, and SIGTERM letting a request in flight
# finish before it exits 0.
# Then it removes the container and every image the build made.
#
# No registry is reachable here, so the build stage's Debian base is made
# locally with mmdebstrap from the host's own package sources, with the
# Containerfile's build packages already in, and kept under a name that
# changes with that list: the first run on a machine makes it (about two
# minutes and 800 MB), later runs reuse it, as a registry's base would be.
# Skipped, with a message, where podman is not installed.
#   scripts/test_container.sh
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "test_container: $*" >&2
  exit 1
}
command -v podman >/dev/null || {
  echo "podman is not installed: the container test is skipped (./setup.sh --deps installs it)"
  exit 0
}
# Debian's default runtime, crun, cannot run containers on hosts with
# cgroups in hybrid mode; runc can.
podman=(podman --runtime runc)
started=$SECONDS

# The build stage's base: Debian of the host's release with the
# Containerfile's BUILD_PACKAGES installed.
packages=$(sed -n 's/^ARG BUILD_PACKAGES="\(.*\)"$/\1/p' Containerfile)
[ -n "$packages" ] || fail "no ARG BUILD_PACKAGES line in the Containerfile"
. /etc/os-release
suite=${VERSION_CODENAME:?the host names no Debian release}
base=localhost/emblemwright-build-base:$suite-$(printf '%s' "$packages" | sha256sum | cut -c1-12)
if ! "${podman[@]}" image exists "$base"; then
  echo "== making the build stage's base $base (once per machine)"
  command -v mmdebstrap >/dev/null || fail "mmdebstrap is missing (./setup.sh --deps installs it)"
  sources=()
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$f" ] && sources+=("$f")
  done
  mmdebstrap --quiet --variant=apt --include="${packages// /,}" "$suite" - "${sources[@]}" |
    "${podman[@]}" import - "$base" >/dev/null
fi

id=emblemwright-test-$$
image=localhost/$id:latest
before=$(mktemp)
work=$(mktemp -d)
"${podman[@]}" images -aq --no-trunc | sort >"$before"
cleanup() {
  "${podman[@]}" rm -f -t 0 "$id" >/dev/null 2>&1 || true
  "${podman[@]}" rmi "$image" >/dev/null 2>&1 || true
  # The image and the build stage's layers, not the kept base.
  "${podman[@]}" images -aq --no-trunc | sort | comm -13 "$before" - |
    xargs -r "${podman[@]}" rmi -f >/dev/null 2>&1 || true
  rm -rf "$before" "$work"
}
trap cleanup EXIT

echo "== building the image"
# No network: everything the build needs is in the base or this folder.
# No cache: the image is built from the sources as they are.
"${podman[@]}" build --quiet --no-cache --network none --build-arg BUILD_BASE="$base" -t "$image" -f Containerfile . \
  >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "the image does not build"; }

echo "== running it"
# With the arguments the Kubernetes Deployment gives it, where the
# deployment check's tools can read them.
args=()
if command -v node >/dev/null && [ -d deploy/check/node_modules ]; then
  node deploy/check/check_deploy.mjs deploy/emblem-serve.yaml Containerfile "$work/args" >/dev/null 2>&1 || true
  mapfile -t args <"$work/args"
fi
# Limits the host may set; the runtime's own defaults exceed what this
# sandbox allows a container.
"${podman[@]}" run -d --name "$id" --read-only --ulimit nofile=4096:4096 --ulimit nproc=4096:4096 \
  -p 127.0.0.1::8080 "$image" "${args[@]}" >/dev/null
port=$("${podman[@]}" port "$id" 8080 | sed -n 's/.*:\([0-9]*\)$/\1/p' | head -n 1)
[ -n "$port" ] || fail "no published port"
url=http://127.0.0.1:$port
for _ in $(seq 100); do
  curl -sf "$url/healthz" >/dev/null && break
  sleep 0.1
done
[ "$(curl -sf "$url/healthz")" = ok ] || { "${podman[@]}" logs "$id" >&2; fail "/healthz does not answer ok"; }

echo "== badges through the published port"
while read -r path args; do
  curl -sf -o "$work/served.svg" "$url$path" || fail "GET $path failed"
  # shellcheck disable=SC2086  # the arguments are words
  "${podman[@]}" exec "$id" /usr/bin/emblem $args >"$work/written.svg"
  cmp -s "$work/served.svg" "$work/written.svg" || fail "GET $path differs from: emblem $args"
done <<'BADGES'
/badge/build/passing/green build passing --color green
/badge/coverage-93%25-yellow.svg?style=flat-square coverage 93% --color yellow --style flat-square
/badge/release/v1.4.0/orange?style=plastic release v1.4.0 --color orange --style plastic
BADGES
status=$(curl -s -o /dev/null -w '%{http_code}' "$url/nothing/here")
[ "$status" = 404 ] || fail "GET /nothing/here answered $status, not 404"

echo "== PNG badges through the published port"
# The image ships the twin, librsvg's libraries and DejaVu Sans, so the
# service draws PNG as it does outside a container, with the bytes the
# image's own emblem writes for the same badge.
while read -r path args; do
  status=$(curl -s -o "$work/served.png" -w '%{http_code} %{content_type}' "$url$path")
  [ "$status" = "200 image/png" ] || fail "GET $path answered $status, not a PNG"
  [ "$(head -c 8 "$work/served.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
    fail "GET $path is not a PNG file"
  # shellcheck disable=SC2086  # the arguments are words
  "${podman[@]}" exec "$id" /usr/bin/emblem $args --format png >"$work/written.png" 2>"$work/png.err" ||
    fail "emblem $args --format png failed in the image: $(cat "$work/png.err")"
  cmp -s "$work/served.png" "$work/written.png" || fail "GET $path differs from: emblem $args --format png"
  # Nothing on standard error: fontconfig finds its cache in the image.
  [ ! -s "$work/png.err" ] || fail "emblem $args --format png said: $(cat "$work/png.err")"
done <<'BADGES'
/badge/build/passing/green.png build passing --color green
/badge/coverage-93%25-yellow.png?style=for-the-badge&pngScale=3 coverage 93% --color yellow --style for-the-badge --png-scale 3
BADGES
! "${podman[@]}" logs "$id" 2>&1 | grep -q Fontconfig || fail "the service's log has fontconfig's complaints"

echo "== what the image holds"
"${podman[@]}" export "$id" | tar -t | sed 's|^\./||; s|/$||' | sort >"$work/files"
expected=(usr/bin/emblem etc/fonts/fonts.conf usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
# The twin, and the C library it loads, where the program hands runs to one.
if grep -qx usr/libexec/emblemwright/emblem_dynamic "$work/files"; then
  grep -Eq '(^|/)libc\.so\.6$' "$work/files" ||
    fail "the image has the twin but not the C library it loads"
  echo "   the program, its twin and $(grep -c '\.so[.0-9]*$' "$work/files") shared libraries"
fi
# The named icon set, where the checkout has it (./setup.sh fetches it).
[ -f icons/simple-icons/package.json ] && expected+=(usr/share/emblemwright/icons/index.tsv)
for file in "${expected[@]}"; do
  grep -qx "$file" "$work/files" || fail "the image has no $file"
done
# Nothing but the program's own files: no shell, no package manager.
! grep -Eq '^(bin/sh|usr/bin/apt|usr/bin/dpkg)$' "$work/files" || fail "the image holds a shell or a package manager"

echo "== a non-root user and a read-only root"
[ "$("${podman[@]}" inspect -f '{{.Config.User}}' "$image")" = 65534:65534 ] || fail "the image's user is not 65534"
pid=$("${podman[@]}" inspect -f '{{.State.Pid}}' "$id")
grep -Eq '^Uid:[[:space:]]+65534[[:space:]]+65534[[:space:]]+65534[[:space:]]+65534$' "/proc/$pid/status" ||
  fail "the service runs as $(grep '^Uid:' "/proc/$pid/status")"
if "${podman[@]}" exec "$id" /usr/bin/emblem a b -o /probe.svg 2>"$work/write.err"; then
  fail "a file could be written to the root file system"
fi
grep -q "cannot open \`/probe.svg\` for writing: Read-only file system" "$work/write.err" || fail "writing / failed otherwise: $(cat "$work/write.err")"

echo "== SIGTERM lets a request in flight finish, then exits 0"
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /badge/drain/ok HTTP/1.1\r\nHost: test\r\n' >&3
sleep 0.3
"${podman[@]}" kill --signal TERM "$id" >/dev/null
sleep 0.3
printf '\r\n' >&3
timeout 10 cat <&3 >"$work/drained.txt" || true
exec 3<&-
head -n 1 "$work/drained.txt" | grep -q '^HTTP/1.1 200' || fail "the request in flight got: $(head -n 1 "$work/drained.txt")"
grep -qi '^Connection: close' "$work/drained.txt" || fail "the drained answer does not say Connection: close"
code=$(timeout 30 "${podman[@]}" wait "$id") || fail "the container did not stop after SIGTERM"
[ "$code" = 0 ] || { "${podman[@]}" logs "$id" >&2; fail "the service exited $code after SIGTERM"; }

echo "container test passed in $((SECONDS - started)) s"
