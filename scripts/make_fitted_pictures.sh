#!/usr/bin/env bash
# Draws the README's pictures of revision 2 beside the fitted layout: the
# same badges, as a new user would make them (badge_cli's width and font
# size in revision 2, none chosen in the fitted layout), written by the
# library and turned into PNG by rsvg-convert at twice their size.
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
