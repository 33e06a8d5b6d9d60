import { ownLabel } from '../format/own-label';
import type { Interpretation } from './change-records';

// How intelligence readings are labelled; unknown values show as the service sent them.

export const categoryLabels: Readonly<Record<string, string>> = {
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

const capitalized = (value: string) => value.charAt(0).toUpperCase() + value.slice(1);

export function categoryLabel(category: string): string {
  return ownLabel(categoryLabels, category) ?? category;
}

const importances = ['critical', 'important', 'interesting'];

export function importanceLabel(importance: string): string {
  return importances.includes(importance) ? capitalized(importance) : importance;
}

export function confidenceLabel(confidence: string): string {
  return ['low', 'medium', 'high'].includes(confidence) ? capitalized(confidence) : confidence;
}

export function importanceRank(importance: string): number {
  const rank = importances.indexOf(importance);
  return rank === -1 ? 3 : rank;
}

const interpretationTexts: Record<Interpretation, string> = {
  queued: 'Queued for analysis.',
  pending: 'Queued for analysis.',
  analyzing: 'Analyzing.',
  current: 'Analysis complete.',
  not_needed: 'Analysis not required.',
  allowance: 'Monthly allowance reached.',
  unavailable: 'Analysis unavailable.',
  none: 'Analysis unavailable.',
  provider_unavailable: 'Provider temporarily unavailable.',
  failed: 'Analysis could not be completed.',
};

export function interpretationText(interpretation: Interpretation): string {
  return interpretationTexts[interpretation];
}
