export type LinkKind = { kind: 'ignore' } | { kind: 'app'; path: string } | { kind: 'external'; url: string };

const ignore: LinkKind = { kind: 'ignore' };

// Host names as the URL parser writes them (lower case, IPv4 in dotted decimal, IPv6 in brackets
// and shortest form). A loopback address is never outside, whichever of its forms a link uses:
// 127.0.0.0/8, ::1, the IPv4-mapped ::ffff:127.0.0.0/104, localhost and every name under it.
function isLoopbackHost(hostname: string): boolean {
  const host = hostname.replace(/\.$/, '');
  if (host === 'localhost' || host.endsWith('.localhost') || host === '0.0.0.0' || host === '[::1]') return true;
  if (/^127\.\d+\.\d+\.\d+$/.test(host)) return true;
  const mapped = /^\[::ffff:([0-9a-f]{1,4}):[0-9a-f]{1,4}\]$/.exec(host);
  return mapped !== null && parseInt(mapped[1], 16) >> 8 === 0x7f;
}

// The program's own scheme is not a special scheme, so its pages have an opaque origin:
// compare scheme, host and port instead of `origin`.
function sameOrigin(a: URL, b: URL): boolean {
  return a.protocol === b.protocol && a.host === b.host && a.port === b.port;
}

export function classifyLink(linkAddress: string, pageAddress: string): LinkKind {
  let page: URL;
  let link: URL;
  try {
    page = new URL(pageAddress);
    link = new URL(linkAddress, page);
  } catch {
    return ignore;
  }
  if (link.username || link.password) return ignore;
  if (sameOrigin(link, page)) {
    const path = link.pathname + link.search;
    return path === page.pathname + page.search ? ignore : { kind: 'app', path };
  }
  if ((link.protocol === 'http:' || link.protocol === 'https:') && link.hostname && !isLoopbackHost(link.hostname)) {
    return { kind: 'external', url: link.href };
  }
  return ignore;
}

// Whether an address from the service may be shown as a link: only one the link rules open in
// the default browser. Anything else would navigate the window itself, or nowhere.
export function isOutsideAddress(address: string, pageAddress: string = window.location.href): boolean {
  return classifyLink(address, pageAddress).kind === 'external';
}
