#!/usr/bin/env bash
# Draws the README's pictures of the fitted layout: every style on a light
# and on a dark page (a few everyday badges each, one with the project's
# logo), and revision 2 beside the fitted layout for the same badges as a
# new user would make them (badge_cli's width and font size in revision 2,
# none chosen in the fitted layout). The badges are written by the library
# (tests/fitted's probe), laid out on one page per picture and turned into
# PNG by rsvg-convert at twice their size.
#   scripts/make_fitted_pictures.sh     (writes docs/fitted/*.png)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target emblemwright_fitted_probe >/dev/null
probe=build/release/tests/fitted/emblemwright_fitted_probe
out=docs/fitted
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Lays the badges named on the command line out in a row, 8 units apart,
# on a page of colour $1, and writes the PNG $2.
page() {
  local colour=$1 png=$2
  shift 2
  python3 - "$colour" "$@" >"$work/page.svg" <<'PY'
import base64, re, sys
colour, files = sys.argv[1], sys.argv[2:]
x, images, height = 8, [], 0
for name in files:
    text = open(name, "rb").read()
    w, h = (int(v) for v in re.search(rb'width="(\d+)" height="(\d+)"', text).groups())
    data = base64.b64encode(text).decode()
    images.append(f'<image x="{x}" y="8" width="{w}" height="{h}" xlink:href="data:image/svg+xml;base64,{data}"/>')
    x += w + 8
    height = max(height, h)
print(f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{x}" '
      f'height="{height + 16}"><rect width="100%" height="100%" fill="{colour}"/>{"".join(images)}</svg>')
PY
  rsvg-convert -z 2 -o "$png" "$work/page.svg"
}

# Every style: emblem's colours, the readable text colour chosen by the
# library (the text colours are left empty), and the logo on one badge.
colours=(label_color=#555 label_text_color= value_text_color=)
for style in flat flat-square plastic for-the-badge social; do
  n=0
  while IFS='|' read -r label value colour extra; do
    n=$((n + 1))
    # shellcheck disable=SC2086
    "$probe" "$work/$style-$n.svg" "$label" "$value" "${colours[@]}" "value_color=$colour" "style=$style" $extra
  done <<'BADGES'
build|passing|#4c1|
coverage|93%|#dfb317|
license|MIT|#007ec6|
checked|by emblem|#e05d44|icon=docs/logo.png
|v1.4.0|#9f9f9f|
BADGES
  files=("$work/$style"-[0-9].svg)
  page "#ffffff" "$out/$style-light.png" "${files[@]}"
  page "#0d1117" "$out/$style-dark.png" "${files[@]}"
done

# Revision 2 beside the fitted layout.
colours=(label_color=#555 label_text_color=#fff value_text_color=#fff)
while IFS='|' read -r name label value colour; do
  for revision in 2 4; do
    svg="$work/$name-$revision.svg"
    "$probe" "$svg" "$label" "$value" "${colours[@]}" "value_color=$colour" style=plastic "revision=$revision"
    rsvg-convert -z 2 -o "$out/$name-$([ "$revision" = 2 ] && echo revision2 || echo fitted).png" "$svg"
  done
done <<'BADGES'
build|build|passing|#4c1
license|license|MIT|#007ec6
version|version|v1.2.3|#007ec6
coverage|coverage|93%|#97ca00
downloads|downloads|1.2k/month|#fe7d37
empty_label||passing|#4c1
BADGES
echo "pictures written to $out"
