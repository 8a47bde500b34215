// The peer for bench/serve_bench.sh: a minimal Node `http` server answering
// the service's badge URLs with badgen's render, with the same caching
// headers (a strong ETag, If-None-Match → 304), run as a cluster of WORKERS
// processes so that it may use as many cores as `emblem serve` is given.
//
// badgen draws each badge with fresh random ids, so an ETag of the bytes
// would never match a second time, and would differ between workers. The
// ETag is therefore one of the request (a weak one: the same URL always
// gives the same badge, though not the same ids), and a 304 is real. Like
// `emblem serve`, each worker keeps what it drew by URL (up to 1 MiB, then
// it starts over), so a repeated URL is not drawn again.
//
// A URL ending in .png is the same badge drawn as PNG at twice its size, as
// `emblem serve` draws it by default: badgen's SVG rasterised by sharp
// (libvips over librsvg, the rasteriser emblem uses too), one thread per
// worker since the cluster already has a worker per core. Where sharp is
// not installed, .png URLs are a 404.
//
//   node bench/serve_peer.mjs NODE_MODULES_PARENT WORKERS
//
// Listens on 127.0.0.1 on a free port and prints "listening on 127.0.0.1:PORT"
// once every worker listens.
import cluster from 'node:cluster';
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';

const require = createRequire(`${process.argv[2]}/`);
const { badgen } = require('badgen');
let sharp = null;
try {
  sharp = require('sharp');
  sharp.concurrency(1);
} catch {
  sharp = null;
}

function undash(part) {
  return part.replace(/--/g, '\u0000').replace(/__/g, '\u0001').replace(/_/g, ' ')
    .replace(/\u0000/g, '-').replace(/\u0001/g, '_');
}

function route(url) {
  const question = url.indexOf('?');
  const path = question < 0 ? url : url.slice(0, question);
  const query = new URLSearchParams(question < 0 ? '' : url.slice(question + 1));
  if (!path.startsWith('/badge/')) return null;
  let rest = path.slice(7);
  const png = rest.endsWith('.png');
  if (rest.endsWith('.svg') || png) rest = rest.slice(0, -4);
  if (png && !sharp) return null;
  let parts = rest.split('/');
  if (parts.length === 1) {
    parts = parts[0].split(/(?<!-)-(?!-)/).map(undash);
    if (parts.length !== 3) return null;
  } else if (parts.length > 3) {
    return null;
  }
  const [label, status, color] = parts.map(decodeURIComponent);
  return {
    label, status, color: color ?? 'blue',
    labelColor: query.get('label_color') ?? query.get('labelColor') ?? undefined,
    style: query.get('style') === 'flat-square' ? 'flat' : 'classic',
    png,
  };
}

const kCacheBytes = 1024 * 1024;
const cache = new Map();
let cachedBytes = 0;

function tagOf(url) {
  return `W/"${createHash('sha1').update(url).digest('hex').slice(0, 16)}"`;
}

async function drawn(url, badge) {
  let svg = cache.get(url);
  if (svg !== undefined) return svg;
  svg = badgen(badge);
  // 144 dots per inch: two pixels per unit of the 72-dpi document.
  if (badge.png) svg = await sharp(Buffer.from(svg), { density: 144 }).png().toBuffer();
  const cost = url.length + svg.length + 64;
  if (cachedBytes + cost > kCacheBytes) {
    cache.clear();
    cachedBytes = 0;
  }
  cache.set(url, svg);
  cachedBytes += cost;
  return svg;
}

function serve() {
  const server = createServer(async (req, res) => {
    let badge;
    try {
      badge = route(req.url);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (!badge) {
      res.writeHead(404).end();
      return;
    }
    const etag = tagOf(req.url);
    const headers = {
      'Content-Type': badge.png ? 'image/png' : 'image/svg+xml; charset=utf-8',
      'Cache-Control': 'public, max-age=300',
      ETag: etag,
    };
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers).end();
      return;
    }
    res.writeHead(200, headers).end(await drawn(req.url, badge));
  });
  server.keepAliveTimeout = 60000;
  server.listen(0, '127.0.0.1');
}

if (cluster.isPrimary) {
  const workers = Math.max(1, Number(process.argv[3] ?? 1));
  let listening = 0;
  cluster.on('listening', (_worker, address) => {
    if (++listening === workers) console.log(`listening on 127.0.0.1:${address.port}`);
  });
  for (let i = 0; i < workers; ++i) cluster.fork();
} else {
  serve();
}
