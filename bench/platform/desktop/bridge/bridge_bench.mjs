// Bridge figures in the real program (a test build), through WebKitWebDriver:
//  - round trip of a command that does nothing (sequential calls, median and p90);
//  - 32 MiB reaching the page as bytes, against the page's own fetch of the same number of bytes
//    from a loopback server: made by the program (automation|reply_bytes), and as a service
//    reply through api_request (the same server standing in for the service).
// usage: node bridge_bench.mjs PROGRAM   (inside an X display and a D-Bus session)
import { createServer } from 'node:http';

import { Session, endSession, startDriver } from '../../../../tests/e2e/desktop/webdriver.mjs';

const program = process.argv[2];
const size = 32 * 1024 * 1024;
const body = Buffer.alloc(size);
for (let i = 0; i < size; i++) body[i] = (i * 131 + (i >> 9)) & 255;

const server = createServer((request, response) => {
  response.writeHead(200, {
    'content-type': 'application/octet-stream',
    'content-length': size,
    'access-control-allow-origin': '*',
  });
  response.end(body);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;
const blobUrl = `${base}/blob`;
// The program's API base: the page's api_request reaches the same server.
process.env.QUORVANE_API_BASE_URL = base;

const driver = await startDriver();
let session;
try {
  session = await Session.create(driver.base, program, ['--automation']);
  await session.setTimeouts({ script: 600000, pageLoad: 10000 });
  for (let i = 0; i < 100; i++) {
    if ((await session.url()).startsWith('quorvane://')) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  const run = (body, ...args) =>
    session.executeAsync(
      `const done = arguments[arguments.length - 1];
       (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
         .then(done, (e) => done({ error: String(e) }));`,
      ...args,
    );

  const roundTrip = await run(`
    const bridge = window.__QUORVANE__;
    for (let i = 0; i < 200; i++) await bridge.invoke('automation|noop');
    // The page's clock is coarse (1 ms here): time batches of 20 sequential calls.
    const times = [];
    for (let batch = 0; batch < 100; batch++) {
      const t = performance.now();
      for (let i = 0; i < 20; i++) await bridge.invoke('automation|noop');
      times.push((performance.now() - t) / 20);
    }
    times.sort((a, b) => a - b);
    return { median: times[50], p90: times[90], min: times[0] };
  `);
  console.log(`bridge round trip (no-op command, 100 batches of 20 sequential calls): median ${roundTrip.median.toFixed(3)} ms, p90 ${roundTrip.p90.toFixed(3)} ms, min ${roundTrip.min.toFixed(3)} ms (goal: median <= 0.4 ms)`);

  // Median of 5 rounds after a first that warms up; each round checks the bytes.
  const compare = (invoke) => run(`
    const [url, size] = args;
    const bridgeTimes = [], fetchTimes = [];
    for (let round = 0; round < 6; round++) {
      let t = performance.now();
      const reply = await (${invoke})();
      const bytes = reply.body;
      const bridgeMs = performance.now() - t;
      if (!(bytes instanceof Uint8Array) || bytes.length !== size) throw new Error('bridge bytes ' + bytes?.length);
      for (let i = 0; i < size; i += 4093) if (bytes[i] !== ((i * 131 + (i >> 9)) & 255)) throw new Error('bridge byte ' + i);
      t = performance.now();
      const fetched = new Uint8Array(await (await fetch(url, { cache: 'no-store' })).arrayBuffer());
      const fetchMs = performance.now() - t;
      if (fetched.length !== size) throw new Error('fetched bytes ' + fetched.length);
      if (round > 0) { bridgeTimes.push(bridgeMs); fetchTimes.push(fetchMs); }
    }
    bridgeTimes.sort((a, b) => a - b); fetchTimes.sort((a, b) => a - b);
    return { bridge: bridgeTimes[2], fetch: fetchTimes[2] };
  `, blobUrl, size);
  const report = (what, figures) => {
    if (figures.error) throw new Error(figures.error);
    console.log(`32 MiB ${what}: bridge ${figures.bridge.toFixed(1)} ms, page fetch from loopback ${figures.fetch.toFixed(1)} ms, ratio ${(figures.bridge / figures.fetch).toFixed(2)} (goal <= 1.3)`);
  };
  report('reply as bytes', await compare(`() => window.__QUORVANE__.invoke('automation|reply_bytes', { size })`));
  report('service reply through api_request', await compare(
    `() => window.__QUORVANE__.invoke('api_request', { request: { method: 'GET', url, headers: [] } })`));
} finally {
  await endSession(driver, session);
  server.close();
}
