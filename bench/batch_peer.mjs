// The Node side of bench/batch_bench.sh: the same batch lines, each parsed,
// drawn by badgen and written to its output with fs.writeFileSync, the way
// a Node program writes a file: in place, cut first and written again.
//
//   node bench/batch_peer.mjs PEERS_DIR LINES
//
// PEERS_DIR holds node_modules with badgen. The badge's fields map to
// badgen's (value to status; colours without their '#').
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const [peersDir, linesFile] = process.argv.slice(2);
const require = createRequire(`${peersDir}/`);
const { badgen } = require('badgen');

const bare = (colour) => (colour ?? '').replace(/^#/, '');
for (const line of readFileSync(linesFile, 'utf8').split('\n')) {
  if (line === '') continue;
  const badge = JSON.parse(line);
  const svg = badgen({
    label: badge.label,
    status: badge.value,
    color: bare(badge.color),
    labelColor: bare(badge.label_color),
  });
  writeFileSync(badge.output, svg);
}
