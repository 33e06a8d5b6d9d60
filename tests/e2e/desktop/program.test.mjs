// Drives the real program (a test build) through WebKitWebDriver inside an X display and a D-Bus
// session: QUORVANE_PROGRAM names the executable.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { connect } from 'node:net';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { Session, endSession, startDriver } from './webdriver.mjs';

const program = process.env.QUORVANE_PROGRAM;
let driver;
let session;
let loopback;
let loopbackUrl;
let loopbackBase;
const loopbackRequests = [];
let programPid;
let listenersAtStart;

before(async () => {
  assert.ok(program, 'QUORVANE_PROGRAM must name the program to drive');
  loopback = createServer((request, response) => {
    loopbackRequests.push(`${request.method} ${request.url}`);
    response.writeHead(200, { 'content-type': 'text/html' });
    response.end('<!doctype html><title>loopback</title><p>outside page</p>');
  });
  await new Promise((resolve) => loopback.listen(0, '127.0.0.1', resolve));
  loopbackBase = `http://127.0.0.1:${loopback.address().port}`;
  loopbackUrl = `${loopbackBase}/page`;
  driver = await startDriver();
  session = await Session.create(driver.base, program, ['--automation']);
  // A refused navigation would otherwise wait for the default five-minute page-load timeout.
  await session.setTimeouts({ pageLoad: 3000, script: 60000 });
  await waitFor(async () => (await session.url()).startsWith('quorvane://'));
  await waitFor(() => session.execute('return document.readyState === "complete"'));
  programPid = childOf(driver.child.pid);
  assert.ok(programPid, 'the program runs under the driver');
  listenersAtStart = listeningPorts(programPid);
});

after(async () => {
  await endSession(driver, session);
  loopback?.close();
});

// Generous: the suite runs beside other builds on a shared machine.
async function waitFor(check, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await check().catch(() => false)) return;
    if (Date.now() > end) throw new Error('timed out waiting');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function within(promise, timeoutMs, message) {
  let timer;
  const late = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(message)), timeoutMs); });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

// The process the driver started, by its executable.
function childOf(parent) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === parent && readlinkSync(`/proc/${entry}/exe`) === program) return Number(entry);
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
  return undefined;
}

function descriptors(pid) {
  return readdirSync(`/proc/${pid}/fd`).map((fd) => {
    try {
      return readlinkSync(`/proc/${pid}/fd/${fd}`);
    } catch {
      return '';
    }
  });
}

// Ports the process listens on at 127.0.0.1.
function listeningPorts(pid) {
  const sockets = new Set(descriptors(pid).map((link) => /^socket:\[(\d+)\]$/.exec(link)?.[1]));
  const ports = [];
  for (const line of readFileSync(`/proc/${pid}/net/tcp`, 'utf8').split('\n').slice(1)) {
    const fields = line.trim().split(/\s+/);
    if (fields.length < 10 || fields[3] !== '0A' || !sockets.has(fields[9])) continue;
    const [host, port] = fields[1].split(':');
    if (host === '0100007F') ports.push(parseInt(port, 16));
  }
  return ports;
}

// Sends `text` on a fresh connection and gives back what comes before the server closes it.
function rawExchange(port, text) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1', () => socket.write(text));
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', reject);
    socket.on('close', () => resolve(Buffer.concat(chunks).toString('latin1')));
  });
}

// Runs `body` (an async function's body) in the page and hands back its result.
function inPage(body, ...args) {
  return session.executeAsync(
    `const done = arguments[arguments.length - 1];
     (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
       .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
    ...args,
  ).then((result) => {
    if (!result.ok) throw new Error(result.error);
    return result.value;
  });
}

test('the window shows the embedded page under its title', async () => {
  assert.equal(await session.title(), 'Quorvane');
  assert.match(await session.url(), /^quorvane:\/\/localhost\//);
});

// setenv and unsetenv are not safe beside another thread, and the toolkit's start unsets the
// start-up notification's identifier: it starts before the program's services start theirs.
test('the toolkit starts before any service of the program starts its thread', async () => {
  const trace = await inPage(`return await window.__QUORVANE__.invoke('automation|startup_trace');`);
  const steps = trace.marks.map(([step]) => step);
  const toolkit = steps.indexOf('toolkit started');
  assert.ok(toolkit >= 0, JSON.stringify(steps));
  for (const later of ['desktop services started', 'program started']) {
    assert.ok(steps.indexOf(later) > toolkit, `${later}: ${JSON.stringify(steps)}`);
  }
});

test('the inline dark background applies; an inline script without the nonce does not run', async () => {
  const result = await inPage(`
    const inline = [...document.styleSheets].find((sheet) => sheet.ownerNode?.tagName === 'STYLE');
    const rule = inline ? [...inline.cssRules].map((r) => r.cssText).join(' ') : '';
    const violations = [];
    document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
    const script = document.createElement('script');
    script.textContent = 'window.__inlineRan = true;';
    document.head.appendChild(script);
    for (let i = 0; i < 400 && !violations.some((d) => d.startsWith('script-src')); i++) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return { rule, ran: window.__inlineRan === true, violations,
             placeholderLeft: document.documentElement.outerHTML.includes('__QUORVANE_') };
  `);
  assert.match(result.rule, /background:\s*(rgb\(11, 21, 29\)|#0b151d)/);
  assert.equal(result.ran, false);
  assert.ok(result.violations.some((d) => d.startsWith('script-src')), JSON.stringify(result));
  assert.equal(result.placeholderLeft, false);
});

test('commands reject with a bare string naming what was wrong', async () => {
  const result = await inPage(`
    const outcome = (p) => p.then((v) => ({ value: v }), (e) => ({ error: e }));
    return {
      unknown: await outcome(window.__QUORVANE__.invoke('no_such_command')),
      badArgument: await outcome(window.__QUORVANE__.invoke('set_automatic_sign_in', { enabled: 'true' })),
      refusedFramework: await outcome(window.__QUORVANE__.invoke('window|set_size', { width: 10 })),
    };
  `);
  assert.equal(typeof result.unknown.error, 'string');
  assert.match(result.unknown.error, /no_such_command/);
  assert.equal(typeof result.badArgument.error, 'string');
  assert.match(result.badArgument.error, /enabled/);
  assert.match(result.badArgument.error, /set_automatic_sign_in/);
  assert.match(result.refusedFramework.error, /window\|set_size/);
});

test('listen hears a native emit until unlisten', async () => {
  // A second listener that stays: once it has heard the second emit, so would the first have, had
  // unlisten not taken it away (one emit reaches all its listeners at once).
  const result = await inPage(`
    const heard = [];
    const stayed = [];
    const unlisten = await window.__QUORVANE__.listen('e2e-event', (e) => heard.push(e.payload));
    await window.__QUORVANE__.listen('e2e-event', (e) => stayed.push(e.payload));
    await window.__QUORVANE__.invoke('automation|emit', { event: 'e2e-event', payload: { n: 1 } });
    for (let i = 0; i < 1000 && heard.length < 1; i++) await new Promise((r) => setTimeout(r, 20));
    await unlisten();
    await window.__QUORVANE__.invoke('automation|emit', { event: 'e2e-event', payload: { n: 2 } });
    for (let i = 0; i < 1000 && stayed.length < 2; i++) await new Promise((r) => setTimeout(r, 20));
    return { heard, stayed };
  `);
  assert.deepEqual(result, { heard: [{ n: 1 }], stayed: [{ n: 1 }, { n: 2 }] });
});

test('a large answer reaches the page as bytes through the bridge', async () => {
  const result = await inPage(`
    const seen = [];
    const pageFetch = window.fetch;
    window.fetch = (...args) => { seen.push(String(args[0])); return pageFetch(...args); };
    try {
      const size = 3 * 1024 * 1024 + 5;
      const reply = await window.__QUORVANE__.invoke('automation|reply_bytes', { size });
      const body = reply.body;
      let wrong = -1;
      for (let i = 0; i < size && wrong < 0; i++) if (body[i] !== ((i * 131 + (i >> 9)) & 255)) wrong = i;
      return { isBytes: body instanceof Uint8Array, length: body.length, size, wrong,
               status: reply.status, hasBase64: 'bodyBase64' in reply, pageFetches: seen.length };
    } finally {
      window.fetch = pageFetch;
    }
  `);
  assert.deepEqual(result, {
    isBytes: true, length: result.size, size: result.size, wrong: -1, status: 200, hasBase64: false,
    pageFetches: 0,
  });
});

test('the reply server holds against a local process: no body is read, idle connections are capped', async () => {
  const large = `const reply = await window.__QUORVANE__.invoke('automation|reply_bytes', { size: 1048576 });
                 return reply.body instanceof Uint8Array ? reply.body.length : -1;`;
  assert.equal(await inPage(large), 1048576);
  const ports = listeningPorts(programPid).filter((port) => !listenersAtStart.includes(port));
  assert.equal(ports.length, 1, JSON.stringify({ ports, listenersAtStart }));
  const [port] = ports;

  const announced = await within(rawExchange(port,
    'GET /reply/x HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: quorvane://localhost\r\n' +
    'Content-Length: 734003200\r\n\r\n'), 60000, 'a body-announcing request was left open');
  assert.match(announced, /^HTTP\/1\.1 413 /);

  // Far more idle connections than the server keeps: it holds at most its cap, so commands that
  // need descriptors of their own go on working, and the page still gets its bytes.
  // A local process doing nothing but open connections does not keep the page from its bytes.
  let flooding = true;
  const flood = Array.from({ length: 3 }, async () => {
    const open = [];
    while (flooding) {
      await new Promise((resolve) => {
        const socket = connect(port, '127.0.0.1', resolve);
        socket.on('error', resolve);
        open.push(socket);
      });
      if (open.length > 40) open.shift().destroy();
    }
    for (const socket of open) socket.destroy();
  });
  try {
    const sizes = await inPage(`
      const sizes = [];
      for (let i = 0; i < 60; i++) {
        const reply = await window.__QUORVANE__.invoke('automation|reply_bytes', { size: 65536 });
        sizes.push(reply.body.length);
      }
      return sizes;`);
    assert.deepEqual(sizes, Array(60).fill(65536));
  } finally {
    flooding = false;
    await Promise.all(flood);
  }

  const before = descriptors(programPid).length;
  const idle = [];
  await Promise.all(Array.from({ length: 1000 }, () => new Promise((resolve) => {
    const socket = connect(port, '127.0.0.1', resolve);
    socket.on('error', resolve);
    socket.on('close', resolve);
    idle.push(socket);
  })));
  try {
    const held = descriptors(programPid).length;
    assert.ok(held <= before + 16 + 8, `${held} descriptors, ${before} before`);
    const name = `idle-check-${process.pid}.txt`;
    const saved = await inPage(`return await window.__QUORVANE__.invoke('save_download',
      { filename: args[0], bodyBase64: 'b2s=' });`, name);
    assert.equal(readFileSync(saved, 'utf8'), 'ok');
    rmSync(saved);
    assert.equal(await inPage(large), 1048576);
  } finally {
    for (const socket of idle) socket.destroy();
  }
});

test('a download the page starts is cancelled: no file is written or replaced', async () => {
  const home = process.env.HOME;
  const folders = [home, join(home, 'Downloads')];
  mkdirSync(folders[1], { recursive: true });
  for (const folder of folders) writeFileSync(join(folder, 'existing.txt'), 'original\n');
  const listing = () => folders.map((folder) => readdirSync(folder).sort().join(','));
  const before = listing();
  const refused = () => inPage(`return await window.__QUORVANE__.invoke('automation|downloads_refused');`);
  const refusedBefore = await refused();
  // A link with "download" on the page's own origin: the one kind of download the window may
  // begin, since it never navigates anywhere else.
  await session.execute(`
    const link = document.createElement('a');
    link.href = 'quorvane://localhost/index.html';
    link.download = 'existing.txt';
    document.body.appendChild(link);
    link.click();
    link.remove();`);
  await waitFor(async () => (await refused()) === refusedBefore + 1);
  // A saved download would appear within moments of the transfer's end: watch for a while.
  for (let i = 0; i < 20; i++) {
    assert.deepEqual(listing(), before);
    for (const folder of folders) {
      assert.equal(readFileSync(join(folder, 'existing.txt'), 'utf8'), 'original\n');
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.ok(!existsSync(join(home, 'Downloads', 'existing-1.txt')));
  assert.match(await session.url(), /^quorvane:\/\/localhost\//);
});

test("the page's print request reaches the program", async () => {
  const count = () => inPage(`return await window.__QUORVANE__.invoke('automation|print_requests');`);
  const before = await count();
  await session.execute('window.print()');
  await waitFor(async () => (await count()) === before + 1);
});

test('a form on the app page cannot post anywhere', async () => {
  const violations = await inPage(`
    const seen = [];
    document.addEventListener('securitypolicyviolation', (e) => seen.push(e.effectiveDirective));
    const form = document.createElement('form');
    form.method = 'post';
    form.action = args[0];
    const field = document.createElement('input');
    field.name = 'secret';
    field.value = 'from-the-page';
    form.appendChild(field);
    document.body.appendChild(form);
    form.submit();
    for (let i = 0; i < 200 && !seen.includes('form-action'); i++) await new Promise((r) => setTimeout(r, 50));
    form.remove();
    return seen;
  `, `${loopbackBase}/form`);
  assert.ok(violations.includes('form-action'), JSON.stringify(violations));
  for (let i = 0; i < 10; i++) {
    assert.ok(!loopbackRequests.some((r) => r.endsWith(' /form')), JSON.stringify(loopbackRequests));
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.match(await session.url(), /^quorvane:\/\/localhost\//);
});

test('window.open and navigation to an outside address are refused', async () => {
  const opened = await inPage(`
    const handle = window.open('quorvane://localhost/other', '_blank');
    location.href = 'https://example.invalid/';
    await new Promise((r) => setTimeout(r, 500));
    return { opened: handle !== null, url: location.href };
  `);
  assert.equal(opened.opened, false);
  assert.match(opened.url, /^quorvane:\/\/localhost\//);
  assert.equal((await session.windowHandles()).length, 1);
  await session.navigate('https://example.invalid/').catch(() => {});
  assert.match(await session.url(), /^quorvane:\/\/localhost\//);
});

test('the window never shows a loopback page, whoever asks for it', async () => {
  const asked = () => loopbackRequests.filter((r) => r.endsWith(' /page')).length;
  // Every ".localhost" name is this machine too, the program's own scheme names among them.
  const localhostName = loopbackUrl.replace('127.0.0.1', 'quorvane.localhost');
  for (const address of [loopbackUrl, localhostName]) {
    await session.navigate(address).catch(() => {});
    await inPage(`
      location.href = args[0];
      await new Promise((r) => setTimeout(r, 500));
      const link = document.createElement('a');
      link.href = args[0];
      document.body.appendChild(link);
      link.click();
      link.remove();
      await new Promise((r) => setTimeout(r, 500));
    `, address).catch(() => {});
    for (let i = 0; i < 10; i++) {
      assert.match(await session.url(), /^quorvane:\/\/localhost\//, address);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.equal(asked(), 0, JSON.stringify(loopbackRequests));
  }
  // The page and its bridge are still the program's own.
  const back = await inPage(`return await window.__QUORVANE__.invoke('event|listen', { event: 'x', handler: 99 });`);
  assert.equal(back, 99);
});
