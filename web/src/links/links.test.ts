import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { classifyLink, isOutsideAddress } from './classify-link';
import { interceptLinkClick } from './intercept-link-click';
import { noHost } from '../api/host';
import { changeHost } from '../test-support/test-host';

const ownPage = 'quorvane://localhost/companies?archived=false';

describe('classifyLink', () => {
  test.each([
    [
      'an own-scheme link to another path',
      '/companies?archived=true',
      ownPage,
      { kind: 'app', path: '/companies?archived=true' },
    ],
    [
      'an absolute own-scheme link',
      'quorvane://localhost/changes/c1#top',
      ownPage,
      { kind: 'app', path: '/changes/c1' },
    ],
    ['a fragment of the page itself', '#section', ownPage, { kind: 'ignore' }],
    ['the same path and query with a fragment', '/companies?archived=false#x', ownPage, { kind: 'ignore' }],
    ['another host on the own scheme', 'quorvane://other/companies', ownPage, { kind: 'ignore' }],
    [
      'a public https page',
      'https://example.com/pricing?a=1',
      ownPage,
      { kind: 'external', url: 'https://example.com/pricing?a=1' },
    ],
    [
      'a public http page, host upper case',
      'http://EXAMPLE.com',
      ownPage,
      { kind: 'external', url: 'http://example.com/' },
    ],
    ['mailto', 'mailto:team@example.com', ownPage, { kind: 'ignore' }],
    ['a user name', 'https://user@example.com/', ownPage, { kind: 'ignore' }],
    ['a password', 'https://:secret@example.com/', ownPage, { kind: 'ignore' }],
    ['localhost with a port', 'http://localhost:8080/x', ownPage, { kind: 'ignore' }],
    ['127.0.0.1', 'http://127.0.0.1/x', ownPage, { kind: 'ignore' }],
    ['127.1, which is 127.0.0.1', 'http://127.1/x', ownPage, { kind: 'ignore' }],
    ['0.0.0.0', 'https://0.0.0.0/', ownPage, { kind: 'ignore' }],
    ['the IPv6 loopback', 'http://[::1]:3000/', ownPage, { kind: 'ignore' }],
    ['the IPv6 loopback written out', 'http://[0:0:0:0:0:0:0:1]/', ownPage, { kind: 'ignore' }],
    ['another address of 127.0.0.0/8', 'http://127.45.6.7:8080/x', ownPage, { kind: 'ignore' }],
    ['127.255.255.255', 'https://127.255.255.255/', ownPage, { kind: 'ignore' }],
    ['a loopback written in hexadecimal', 'http://0x7f.1/', ownPage, { kind: 'ignore' }],
    ['the IPv4-mapped loopback', 'http://[::ffff:127.0.0.1]/', ownPage, { kind: 'ignore' }],
    ['another IPv4-mapped loopback', 'http://[::ffff:7f12:3456]/', ownPage, { kind: 'ignore' }],
    ['a name under localhost', 'http://app.localhost:3000/', ownPage, { kind: 'ignore' }],
    ['localhost with a final dot', 'http://LOCALHOST./', ownPage, { kind: 'ignore' }],
    [
      '128.0.0.1, outside the loopback range',
      'http://128.0.0.1/',
      ownPage,
      { kind: 'external', url: 'http://128.0.0.1/' },
    ],
    [
      'an IPv4-mapped public address',
      'http://[::ffff:8.8.8.8]/',
      ownPage,
      { kind: 'external', url: 'http://[::ffff:808:808]/' },
    ],
    [
      'a name that only ends in localhost',
      'https://notlocalhost/',
      ownPage,
      { kind: 'external', url: 'https://notlocalhost/' },
    ],
    ['an unparsable link', 'https://exa mple.com:99999/', ownPage, { kind: 'ignore' }],
    ['an unparsable page', '/x', 'not a url', { kind: 'ignore' }],
    [
      'a link on an http page of the same origin',
      'http://127.0.0.1:1420/reports',
      'http://127.0.0.1:1420/app',
      { kind: 'app', path: '/reports' },
    ],
  ])('%s', (_name, link, page, expected) => {
    expect(classifyLink(link, page)).toEqual(expected);
  });
});

describe('isOutsideAddress: only what opens in the default browser becomes a link', () => {
  test.each([
    ['https://northwind.example/pricing', true],
    ['http://northwind.example/', true],
    ['HTTPS://NORTHWIND.EXAMPLE/', true],
    ['javascript:alert(1)', false],
    [' javascript:alert(1)', false],
    ['JaVaScRiPt:alert(1)', false],
    ['file:///etc/passwd', false],
    ['data:text/html,<b>x</b>', false],
    ['northwind.example/pricing', false],
    ['', false],
    ['http://127.0.0.1:9/pricing', false],
    ['http://localhost/', false],
    ['http://[::1]/', false],
  ])('%j: %s', (address, link) => {
    expect(isOutsideAddress(address, ownPage)).toBe(link);
  });
});

describe('interceptLinkClick', () => {
  const navigate = vi.fn();
  const openExternal = vi.fn(async () => undefined);
  const onClick = (event: MouseEvent) => interceptLinkClick(event, navigate);

  beforeEach(() => {
    navigate.mockClear();
    openExternal.mockClear();
    changeHost({ openExternal, saveDownload: async () => undefined });
    document.addEventListener('click', onClick);
  });
  afterEach(() => {
    document.removeEventListener('click', onClick);
    changeHost({ openExternal: noHost.openExternal, saveDownload: noHost.saveDownload });
    document.body.innerHTML = '';
  });

  function click(html: string, init: MouseEventInit = {}, prevent = false) {
    document.body.innerHTML = html;
    const target = document.querySelector('[data-target]') ?? document.body.firstElementChild!;
    if (prevent) target.addEventListener('click', (event) => event.preventDefault());
    const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...init });
    target.dispatchEvent(event);
    return event;
  }

  test('an in-app link navigates inside the interface, from a nested element too', () => {
    const event = click('<a href="/help/what-watchlists-are"><span data-target>About</span></a>');
    expect(event.defaultPrevented).toBe(true);
    expect(navigate).toHaveBeenCalledWith('/help/what-watchlists-are');
  });

  test('an outside link goes to the default browser and the page stays', () => {
    const event = click('<a href="https://example.com/a" target="_blank">x</a>', { ctrlKey: true });
    expect(event.defaultPrevented).toBe(true);
    expect(openExternal).toHaveBeenCalledWith('https://example.com/a');
    expect(navigate).not.toHaveBeenCalled();
  });

  test.each([
    ['a middle click', '<a href="https://example.com/">x</a>', { button: 1 }, false],
    ['a click already prevented by the screen', '<a href="https://example.com/">x</a>', {}, true],
    ['a link without an address', '<a>x</a>', {}, false],
    ['a loopback link', '<a href="http://localhost:9/">x</a>', {}, false],
  ])('leaves alone %s', (_name, html, init, prevent) => {
    const event = click(html, init, prevent);
    expect(openExternal).not.toHaveBeenCalled();
    expect(navigate).not.toHaveBeenCalled();
    if (!prevent) expect(event.defaultPrevented).toBe(false);
  });
});
