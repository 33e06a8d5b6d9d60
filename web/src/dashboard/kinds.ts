import { categoryLabels } from '../changes/intelligence-labels';
import { ownLabel } from '../format/own-label';

// The dashboard names a change by its intelligence category, or by the facet that changed.
const kindLabels: Record<string, string> = {
  ...categoryLabels,
  text: 'Text',
  http_status: 'HTTP status',
  final_url: 'Final URL',
};

export function kindLabel(kind: string): string {
  return ownLabel(kindLabels, kind) ?? 'Change';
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
  return ownLabel(kindColors, kind) ?? 'mineral';
}

export const kindClass = (kind: string) => `kind-${kindColor(kind)}`;
