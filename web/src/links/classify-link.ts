export type LinkKind = { kind: 'ignore' } | { kind: 'app'; path: string } | { kind: 'external'; url: string };

const loopbackHosts = new Set(['127.0.0.1', 'localhost', '0.0.0.0', '[::1]']);
const ignore: LinkKind = { kind: 'ignore' };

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
  if ((link.protocol === 'http:' || link.protocol === 'https:') && link.hostname && !loopbackHosts.has(link.hostname)) {
    return { kind: 'external', url: link.href };
  }
  return ignore;
}
