'use strict';
// The demo workspace every area seeds from (`--seed demo`), so that a company, its websites, the
// pages monitored on them, their changes and their captures refer to the same ids across areas.
// Only identities live here; each area builds its own records around them.
//
// Ids are stable UUIDs: uuid('company', 3) is the same text in every area and every run.

function uuid(kind, n) {
  let hash = 0x811c9dc5;
  for (const ch of kind) hash = Math.imul(hash ^ ch.charCodeAt(0), 0x01000193) >>> 0;
  const hex = (hash.toString(16).padStart(8, '0') + n.toString(16).padStart(12, '0')).slice(-20);
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-4${hex.slice(13, 16)}-8${hex.slice(17, 20)}-${n.toString(16).padStart(12, '0')}`;
}

// A time `minutes` before now, as the service writes times.
const minutesAgo = (minutes) => new Date(Date.now() - minutes * 60000).toISOString();

const companySeeds = [
  // organization, name, archived, websites: host -> page paths
  ['org-a', 'Northwind', false, { 'northwind.example': ['/', '/pricing', '/plans/team', '/security', '/blog'], 'shop.northwind.example': ['/', '/checkout'] }],
  ['org-a', 'Contoso', false, { 'contoso.example': ['/', '/plans', '/enterprise', '/careers', '/about'] }],
  ['org-a', 'Lumière & Fils', false, { 'lumiere-fils.example': ['/', '/pricing', '/product/analytics'], 'careers.lumiere-fils.example': ['/', '/openings'] }],
  ['org-a', 'Litware', false, { 'litware.example': ['/', '/pricing', '/changelog', '/terms'] }],
  ['org-a', '東京ロボティクス 🤖', false, { 'tokyo-robotics.example': ['/', '/solutions', '/partners'] }],
  ['org-a', 'Tailspin Toys', true, { 'tailspin.example': ['/'] }],
  ['org-b', 'Wingtip', false, { 'wingtip.example': ['/', '/pricing'] }],
  ['org-b', 'Proseware', false, { 'proseware.example': ['/', '/features'] }],
];

let pageNumber = 0;
const companies = companySeeds.map(([organization, name, archived, sites], index) => ({
  id: uuid('company', index + 1),
  organization,
  name,
  archived,
  createdAt: minutesAgo(60 * 24 * (90 - index * 7)),
  websites: Object.entries(sites).map(([host, paths]) => ({
    host,
    pages: paths.map((path) => {
      pageNumber += 1;
      return { monitorId: uuid('monitor', pageNumber), url: `https://${host}${path === '/' ? '/' : path}`, path };
    }),
  })),
}));

// Every monitored page with its company, in catalog order.
const pages = companies.flatMap((company) =>
  company.websites.flatMap((website) => website.pages.map((page) => ({ ...page, host: website.host, company }))),
);

// Seventy-six changes of organization org-a, newest first: forty-four in the last six days (a
// busy week, as a real workspace has) and the rest spread over the three months before. Each
// names the page it happened on and the observations before and after it.
const activePagesA = pages.filter((p) => p.company.organization === 'org-a' && !p.company.archived);
const changes = Array.from({ length: 76 }, (_, i) => {
  const page = activePagesA[(i * 7) % activePagesA.length];
  const minutes = i < 44 ? 37 + i * 185 + (i % 5) * 17 : 60 * 24 * (7.5 + (i - 44) * 2.5);
  return {
    id: uuid('change', i + 1),
    page,
    beforeObservationId: uuid('observation', 2 * i + 1),
    afterObservationId: uuid('observation', 2 * i + 2),
    createdAt: minutesAgo(minutes),
  };
});

module.exports = { uuid, minutesAgo, companies, pages, changes };
