// The peer for bench/serve_bench.sh: a minimal Node `http` server answering
// the service's badge URLs with badgen's render, with the same caching
// headers (a strong ETag of the bytes, If-None-Match → 304), so that both
// sides do the same work per request.
//
//   node bench/serve_peer.mjs NODE_MODULES_PARENT
//
// Listens on 127.0.0.1 on a free port and prints "listening on 127.0.0.1:PORT".
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';

const require = createRequire(`${process.argv[2]}/`);
const { badgen } = require('badgen');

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
  if (rest.endsWith('.svg')) rest = rest.slice(0, -4);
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
  };
}

const server = createServer((req, res) => {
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
  const svg = badgen(badge);
  const etag = `"${createHash('sha1').update(svg).digest('hex').slice(0, 16)}"`;
  const headers = { 'Content-Type': 'image/svg+xml; charset=utf-8', 'Cache-Control': 'public, max-age=300', ETag: etag };
  if (req.headers['if-none-match'] === etag) {
    res.writeHead(304, headers).end();
    return;
  }
  res.writeHead(200, headers).end(svg);
});
server.keepAliveTimeout = 60000;
server.listen(0, '127.0.0.1', () => {
  console.log(`listening on 127.0.0.1:${server.address().port}`);
});
