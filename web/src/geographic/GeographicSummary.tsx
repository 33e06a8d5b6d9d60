import { sectionPath, settingsTabPath } from '../links/paths';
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

// The add-on card of the dashboard and the usage tab.
export function GeographicSummary() {
  const { state } = useLoad('geographic-status', loadGeographicStatus, 'Geographic Capture status is unavailable.');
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
