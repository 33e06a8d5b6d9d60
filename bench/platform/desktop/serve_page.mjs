// Serves the built interface on a loopback port for the Chromium reference, with the same
// stand-in bridge as the floor window, and prints the page address.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

const root = process.argv[2];
const standIn = `<script>window.__QUORVANE__ = {
  invoke(command) {
    if (command === 'desktop_config') return Promise.resolve({ apiBaseUrl: 'https://api.quorvane.io',
      oauthConfigured: true, signedIn: false, automaticSignIn: false, backgroundRunning: true });
    return Promise.resolve(null);
  },
  listen() { return Promise.resolve(() => Promise.resolve()); },
};</script>`;
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png', '.webp': 'image/webp' };
const server = createServer((request, response) => {
  let path = normalize(new URL(request.url, 'http://x').pathname);
  if (path === '/' || !extname(path)) path = '/index.html';
  try {
    let body = readFileSync(join(root, path));
    if (path === '/index.html') body = body.toString().replace('<head>', `<head>${standIn}`);
    response.writeHead(200, { 'content-type': types[extname(path)] ?? 'application/octet-stream' });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
server.listen(0, '127.0.0.1', () => console.log(`http://127.0.0.1:${server.address().port}/index.html`));
