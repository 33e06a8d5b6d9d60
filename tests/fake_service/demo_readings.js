'use strict';
// The intelligence readings of the demo catalog's changes, shared by the areas that serve them
// (the change detail and the feed, the reports), so that the same reading reads the same
// everywhere. A real service writes these in the language of the page it read, so the texts mix
// languages and scripts: accents, CJK and emoji travel through every layer as they would.
//
// readingsOf(change, index) gives the readings of the catalog's change at `index` (none for a
// change whose analysis is not current); interpretationOf(change, index) gives that change's
// analysis state; readingOf(n, about) makes reading number n about any change.
const catalog = require('./demo_catalog');

// [category, importance, confidence, deterministic, title, summary, analysis]; "{company}" and
// "{page}" are filled in per change.
const templates = [
  ['pricing', 'critical', 'high', false,
    'Team plan raised to 34 € per seat',
    '{company} raised the Team plan on {page} from 29 € to 34 € per seat and month; the annual discount fell from 20 % to 15 %.',
    'A 17 % rise on the entry team tier suggests a move up-market. Renewals next quarter will test churn; lead with the lower yearly cost of our annual plan.'],
  ['product', 'important', 'medium', false,
    'Nouvelle offre « Entreprise » avec SSO et SCIM',
    'La page {page} de {company} présente désormais une offre Entreprise : authentification unique, provisionnement SCIM et journal d’audit exportable.',
    'Les acheteurs en libre-service voient maintenant les contrôles réservés aux grands comptes ; {company} cherche peut-être à raccourcir son cycle de vente.'],
  ['messaging', 'interesting', 'low', false,
    '見出しが「チームのためのAI分析」に変更',
    '{company} の {page} の見出しが「あらゆるチームのためのダッシュボード」から「チームのためのAI分析」に変わりました。',
    'AIを前面に出した表現への移行は、製品ロードマップの変化を示している可能性があります。競合比較資料の更新を検討してください。'],
  ['cta', 'important', 'high', true,
    'Primary action now reads “Talk to our team”',
    'The main button on {page} changed from “Contact sales” to “Talk to our team”.',
    'The structured comparison found a different label on the primary action; its destination /contact did not change.'],
  ['promotion', 'interesting', 'medium', false,
    '🎉 Spring offer: first three months at −50 %',
    'A banner on {page} offers new Team subscriptions half price for three months, until 31 May. {company} last ran such an offer a year ago.',
    'Deep, time-limited discounts often come before a quarter-end push. Expect more sign-ups on their side in the next weeks 📈; note when the banner comes down.'],
  ['customer_proof', 'interesting', 'medium', false,
    'Kundenstimme von Müller & Söhne GmbH ergänzt',
    'Auf {page} zitiert {company} jetzt Müller & Söhne: „Wir prüfen Preisänderungen unserer Wettbewerber in Minuten statt Tagen.“',
    'Ein bekannter Kunde aus dem Großhandel stärkt die Glaubwürdigkeit im DACH-Markt. Möglicherweise folgt eine Kampagne für mittelständische Händler.'],
  ['technical', 'critical', 'high', true,
    'Página de preços agora responde 404',
    'O endereço {page} de {company} passou a responder com o código 404 depois de anos com 200.',
    'A comparação registou a mudança de estado HTTP; a página pode ter sido movida ou retirada. Confirme o novo endereço antes de citar preços.'],
  ['positioning', 'important', 'medium', false,
    'Positioned as “the platform for RevOps teams” 🎯',
    '{company} rewrote the hero and the first section of {page} around revenue operations instead of marketing teams.',
    'A narrower audience usually means a new sales motion. Our RevOps case studies answer this directly; share them with the accounts that compare both.'],
  ['pricing', 'critical', 'high', false,
    '企业版价格首次公开：每月 ¥6,800 起',
    '{company} 在 {page} 上首次公布企业版价格，起价为每月 ¥6,800，并提供年付九折。',
    '公开企业版价格通常意味着希望缩短销售周期。我们的报价在中小企业段更有竞争力，可在下一轮谈判中强调。'],
  ['navigation', 'interesting', 'high', true,
    '“Customers” added to the main navigation 🧭',
    'The main navigation on {page} gained a “Customers” entry pointing to /customers.',
    'The structured comparison found a new navigation item; nothing else in the header changed.'],
  ['seo', 'interesting', 'low', false,
    'Title rewritten for “competitor monitoring”',
    'The title of {page} now reads “Competitor monitoring for product teams — {company}”; the description names three rivals.',
    'Targeting the generic search term puts {company} against us on paid search. Watch our cost per click on that term this month.'],
  ['availability', 'important', 'medium', false,
    'Región de Fráncfort con servicio degradado ⚠️',
    'La página {page} de {company} informa de tiempos de respuesta altos en la región de Fráncfort desde esta mañana.',
    'Un incidente prolongado puede llevar a clientes europeos a comparar alternativas; es buen momento para recordar nuestra disponibilidad del 99,95 %.'],
];

// Which analysis state each change is in. The workspace reached its monthly analysis allowance in
// its busy last week, so most changes of that week wait; older changes were analysed.
const weekMs = 7 * 86400000;
const recentStates = ['current', 'allowance', 'pending', 'not_needed', 'allowance', 'current', 'queued', 'allowance'];
const olderStates = ['current', 'current', 'current', 'failed', 'current'];
function interpretationOf(change, index) {
  const states = Date.now() - Date.parse(change.createdAt) < weekMs ? recentStates : olderStates;
  return states[index % states.length];
}

// Reading number `n` about a change of the company `name` on the page `url` retained at `createdAt`.
function readingOf(n, { name, url, createdAt }) {
  const page = url.replace(/^https?:\/\//, '');
  const fill = (text) => text.replaceAll('{company}', name).replaceAll('{page}', page);
  const [category, importance, confidence, deterministic, title, summary, analysis] = templates[n % templates.length];
  return {
    id: catalog.uuid('intelligence', n + 1),
    createdAt: new Date(Date.parse(createdAt) + (5 + (n % 3)) * 60000).toISOString(),
    category,
    importance,
    title: fill(title),
    summary: fill(summary),
    analysis: fill(analysis),
    confidence,
    deterministic,
  };
}

// The readings of one catalog change: none unless its analysis is current; then one, or two for
// every third change (and none for a few, which found nothing to interpret).
function readingsOf(change, index) {
  if (interpretationOf(change, index) !== 'current' || index % 9 === 5) return [];
  const about = { name: change.page.company.name, url: change.page.url, createdAt: change.createdAt };
  return Array.from({ length: index % 3 === 0 ? 1 : 2 }, (_, k) => readingOf(2 * index + k, about));
}

module.exports = { interpretationOf, readingOf, readingsOf };
