// Texts of a change and its intelligence readings as the report shows them.
const categoryLabels: Record<string, string> = {
  pricing: 'Pricing',
  product: 'Product',
  positioning: 'Positioning',
  messaging: 'Messaging',
  cta: 'CTA',
  promotion: 'Promotion',
  design: 'Design',
  content: 'Content',
  seo: 'SEO',
  customer_proof: 'Customer proof',
  navigation: 'Navigation',
  availability: 'Availability',
  technical: 'Technical',
};
export const categoryLabel = (category: string) => categoryLabels[category] ?? category;

const capitalised = new Set(['critical', 'important', 'interesting', 'low', 'medium', 'high']);
export const levelLabel = (value: string) =>
  capitalised.has(value) ? value[0].toUpperCase() + value.slice(1) : value;

const ranks: Record<string, number> = { critical: 0, important: 1, interesting: 2 };
export const importanceRank = (importance: string) => ranks[importance] ?? 3;

export function facetTexts(facets: string[], beforeStatus: number, afterStatus: number): string[] {
  const texts: string[] = [];
  if (facets.includes('text')) texts.push('Text changed');
  if (facets.includes('http_status')) texts.push(`HTTP ${beforeStatus} → ${afterStatus}`);
  if (facets.includes('final_url')) texts.push('Final URL changed');
  return texts;
}
