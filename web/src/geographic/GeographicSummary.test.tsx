import { cleanup, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { OrganizationKeyContext } from '../loading/organization-key';
import { deferredSender, reply } from '../test-support/fake-native';
import { installService } from '../test-support/fake-service';
import { GeographicSummary } from './GeographicSummary';
import type { ApiRequest, NativeApiResponse } from '../api/host';
import { changeHost } from '../test-support/test-host';

const status = (overrides: Record<string, unknown> = {}) => ({
  addonKey: 'geo_plus',
  status: 'active',
  allowance: 500,
  used: 120,
  remaining: 380,
  enabled: true,
  retentionDays: 90,
  ...overrides,
});

let answer: (request: ApiRequest) => NativeApiResponse;
beforeEach(() => {
  installService([(request) => answer(request)]);
  answer = () => reply(200, status());
});
afterEach(cleanup);

const summary = (key = 'org-a') => (
  <OrganizationKeyContext.Provider value={key}>
    <GeographicSummary />
  </OrganizationKeyContext.Provider>
);

describe('GeographicSummary', () => {
  test.each([
    [status(), 'Capture from a country on Monitored Pages', '/pages'],
    [status({ allowance: 0, used: 0, remaining: 0 }), 'Manage plan and add-on', '/settings?tab=billing'],
    [status({ addonKey: null, allowance: 0 }), 'View Geographic Capture add-ons', '/settings?tab=billing'],
  ])('a quota shows its line and one link %#', async (quota, text, href) => {
    answer = () => reply(200, quota);
    render(summary());
    expect(screen.getByText('Loading add-on usage…')).toBeInTheDocument();
    const link = await screen.findByRole('link', { name: text });
    expect(link).toHaveAttribute('href', href);
    expect(screen.getAllByRole('link')).toHaveLength(1);
    expect(
      screen.getByText('See a monitored page from another country through verified Kestrane captures.'),
    ).toBeInTheDocument();
  });

  test.each([
    ['a 500', () => reply(500, { error: 'x', message: 'Service said no.' })],
    ['an invalid reply', () => reply(200, status({ addonKey: 'geo_ultra' }))],
    ['a body that is not JSON', () => reply(200, 'not json')],
  ])('%s shows the unavailable line', async (_name, failing) => {
    answer = failing;
    render(summary());
    expect(await screen.findByText('Geographic Capture status is unavailable.')).toBeInTheDocument();
    expect(screen.queryByText('Service said no.')).toBeNull();
  });

  test('an organization switch shows loading, never the previous quota, until its own arrives', async () => {
    const view = render(summary('org-a'));
    await screen.findByText(/120 of 500 used/);
    const { sender, calls } = deferredSender();
    changeHost({ send: sender });
    view.rerender(summary('org-b'));
    expect(screen.getByText('Loading add-on usage…')).toBeInTheDocument();
    expect(screen.queryByText(/120 of 500 used/)).toBeNull();
    await expect.poll(() => calls.length).toBe(1);
    calls[0].resolve(reply(200, status({ addonKey: null, allowance: 0 })));
    expect(await screen.findByText('No Geographic Capture add-on')).toBeInTheDocument();
  });
});
