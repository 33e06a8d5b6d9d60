// Serves the built interface the way the program's own scheme does: path resolution with the
// index page as the last resort, the content security policy as a header, and fresh nonces put
// into the index page's placeholders on every serve.
import { createServer } from 'node:http';
import { randomBytes } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { join, normalize } from 'node:path';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.webp': 'image/webp',
};

export function policyText({ scriptNonce, styleNonce, analyticsOrigin }) {
  return [
    "default-src 'self'",
    "connect-src 'self' http://127.0.0.1:* http://localhost:* https: ws://127.0.0.1:* ws://localhost:*",
    "img-src 'self' data: blob:",
    `style-src 'self' 'unsafe-inline' 'nonce-${styleNonce}'`,
    `script-src 'self' 'unsafe-inline' ${analyticsOrigin} 'nonce-${scriptNonce}'`,
    "font-src 'self'",
  ].join('; ');
}

async function readAsset(root, path) {
  const clean = normalize('/' + path).replace(/^\/+/, '');
  if (clean.split('/').includes('..')) return null;
  try {
    return { name: clean, bytes: await readFile(join(root, clean)) };
  } catch {
    return null;
  }
}

// Same order as the program: the path, the path + ".html", the path + "/index.html", the index.
async function resolveAsset(root, path) {
  const base = path === '' || path === '/' ? '/index.html' : path;
  for (const candidate of [base, base + '.html', base + '/index.html', '/index.html']) {
    const found = await readAsset(root, candidate);
    if (found) return found;
  }
  return null;
}

export async function startSchemeServer({ root, analyticsOrigin }) {
  const served = [];
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const asset = await resolveAsset(root, decodeURIComponent(url.pathname));
    if (!asset) {
      res.writeHead(404).end();
      return;
    }
    const ext = asset.name.slice(asset.name.lastIndexOf('.'));
    const headers = { 'content-type': contentTypes[ext] ?? 'application/octet-stream' };
    let body = asset.bytes;
    if (asset.name === 'index.html') {
      const scriptNonce = randomBytes(16).toString('base64');
      const styleNonce = randomBytes(16).toString('base64');
      body = Buffer.from(
        body
          .toString('utf8')
          .replaceAll('__QUORVANE_SCRIPT_NONCE__', scriptNonce)
          .replaceAll('__QUORVANE_STYLE_NONCE__', styleNonce),
      );
      headers['content-security-policy'] = policyText({ scriptNonce, styleNonce, analyticsOrigin });
      served.push({ path: url.pathname, scriptNonce, styleNonce });
    }
    res.writeHead(200, headers).end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    served,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
