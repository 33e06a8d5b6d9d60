#!/usr/bin/env node
'use strict';
// A stand-in for the user's browser in sign-in tests. Registered as the desktop's default
// handler of http and https addresses (see install.sh), it is started with one address, follows
// redirects as a browser would (the issuer's authorization page sends it on to the loopback
// callback), and appends one line per page it reached to $QUORVANE_FAKE_BROWSER_LOG: the status,
// the host and the path. Query strings carry codes and states, so they are never written down.
// With $QUORVANE_FAKE_BROWSER_RECEIVED set it only writes the exact address it was given to that
// file (and its environment, as JSON, to that name plus ".environment") and visits nothing (for
// tests of the opener itself, whose addresses lead nowhere).
const http = require('node:http');
const fs = require('node:fs');

function note(line) {
  const log = process.env.QUORVANE_FAKE_BROWSER_LOG;
  if (log) fs.appendFileSync(log, line + '\n');
}

function get(address) {
  return new Promise((resolve, reject) => {
    const req = http.get(address, { headers: { 'user-agent': 'QuorvaneFakeBrowser/1' } }, (res) => {
      res.resume();
      res.on('end', () => resolve(res));
    });
    req.on('error', reject);
    req.setTimeout(30000, () => req.destroy(new Error('time-out')));  // room for a busy machine
  });
}

async function main() {
  let address = process.argv[2];
  if (!address) {
    note('no address');
    process.exit(2);
  }
  const received = process.env.QUORVANE_FAKE_BROWSER_RECEIVED;
  if (received) {
    // The environment it was started with, for tests of what the opener hands on; written
    // before the address, whose file the test waits for.
    fs.writeFileSync(received + '.environment', JSON.stringify(process.env));
    // Written whole or not at all: the test reads it as soon as it exists.
    fs.writeFileSync(received + '.partial', address);
    fs.renameSync(received + '.partial', received);
    return;
  }
  for (let hop = 0; hop < 5; hop += 1) {
    const url = new URL(address);
    const res = await get(url);
    note(`${res.statusCode} ${url.host} ${url.pathname}`);
    const location = res.headers.location;
    if (res.statusCode < 300 || res.statusCode > 399 || !location) return;
    address = new URL(location, url).toString();
  }
}

main().catch((e) => {
  note('failed ' + e.code);
  process.exit(1);
});
