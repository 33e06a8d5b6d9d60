import { sectionPath, settingsTabPath } from '../links/paths';
import type { LoadState } from '../loading/load-state';
import { useLoad } from '../loading/use-load';
import { loadGeographicStatus } from './geographic-client';
import type { GeographicQuota } from './geographic-records';
import { GeographicQuotaLine } from './GeographicQuotaLine';
import './geographic.css';

function summaryLink(quota: GeographicQuota): { href: string; text: string } {
  if (quota.allowance > 0) return { href: sectionPath('pages'), text: 'Capture from a country on Monitored Pages' };
  return {
    href: settingsTabPath('billing'),
    text: quota.addonKey ? 'Manage plan and add-on' : 'View Geographic Capture add-ons',
  };
}

// The add-on's status, loaded while its card is shown (again for another organization).
export function useGeographicStatus(): LoadState<GeographicQuota> {
  return useLoad('geographic-status', loadGeographicStatus, 'Geographic Capture status is unavailable.').state;
}

// The add-on card of the usage tab, with its own load.
export function GeographicSummary() {
  return <GeographicSummaryCard state={useGeographicStatus()} />;
}

// The add-on card, for a screen that started its load (the dashboard, beside its own).
export function GeographicSummaryCard({ state }: { state: LoadState<GeographicQuota> }) {
  const quota = state.status === 'ready' ? state.data : null;
  const link = quota ? summaryLink(quota) : null;
  return (
    <section class="geo-summary panel" aria-labelledby="geo-summary-heading">
      <h2 id="geo-summary-heading">Geographic Capture</h2>
      <p class="geo-note">See a monitored page from another country through verified Kestrane captures.</p>
      {state.status === 'loading' && <p class="geo-note">Loading add-on usage…</p>}
      {state.status === 'error' && <p class="geo-note">Geographic Capture status is unavailable.</p>}
      {quota && link && (
        <>
          <GeographicQuotaLine quota={quota} />
          <a href={link.href}>{link.text}</a>
        </>
      )}
    </section>
  );
}
