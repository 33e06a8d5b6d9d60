import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import type { Section } from '../links/paths';
import { NotificationBell } from '../notifications/NotificationBell';
import { heroUrl, logoUrl } from './assets';
import { NavButton } from './NavButton';
import { useHeroImage } from './use-hero-image';

const primaryItems: [Section, string][] = [
  ['dashboard', 'Dashboard'],
  ['companies', 'Companies'],
  ['watchlists', 'Watchlists'],
  ['changes', 'Changes'],
  ['intelligence', 'Intelligence'],
  ['reports', 'Reports'],
];
const workspaceItems: [Section, string][] = [
  ['pages', 'Monitored Pages'],
  ['activity', 'Monitoring Activity'],
  ['settings', 'Settings'],
];
const supportItems: [Section, string][] = [['help', 'Help & Support']];

export interface AppFrameProps {
  section: Section;
  onSection: (section: Section) => void;
  accountSlot: ComponentChildren;
  onOpen: (path: string) => void;
  screen: ComponentChildren;
}

export function Tagline() {
  return (
    <p class="tagline">
      <span>The web changes.</span>
      <span>Quorvane remembers.</span>
    </p>
  );
}

export function AppFrame({ section, onSection, accountSlot, onOpen, screen }: AppFrameProps) {
  const hero = useHeroImage(heroUrl);
  const frameRef = useRef<HTMLDivElement>(null);

  // Through the style API: the page's policy refuses inline style attributes.
  useEffect(() => {
    const element = frameRef.current;
    if (!element) return;
    element.style.backgroundImage = hero ? `url("${hero}")` : '';
    element.classList.toggle('with-hero', hero !== null);
  }, [hero]);

  const group = (items: [Section, string][]) =>
    items.map(([id, label]) => (
      <NavButton key={id} id={id} label={label} current={section === id} onSection={onSection} />
    ));

  return (
    <div class="app-frame" ref={frameRef}>
      <header class="app-header">
        <div class="brand">
          <span class="logo-crop">
            <img class="logo" src={logoUrl} alt="Quorvane" />
          </span>
          <Tagline />
        </div>
        <div class="header-actions">
          <NotificationBell onOpen={onOpen} />
          {accountSlot}
        </div>
      </header>
      <div class="app-window">
        <aside class="sidebar">
          <nav class="nav-group" aria-label="Primary">
            {group(primaryItems)}
          </nav>
          <nav class="nav-group" aria-label="Workspace">
            <h2 class="nav-heading">Workspace</h2>
            {group(workspaceItems)}
          </nav>
          <nav class="nav-group nav-support" aria-label="Support">
            {group(supportItems)}
          </nav>
        </aside>
        <main class="workspace">{screen}</main>
      </div>
    </div>
  );
}
