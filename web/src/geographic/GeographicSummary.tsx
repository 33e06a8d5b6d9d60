import { useEffect, useState } from 'preact/hooks';
import { isAbortError } from '../api/errors';
import { sectionPath, settingsTabPath } from '../links/paths';
import { useOrganizationKey } from '../loading/organization-key';
import { loadGeographicStatus } from './geographic-client';
import type { GeographicQuota } from './geographic-records';
import { GeographicQuotaLine } from './GeographicQuotaLine';
import './geographic.css';

type Loaded = { key: string; quota: GeographicQuota } | { key: string; failed: true };

function summaryLink(quota: GeographicQuota): { href: string; text: string } {
  if (quota.allowance > 0) return { href: sectionPath('pages'), text: 'Capture from a country on Monitored Pages' };
  return {
    href: settingsTabPath('billing'),
    text: quota.addonKey ? 'Manage plan and add-on' : 'View Geographic Capture add-ons',
  };
}

// The add-on card of the dashboard and the usage tab.
export function GeographicSummary() {
  const organizationKey = useOrganizationKey();
  const [loaded, setLoaded] = useState<Loaded | null>(null);

  useEffect(() => {
    const controller = new AbortController();
    loadGeographicStatus(controller.signal).then(
      (quota) => {
        if (!controller.signal.aborted) setLoaded({ key: organizationKey, quota });
      },
      (failure) => {
        if (!controller.signal.aborted && !isAbortError(failure)) setLoaded({ key: organizationKey, failed: true });
      },
    );
    return () => controller.abort();
  }, [organizationKey]);

  const current = loaded?.key === organizationKey ? loaded : null;
  const link = current && 'quota' in current ? summaryLink(current.quota) : null;
  return (
    <section class="geo-summary panel" aria-labelledby="geo-summary-heading">
      <h2 id="geo-summary-heading">Geographic Capture</h2>
      <p class="geo-note">See a monitored page from another country through verified Kestrane captures.</p>
      {current === null && <p class="geo-note">Loading add-on usage…</p>}
      {current && 'failed' in current && <p class="geo-note">Geographic Capture status is unavailable.</p>}
      {current && 'quota' in current && link && (
        <>
          <GeographicQuotaLine quota={current.quota} />
          <a href={link.href}>{link.text}</a>
        </>
      )}
    </section>
  );
}
