#!/bin/sh
# Lays out the root file system of the container image's last stage, run in
# the build stage: the program in /usr/bin and its twin, where it has one,
# in /usr/libexec/emblemwright (where an install puts them, and where the
# program looks), every shared library they load with the dynamic loader
# (none for a static program), what librsvg loads at run time (GdkPixbuf's
# image loaders, for icons embedded in a PNG badge), DejaVu Sans with a
# fontconfig configuration that finds it, the CA certificates, and the
# named icon set when the build has one. The rasteriser module, which the
# twin loads at its first PNG, goes to /usr/lib/emblemwright, where an
# install puts it relative to the twin.
#   scripts/container_root.sh ROOT ICON_DIR PROGRAM [TWIN [RASTER_MODULE]]
set -eu
root=$1 icons=$2 program=$3 twin=${4:-} module=${5:-}

mkdir -p "$root/usr/bin"
cp "$program" "$root/usr/bin/"
programs=$program
if [ -n "$twin" ] && [ -f "$twin" ]; then
  mkdir -p "$root/usr/libexec/emblemwright"
  cp "$twin" "$root/usr/libexec/emblemwright/"
  programs="$programs $twin"
fi
if [ -n "$module" ] && [ -f "$module" ]; then
  mkdir -p "$root/usr/lib/emblemwright"
  cp "$module" "$root/usr/lib/emblemwright/"
  programs="$programs $module"
fi

# Copies files to the same path under the root, following links.
keep() {
  for f in "$@"; do
    mkdir -p "$root$(dirname "$f")"
    cp -L "$f" "$root$f"
  done
}

# ldd prints "name => path (address)" per library and the loader's own
# path alone; a static program has neither.
libraries=$(for p in $programs; do
  ldd "$p" 2>/dev/null | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p; s/^[[:space:]]*\(\/[^ ]*\) (.*/\1/p' || true
done | sort -u)
if [ -n "$libraries" ]; then
  keep $libraries
  pixbuf=$(ls -d /usr/lib/*/gdk-pixbuf-2.0 2>/dev/null || true)
  if [ -n "$pixbuf" ] && echo "$libraries" | grep -q librsvg; then
    for loader in $(find "$pixbuf" -name '*.so'); do
      keep "$loader" $(ldd "$loader" | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p')
    done
    keep $(find "$pixbuf" -name loaders.cache)
  fi
fi

# DejaVu Sans (its regular and bold faces are all a badge draws) and a
# configuration naming only their folder, so that nothing else is looked
# for, with its cache made here: the root is read-only when it runs, and
# fontconfig without a cache it can read complains on standard error
# ("No writable cache directories") at every PNG.
fonts=/usr/share/fonts/truetype/dejavu
keep "$fonts/DejaVuSans.ttf" "$fonts/DejaVuSans-Bold.ttf"
mkdir -p "$root/etc/fonts" "$root/var/cache/fontconfig"
cat >"$root/etc/fonts/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
</fontconfig>
CONF
# A cache holds its folder's time to the nanosecond, and an image's layers
# keep whole seconds: a whole second it is, or the cache is stale at once.
touch -d '2000-01-01 00:00:00 UTC' "$root$fonts"
fc-cache --sysroot="$root" --really-force

# The CA certificates, where OpenSSL looks by default, for the service's
# fetches over TLS.
if [ -f /etc/ssl/certs/ca-certificates.crt ]; then
  keep /etc/ssl/certs/ca-certificates.crt
  mkdir -p "$root/usr/lib/ssl"
  cp /etc/ssl/certs/ca-certificates.crt "$root/usr/lib/ssl/cert.pem"
fi

if [ -d "$icons" ]; then
  mkdir -p "$root/usr/share/emblemwright"
  cp -R "$icons" "$root/usr/share/emblemwright/icons"
fi
