// The peers' widths for bench/fitted_widths.sh: for each [label, value] of
// the gallery on standard input (a JSON list), badge-maker's width in flat,
// for-the-badge and social and badgen's in its default style, as one JSON
// list on standard output.
//
//   node bench/fitted_widths.mjs PEERS_DIR < gallery.json
//
// PEERS_DIR holds node_modules with badgen and badge-maker.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const [peersDir] = process.argv.slice(2);
const require = createRequire(`${peersDir}/`);
const { makeBadge } = require('badge-maker');
const { badgen } = require('badgen');

const widthOf = (svg) => Number(/<svg[^>]* width="([\d.]+)"/.exec(svg)[1]);
const gallery = JSON.parse(readFileSync(0, 'utf8'));
const rows = gallery.map(([label, message]) => ({
  flat: widthOf(makeBadge({ label, message, style: 'flat' })),
  forTheBadge: widthOf(makeBadge({ label, message, style: 'for-the-badge' })),
  social: widthOf(makeBadge({ label, message, style: 'social' })),
  badgen: widthOf(badgen({ label, status: message })),
}));
process.stdout.write(JSON.stringify(rows));
