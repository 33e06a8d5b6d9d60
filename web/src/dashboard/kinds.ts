const kindLabels: Record<string, string> = {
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
  text: 'Text',
  http_status: 'HTTP status',
  final_url: 'Final URL',
};

export function kindLabel(kind: string): string {
  return Object.hasOwn(kindLabels, kind) ? kindLabels[kind] : 'Change';
}

// A palette name, or "content" for its own blend of stone into mist; the stylesheet maps each
// to a colour through the class "kind-<name>".
export type KindColor = 'clay' | 'sand' | 'mineral' | 'mist' | 'content';

const kindColors: Record<string, KindColor> = {
  pricing: 'clay',
  http_status: 'clay',
  promotion: 'clay',
  availability: 'clay',
  messaging: 'sand',
  final_url: 'sand',
  design: 'sand',
  navigation: 'sand',
  cta: 'mist',
  text: 'mist',
  customer_proof: 'mist',
  content: 'content',
};

export function kindColor(kind: string): KindColor {
  return Object.hasOwn(kindColors, kind) ? kindColors[kind] : 'mineral';
}

export const kindClass = (kind: string) => `kind-${kindColor(kind)}`;
