import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { companyCache, websitesCache } from '../api/caches';
import { afterReplies } from '../test-support/after-replies';
import { reply } from '../test-support/fake-native';
import { installService } from '../test-support/fake-service';
import { uuid } from '../test-support/uuid';
import { CompaniesScreen } from './CompaniesScreen';
import { CompanyScreen } from './CompanyScreen';
import type { ApiRequest, NativeApiResponse } from '../api/host';

const company = (n: number, overrides: Record<string, unknown> = {}) => ({
  id: uuid(n),
  name: `Company ${n}`,
  createdAt: '2026-01-02T10:00:00Z',
  updatedAt: '2026-01-05T10:00:00Z',
  ...overrides,
});

const domains = [{ host: 'one.example', associatedAt: '2026-01-02T10:00:00Z' }];

type Answer = NativeApiResponse | Promise<NativeApiResponse>;
let answers: Record<string, (request: ApiRequest) => Answer>;
let service: ReturnType<typeof installService>;
const sent = (method: string) =>
  service.requests.filter((r) => r.method === method).map((r) => new URL(r.url).pathname + new URL(r.url).search);

beforeEach(() => {
  answers = {};
  service = installService([(request, url) => answers[`${request.method} ${url.pathname}${url.search}`]?.(request)]);
});
afterEach(async () => {
  cleanup();
  await new Promise((resolve) => setTimeout(resolve, 60));
});

describe('CompaniesScreen', () => {
  test('adding a company: blank names send nothing, the name is trimmed, and the new one heads the list', async () => {
    answers['GET /v1/companies'] = () => reply(200, { companies: [company(1), company(2)] });
    answers['POST /v1/companies'] = (request) =>
      reply(201, { company: company(3, { name: JSON.parse(request.body!).name }) });
    render(<CompaniesScreen onOpenCompany={() => undefined} />);
    await screen.findByText('Company 1');

    fireEvent.click(screen.getByRole('button', { name: 'Add Company' }));
    const field = screen.getByRole('textbox', { name: 'Name' });
    expect(field).toHaveAttribute('maxLength', '200');
    fireEvent.input(field, { target: { value: '   ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add Company' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Enter a company name.');
    expect(sent('POST')).toEqual([]);

    fireEvent.input(field, { target: { value: '  Globex  ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add Company' }));
    await waitFor(() =>
      expect(screen.getAllByRole('link').map((link) => link.querySelector('strong')?.textContent)).toEqual([
        'Globex',
        'Company 1',
        'Company 2',
      ]),
    );
    expect(JSON.parse(service.requests.find((r) => r.method === 'POST')!.body!)).toEqual({ name: 'Globex' });
    expect(screen.queryByRole('textbox', { name: 'Name' })).toBeNull();
  });

  test('a failed add keeps the form with the message; a company added under "Archived" heads that list', async () => {
    answers['GET /v1/companies'] = () => reply(200, { companies: [company(1)] });
    answers['GET /v1/companies?archived=true'] = () =>
      reply(200, { companies: [company(2, { archivedAt: '2026-01-03T00:00:00Z' })] });
    let failOnce = true;
    answers['POST /v1/companies'] = () =>
      failOnce ? ((failOnce = false), reply(500, 'down')) : reply(201, { company: company(3) });
    render(<CompaniesScreen onOpenCompany={() => undefined} />);
    await screen.findByText('Company 1');
    fireEvent.click(screen.getByRole('button', { name: 'Archived' }));
    await screen.findByText('Company 2');
    fireEvent.click(screen.getByRole('button', { name: 'Add Company' }));
    fireEvent.input(screen.getByRole('textbox', { name: 'Name' }), { target: { value: 'New' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add Company' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('The company could not be added.');
    fireEvent.click(screen.getByRole('button', { name: 'Add Company' }));
    await screen.findByText('Company 3');
    expect(screen.getAllByRole('listitem').map((item) => item.querySelector('strong')?.textContent)).toEqual([
      'Company 3',
      'Company 2',
    ]);
  });

  test('a later load (another filter, "Try again") leaves the list or the error on screen until its reply', async () => {
    let release: () => void = () => undefined;
    const held = (answer: NativeApiResponse) => () =>
      new Promise<NativeApiResponse>((resolve) => (release = () => resolve(answer)));
    answers['GET /v1/companies'] = () => reply(200, { companies: [company(1)] });
    answers['GET /v1/companies?archived=true'] = held(reply(503, { error: 'busy', message: 'Archive is busy.' }));
    render(<CompaniesScreen onOpenCompany={() => undefined} />);
    await screen.findByText('Company 1');

    fireEvent.click(screen.getByRole('button', { name: 'Archived' }));
    await waitFor(() => expect(sent('GET')).toContain('/v1/companies?archived=true'));
    expect(screen.getByText('Company 1')).toBeInTheDocument();
    expect(screen.queryByText('Loading companies…')).toBeNull();
    release();
    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent('Archive is busy.');

    answers['GET /v1/companies?archived=true'] = held(reply(200, { companies: [] }));
    fireEvent.click(within(alert).getByRole('button', { name: 'Try again' }));
    await waitFor(() => expect(sent('GET').filter((path) => path.endsWith('archived=true'))).toHaveLength(2));
    expect(screen.getByRole('alert')).toHaveTextContent('Archive is busy.');
    expect(screen.queryByText('Loading companies…')).toBeNull();
    release();
    await screen.findByText('No archived companies.');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  test('a plain click opens the company in the app; a click with a modifier is left to the document', async () => {
    answers['GET /v1/companies'] = () => reply(200, { companies: [company(1)] });
    const onOpenCompany = vi.fn();
    render(<CompaniesScreen onOpenCompany={onOpenCompany} />);
    const link = await screen.findByRole('link', { name: /Company 1/ });
    expect(link).toHaveAttribute('href', `/companies/${uuid(1)}`);
    expect(fireEvent.click(link, { metaKey: true })).toBe(true);
    expect(onOpenCompany).not.toHaveBeenCalled();
    expect(fireEvent.click(link)).toBe(false);
    expect(onOpenCompany).toHaveBeenCalledWith(uuid(1));
  });

  test.each([
    [
      'with a service message',
      reply(403, { error: 'forbidden', message: 'Not in this workspace.' }),
      'Not in this workspace.',
    ],
    ['without one', reply(502, '<html>'), 'Companies could not be loaded.'],
    ['a reply of the wrong shape', reply(200, { companies: [{ id: 'x' }] }), /.+/],
  ])('a failed load %s shows its message and "Try again" loads again', async (_label, failure, text) => {
    let first = true;
    answers['GET /v1/companies'] = () => (first ? ((first = false), failure) : reply(200, { companies: [] }));
    render(<CompaniesScreen onOpenCompany={() => undefined} />);
    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent(text);
    fireEvent.click(within(alert).getByRole('button', { name: 'Try again' }));
    await screen.findByText('No companies yet.');
  });
});

describe('CompanyScreen', () => {
  const props = { onCompanies: () => undefined, onOpenChange: () => undefined, onCompanyChanges: () => undefined };

  test('a cached company shows at once; a failed refresh leaves it without a message, and canManage waits for a reply', async () => {
    companyCache.set(uuid(1), { ...company(1), archivedAt: null });
    websitesCache.set(uuid(1), domains);
    answers[`GET /v1/companies/${uuid(1)}`] = () => reply(500, { error: 'x', message: 'Broken.' });
    answers[`GET /v1/companies/${uuid(1)}/domains`] = () => reply(500, {});
    render(<CompanyScreen companyId={uuid(1)} {...props} />);
    expect(screen.getByRole('heading', { name: 'Company 1', level: 1 })).toBeInTheDocument();
    expect(screen.getByText('one.example')).toBeInTheDocument();
    await waitFor(() =>
      expect(sent('GET')).toEqual(
        expect.arrayContaining([`/v1/companies/${uuid(1)}`, `/v1/companies/${uuid(1)}/domains`]),
      ),
    );
    await afterReplies();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByText('Broken.')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Archive Company' })).toBeNull();
  });

  test('archive: a failure keeps the dialog open with its message; success shows the archived company', async () => {
    answers[`GET /v1/companies/${uuid(1)}`] = () => reply(200, { company: company(1), canManage: true });
    answers[`GET /v1/companies/${uuid(1)}/domains`] = () => reply(200, { domains });
    let fail = true;
    answers[`POST /v1/companies/${uuid(1)}/archive`] = () =>
      fail
        ? reply(409, { error: 'busy', message: 'Try later.' })
        : reply(200, { company: company(1, { archivedAt: '2026-02-01T00:00:00Z' }) });
    render(<CompanyScreen companyId={uuid(1)} {...props} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Archive Company' }));
    const dialog = screen.getByRole('dialog', { name: 'Archive company' });
    expect(dialog).toHaveTextContent('Archiving stops monitoring this company’s active pages.');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Archive Company' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Try later.');
    expect(screen.getByRole('dialog', { name: 'Archive company' })).toBeInTheDocument();

    fail = false;
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Archive Company' }));
    await screen.findByText('This company is archived. Its pages stay paused until you resume them.');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByRole('button', { name: 'Restore Company' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Add Website' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Changes' })).toBeNull();
    expect((companyCache.get(uuid(1)) as { archivedAt: string }).archivedAt).toBe('2026-02-01T00:00:00Z');
  });

  test('an archived company without canManage offers no restore', async () => {
    answers[`GET /v1/companies/${uuid(1)}`] = () =>
      reply(200, { company: company(1, { archivedAt: '2026-02-01T00:00:00Z' }) });
    answers[`GET /v1/companies/${uuid(1)}/domains`] = () => reply(200, { domains: [] });
    render(<CompanyScreen companyId={uuid(1)} {...props} />);
    await screen.findByText('This company is archived. Its pages stay paused until you resume them.');
    expect(screen.queryByRole('button', { name: 'Restore Company' })).toBeNull();
  });

  test('websites: blank sends nothing, a known host leaves the list as it was, a new one heads it; rename trims', async () => {
    answers[`GET /v1/companies/${uuid(1)}`] = () => reply(200, { company: company(1) });
    answers[`GET /v1/companies/${uuid(1)}/domains`] = () => reply(200, { domains });
    answers[`POST /v1/companies/${uuid(1)}/domains`] = (request) => {
      const typed = JSON.parse(request.body!).website as string;
      return reply(201, { domain: { host: typed.replace(/^https?:\/\//, ''), associatedAt: '2026-03-01T00:00:00Z' } });
    };
    answers[`PATCH /v1/companies/${uuid(1)}`] = (request) =>
      reply(200, { company: company(1, { name: JSON.parse(request.body!).name }) });
    render(<CompanyScreen companyId={uuid(1)} {...props} />);
    const addWebsite = async (text: string) => {
      fireEvent.click(await screen.findByRole('button', { name: 'Add Website' }));
      fireEvent.input(screen.getByRole('textbox', { name: 'Website' }), { target: { value: text } });
      fireEvent.click(screen.getByRole('button', { name: 'Add Website' }));
    };
    await addWebsite('  ');
    expect(await screen.findByRole('alert')).toHaveTextContent('Enter a website.');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await addWebsite(' https://one.example ');
    await waitFor(() => expect(screen.queryByRole('textbox', { name: 'Website' })).toBeNull());
    expect(websitesCache.get(uuid(1))).toEqual(domains);
    await addWebsite('two.example');
    await waitFor(() => expect(hosts()).toEqual(['two.example', 'one.example']));
    expect(sent('POST').filter((path) => path.endsWith('/domains'))).toHaveLength(2);

    fireEvent.click(screen.getByRole('button', { name: 'Edit Company' }));
    fireEvent.input(screen.getByRole('textbox', { name: 'Name' }), { target: { value: '  Renamed ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByRole('heading', { name: 'Renamed', level: 1 });
    expect(JSON.parse(service.requests.find((r) => r.method === 'PATCH')!.body!)).toEqual({ name: 'Renamed' });
  });

  test('a website added while the list refreshes keeps the websites the refresh brought', async () => {
    websitesCache.set(uuid(1), domains);
    answers[`GET /v1/companies/${uuid(1)}`] = () => reply(200, { company: company(1) });
    let refresh: (answer: NativeApiResponse) => void = () => undefined;
    answers[`GET /v1/companies/${uuid(1)}/domains`] = () => new Promise((resolve) => (refresh = resolve));
    let added: (answer: NativeApiResponse) => void = () => undefined;
    answers[`POST /v1/companies/${uuid(1)}/domains`] = () => new Promise((resolve) => (added = resolve));
    render(<CompanyScreen companyId={uuid(1)} {...props} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Add Website' }));
    fireEvent.input(screen.getByRole('textbox', { name: 'Website' }), { target: { value: 'two.example' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add Website' }));
    await waitFor(() => expect(sent('POST')).toHaveLength(1));
    const three = { host: 'three.example', associatedAt: '2026-02-02T10:00:00Z' };
    refresh(reply(200, { domains: [...domains, three] }));
    await screen.findByText('three.example');
    added(reply(201, { domain: { host: 'two.example', associatedAt: '2026-03-01T00:00:00Z' } }));
    await waitFor(() => expect(hosts()).toEqual(['two.example', 'one.example', 'three.example']));
    expect((websitesCache.get(uuid(1)) as { host: string }[]).map((d) => d.host)).toEqual([
      'two.example',
      'one.example',
      'three.example',
    ]);
  });
});

// A local change made while a load is out shows at once, and the load still lands under it.
describe('a change made while a load is out', () => {
  const props = { onCompanies: () => undefined, onOpenChange: () => undefined, onCompanyChanges: () => undefined };
  const held = () => {
    let release: (answer: NativeApiResponse) => void = () => undefined;
    const answer = () => new Promise<NativeApiResponse>((resolve) => (release = resolve));
    return { answer, release: (answer: NativeApiResponse) => release(answer) };
  };
  const names = () => screen.getAllByRole('listitem').map((item) => item.querySelector('strong')?.textContent);

  test('a company added before the first list arrives heads the list that arrives', async () => {
    const list = held();
    answers['GET /v1/companies'] = list.answer;
    answers['POST /v1/companies'] = () => reply(201, { company: company(3) });
    render(<CompaniesScreen onOpenCompany={() => undefined} />);
    fireEvent.click(screen.getByRole('button', { name: 'Add Company' }));
    fireEvent.input(screen.getByRole('textbox', { name: 'Name' }), { target: { value: 'Company 3' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add Company' }));
    await waitFor(() => expect(names()).toEqual(['Company 3']));
    list.release(reply(200, { companies: [company(1), company(2)] }));
    await waitFor(() => expect(names()).toEqual(['Company 3', 'Company 1', 'Company 2']));
  });

  test("a rename before the company's first reply keeps the name, and the reply's canManage arrives", async () => {
    companyCache.set(uuid(1), { ...company(1), archivedAt: null });
    const first = held();
    answers[`GET /v1/companies/${uuid(1)}`] = first.answer;
    answers[`GET /v1/companies/${uuid(1)}/domains`] = () => reply(200, { domains });
    answers[`PATCH /v1/companies/${uuid(1)}`] = () => reply(200, { company: company(1, { name: 'Renamed' }) });
    render(<CompanyScreen companyId={uuid(1)} {...props} />);
    fireEvent.click(screen.getByRole('button', { name: 'Edit Company' }));
    fireEvent.input(screen.getByRole('textbox', { name: 'Name' }), { target: { value: 'Renamed' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByRole('heading', { name: 'Renamed', level: 1 });
    first.release(reply(200, { company: company(1), canManage: true }));
    await screen.findByRole('button', { name: 'Archive Company' });
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Renamed');
    expect((companyCache.get(uuid(1)) as { name: string }).name).toBe('Renamed');
  });

  test('a rename between two "Try again"s keeps the name on the company reply they share', async () => {
    const companyReplies: ReturnType<typeof held>[] = [];
    answers[`GET /v1/companies/${uuid(1)}`] = () => {
      companyReplies.push(held());
      return companyReplies.at(-1)!.answer();
    };
    const websiteReplies: ReturnType<typeof held>[] = [];
    answers[`GET /v1/companies/${uuid(1)}/domains`] = () => {
      websiteReplies.push(held());
      return websiteReplies.at(-1)!.answer();
    };
    answers[`PATCH /v1/companies/${uuid(1)}`] = () => reply(200, { company: company(1, { name: 'Renamed' }) });
    const down = () => reply(500, { error: 'down', message: 'Websites are down.' });
    render(<CompanyScreen companyId={uuid(1)} {...props} />);
    await waitFor(() => expect(companyReplies).toHaveLength(1));
    companyReplies[0].release(reply(200, { company: company(1), canManage: true }));
    await waitFor(() => expect(websiteReplies).toHaveLength(1));
    websiteReplies[0].release(down());
    fireEvent.click(await screen.findByRole('button', { name: 'Try again' }));
    await waitFor(() => expect(websiteReplies).toHaveLength(2));

    fireEvent.click(screen.getByRole('button', { name: 'Edit Company' }));
    fireEvent.input(screen.getByRole('textbox', { name: 'Name' }), { target: { value: 'Renamed' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByRole('heading', { name: 'Renamed', level: 1 });
    websiteReplies[1].release(down());
    fireEvent.click(await screen.findByRole('button', { name: 'Try again' }));
    await waitFor(() => expect(websiteReplies).toHaveLength(3));
    // The second "Try again" joined the company request the first one sent, before the rename.
    expect(companyReplies).toHaveLength(2);
    companyReplies[1].release(reply(200, { company: company(1), canManage: true }));
    await afterReplies();
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Renamed');
    expect((companyCache.get(uuid(1)) as { name: string }).name).toBe('Renamed');
  });

  test('a website added while the list refreshes heads the list the refresh brings', async () => {
    websitesCache.set(uuid(1), domains);
    answers[`GET /v1/companies/${uuid(1)}`] = () => reply(200, { company: company(1) });
    const refresh = held();
    answers[`GET /v1/companies/${uuid(1)}/domains`] = refresh.answer;
    answers[`POST /v1/companies/${uuid(1)}/domains`] = () =>
      reply(201, { domain: { host: 'two.example', associatedAt: '2026-03-01T00:00:00Z' } });
    render(<CompanyScreen companyId={uuid(1)} {...props} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Add Website' }));
    fireEvent.input(screen.getByRole('textbox', { name: 'Website' }), { target: { value: 'two.example' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add Website' }));
    await screen.findByText('two.example');
    refresh.release(
      reply(200, { domains: [...domains, { host: 'three.example', associatedAt: '2026-02-02T10:00:00Z' }] }),
    );
    await waitFor(() => expect(hosts()).toEqual(['two.example', 'one.example', 'three.example']));
    expect((websitesCache.get(uuid(1)) as { host: string }[]).map((d) => d.host)).toEqual(hosts());
  });
});

// Each website's slot shows its host among what else it holds.
const hosts = () =>
  [...document.querySelectorAll('.website-list > li')].map(
    (item) => /(one|two|three)\.example/.exec(item.textContent ?? '')?.[0],
  );
