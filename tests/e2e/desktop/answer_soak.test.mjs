// Soak: the real program answers a few thousand service requests of mixed sizes, in sequence and
// side by side, some of them only after a while, and every answer reaches the page intact. Run
// it against a build without sanitizers: only WebKit's own allocator notices a heap corrupted by
// the way answers are handed to the page (an instrumented process makes WebKit use the system
// allocator, which goes on quietly). SOAK_ANSWERS sets the number of answers (the longer soak
// under bench/ asks for many more).
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { test } from 'node:test';

import { Session, childProcesses, endSession, pageReady, runInPage, startDriver } from './webdriver.mjs';

const program = process.env.QUORVANE_PROGRAM;
const answers = Number(process.env.SOAK_ANSWERS ?? 2400);

// Up to just under the size from which a body travels beside its answer as bytes (64 KiB), then
// two that travel as bytes.
const sizes = [1024, 6 * 1024, 20 * 1024, 35 * 1024, 48 * 1024, 60 * 1024, 65535, 65536, 300 * 1024];
const texts = ['Rapport trimestriel — Société Générale, Zürich ', '東京の競合他社の価格改定 🚀 ', 'plain ascii pricing page '];

// A JSON body of exactly the chosen size, its text chosen by the index.
function bodyFor(index) {
  const size = sizes[index % sizes.length];
  const unit = texts[index % texts.length];
  const head = JSON.stringify({ index, text: '' }).length;
  const text = unit.repeat(Math.floor((size - head) / Buffer.byteLength(unit)));
  const json = JSON.stringify({ index, text });
  return Buffer.concat([Buffer.from(json), Buffer.alloc(size - Buffer.byteLength(json), ' ')]);
}
const digestOf = (index) => createHash('sha256').update(bodyFor(index)).digest('hex');

const residentKiB = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1]);

// Asks for answers [start, start + count): the first `sequential` one after another, the rest at
// once; returns each answer's SHA-256 as the page computed it from the bytes it received.
const askInPage = `
  const [base, start, count, sequential, delayMs] = args;
  const one = async (i) => {
    const reply = await window.__QUORVANE__.invoke('api_request', { request: {
      method: 'GET', url: base + '/v1/soak?i=' + i + '&delay=' + delayMs,
      headers: [['accept', 'application/json']] } });
    const bytes = reply.body instanceof Uint8Array
      ? reply.body : Uint8Array.from(atob(reply.bodyBase64), (c) => c.charCodeAt(0));
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return [i, reply.status, Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('')];
  };
  const out = [];
  for (let i = start; i < start + sequential; i++) out.push(await one(i));
  const rest = Array.from({ length: count - sequential }, (_, k) => one(start + sequential + k));
  out.push(...(await Promise.all(rest)));
  return out;`;

test('every answer of mixed size, early or late, reaches the page intact', { timeout: 60 * 60000 }, async () => {
  assert.ok(program, 'QUORVANE_PROGRAM must name the program to drive');
  const server = createServer((request, response) => {
    const query = new URL(request.url, 'http://service').searchParams;
    const body = bodyFor(Number(query.get('i')));
    setTimeout(() => {
      response.writeHead(200, { 'content-type': 'application/json; charset=utf-8', 'content-length': body.length });
      response.end(body);
    }, Number(query.get('delay')));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  process.env.QUORVANE_API_BASE_URL = base;
  const driver = await startDriver();
  let session;
  try {
    session = await Session.create(driver.base, program, ['--automation']);
    await session.setTimeouts({ pageLoad: 10000, script: 10 * 60000 });
    await pageReady(session);
    const [pid] = childProcesses(driver.child.pid);
    const check = (replies) => {
      for (const [i, status, digest] of replies) {
        assert.equal(status, 200, `answer ${i}`);
        assert.equal(digest, digestOf(i), `answer ${i} arrived changed`);
      }
    };
    // Answers that come a while after their call take another way back to the page.
    const late = 40;
    check(await runInPage(session, askInPage, base, 0, late, 2, 1500));
    const before = residentKiB(pid);
    const batch = 60;
    for (let start = late; start < answers; start += batch) {
      const count = Math.min(batch, answers - start);
      check(await runInPage(session, askInPage, base, start, count, Math.floor(count / 2), 0));
    }
    console.log(`${answers} answers; program resident ${Math.round(before / 1024)} MiB after the first, ` +
      `${Math.round(residentKiB(pid) / 1024)} MiB after the last`);
  } finally {
    await endSession(driver, session);
    server.close();
  }
});
