import { quotaLineText } from './geographic-labels';
import type { GeographicQuota } from './geographic-records';

export function GeographicQuotaLine({ quota }: { quota: GeographicQuota }) {
  return <p class="geo-quota-line">{quotaLineText(quota)}</p>;
}
