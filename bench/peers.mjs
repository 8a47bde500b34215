// The peers' in-process render times, for bench/compare.sh: the same badges
// as our benchmarks, timed round by round so that the driver can run our
// side between the peers' rounds (A B A B) while node stays warm.
//
//   node bench/peers.mjs PEERS_DIR ICON_FILE WARM_MS
//
// PEERS_DIR holds node_modules with badgen and badge-maker. Each badge is
// first rendered for WARM_MS, so that the JIT has settled (badge-maker
// takes three times as long per call in its first second), and one line
// {"ready": true} is printed. Then every line read from stdin is a budget in
// milliseconds: each badge is timed for that long, and one line of JSON
// with the nanoseconds per render is printed. The icon badge reads and
// encodes the file at every render, as toSvg does.
//
// Each result is flattened before it counts: the peers build their text by
// concatenation, which V8 keeps as a tree of pieces until something reads
// the characters, as any write of the text must. Reading one character
// makes the engine copy the pieces into one string, which is what our
// side's toSvg returns to begin with.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createInterface } from 'node:readline';
import { pathToFileURL } from 'node:url';

const [peersDir, iconFile, warmText] = process.argv.slice(2);
const warmMs = Number(warmText ?? 2000);
const require = createRequire(`${peersDir}/`);
const { badgen } = require('badgen');
const { makeBadge } = await import(pathToFileURL(require.resolve('badge-maker')).href);

let sink = 0;
// The text as one flat string (see above), and a number that depends on it.
const flattened = (text) => text.charCodeAt(text.length >> 1) + text.length;
// Runs `render` in growing batches until `ms` have passed; returns the time
// per call.
function nsPerCall(render, ms) {
  let calls = 0;
  let batch = 1;
  const start = process.hrtime.bigint();
  const end = start + BigInt(Math.round(ms * 1e6));
  let now = start;
  while (now < end) {
    for (let i = 0; i < batch; ++i) sink += flattened(render());
    calls += batch;
    batch = Math.min(batch * 2, 4096);
    now = process.hrtime.bigint();
  }
  return Number(now - start) / calls;
}

// The typical badge (build/passing in badge_cli's colours) and
// sample_shadow's texts and colours; the peers draw their own shapes.
const build = { label: 'build', status: 'passing', color: 'e0e0e0', labelColor: '212121' };
const buildMaker = { label: 'build', message: 'passing', color: '#e0e0e0', labelColor: '#212121' };
const shadow = { label: 'Open source', status: '\u2764', color: '212121', labelColor: '77dd77' };
const shadowMaker = { label: 'Open source', message: '\u2764', color: '#212121', labelColor: '#77dd77' };
const iconUri = () => `data:image/png;base64,${readFileSync(iconFile).toString('base64')}`;
const badges = {
  badgen_build_ns: () => badgen(build),
  badgen_shadow_ns: () => badgen(shadow),
  badgen_icon_ns: () => badgen({ ...shadow, icon: iconUri() }),
  badge_maker_build_ns: () => makeBadge(buildMaker),
  badge_maker_shadow_ns: () => makeBadge(shadowMaker),
  badge_maker_icon_ns: () => makeBadge({ ...shadowMaker, logoBase64: iconUri() }),
};

for (const render of Object.values(badges)) nsPerCall(render, warmMs);
if (sink === 0) throw new Error('no output');
console.log(JSON.stringify({ ready: true, warm_ms: warmMs }));

for await (const line of createInterface({ input: process.stdin })) {
  const budgetMs = Number(line);
  const round = {};
  for (const [name, render] of Object.entries(badges)) round[name] = nsPerCall(render, budgetMs);
  console.log(JSON.stringify(round));
}
