// The real program (a test build) against the fake service: "Start free trial" on the billing tab
// hands the service's https checkout address to the desktop's default browser (a stand-in that
// records it); an http address from the service is not opened and the tab says so.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { startProgram } from './program_session.mjs';

const checkoutAddress = (plan) => `https://billing.quorvane.example/checkout/checkout/${plan}?organization=org-a`;
let run;

before(async () => {
  run = await startProgram();
});
after(async () => {
  await run?.stop();
});

test('"Start free trial" opens the https checkout in the default browser; an http address is refused', async () => {
  const { session, service, waitFor } = run;
  await run.signIn();
  const signInAddresses = run.openedAddresses().length;
  await run.navigate('/settings?tab=billing');
  await waitFor(() => run.buttonNamed('Start free trial'), 'the plan cards');

  const clickTrial = (plan) =>
    session.execute(
      `const card = [...document.querySelectorAll('.billing-card')].find((c) => c.querySelector('h3')?.textContent === arguments[0]);
       const button = card && [...card.querySelectorAll('button')].find((b) => b.textContent === 'Start free trial');
       if (!button) return false; button.click(); return true;`,
      plan,
    );
  assert.ok(await clickTrial('Professional'));
  const opened = await waitFor(async () => {
    const addresses = run.openedAddresses().slice(signInAddresses);
    return addresses.length > 0 && addresses;
  }, 'the checkout address in the browser');
  assert.deepEqual(opened, [checkoutAddress('professional')]);

  await service.control('billing/hosted', { kind: 'checkout', body: { url: 'http://billing.quorvane.example/plain' } });
  await waitFor(() => run.buttonNamed('Start free trial'), 'the buttons enabled again');
  assert.ok(await clickTrial('Starter'));
  await waitFor(
    () => session.execute(`return document.querySelector('.billing-message')?.textContent === 'Checkout could not be started.';`),
    'the failure sentence',
  );
  // The refusal is decided before anything is handed to the browser: the sentence is the end of it.
  assert.deepEqual(run.openedAddresses().slice(signInAddresses), [checkoutAddress('professional')]);
  const posts = (await service.log()).filter((entry) => entry.method === 'POST' && entry.path === '/v1/billing/checkout');
  assert.deepEqual(posts.map((entry) => JSON.parse(entry.body).planKey), ['professional', 'starter']);
});
