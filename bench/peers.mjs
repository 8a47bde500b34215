// The peers' in-process render times, for bench/compare.sh: the same badges
// as our benchmarks, each timed in a loop for a fixed wall-clock budget.
//
//   node bench/peers.mjs PEERS_DIR ICON_FILE BUDGET_MS
//
// PEERS_DIR holds node_modules with badgen and badge-maker. The icon badge
// reads and encodes the file at every render, as toSvg does. Prints one JSON
// object of nanoseconds per render.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const [peersDir, iconFile, budgetText] = process.argv.slice(2);
const budgetMs = Number(budgetText ?? 1000);
const require = createRequire(`${peersDir}/`);
const { badgen } = require('badgen');
const { makeBadge } = await import(pathToFileURL(require.resolve('badge-maker')).href);

// Runs `render` in batches until the budget is spent, after a warm-up of a
// tenth of it; returns the time per call.
function nsPerCall(render) {
  let sink = 0;
  const run = (ms) => {
    let calls = 0;
    let batch = 1;
    const start = process.hrtime.bigint();
    const end = start + BigInt(Math.round(ms * 1e6));
    let now = start;
    while (now < end) {
      for (let i = 0; i < batch; ++i) sink += render().length;
      calls += batch;
      batch = Math.min(batch * 2, 4096);
      now = process.hrtime.bigint();
    }
    return Number(now - start) / calls;
  };
  run(budgetMs / 10);
  const ns = run(budgetMs);
  if (sink === 0) throw new Error('no output');
  return ns;
}

// sample_shadow's texts and colours; the peers draw their own shapes.
const typical = { label: 'Open source', status: '\u2764', color: '212121', labelColor: '77dd77' };
const result = {
  badgen_typical_ns: nsPerCall(() => badgen(typical)),
  badgen_icon_ns: nsPerCall(() =>
    badgen({ ...typical, icon: `data:image/png;base64,${readFileSync(iconFile).toString('base64')}` })),
  badge_maker_typical_ns: nsPerCall(() =>
    makeBadge({ label: 'Open source', message: '\u2764', color: '#212121', labelColor: '#77dd77' })),
  badge_maker_icon_ns: nsPerCall(() =>
    makeBadge({
      label: 'Open source', message: '\u2764', color: '#212121', labelColor: '#77dd77',
      logoBase64: `data:image/png;base64,${readFileSync(iconFile).toString('base64')}`,
    })),
};
console.log(JSON.stringify(result));
