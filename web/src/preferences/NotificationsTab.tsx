import './preferences.css';
import { EmailNotificationsCard } from './EmailNotificationsCard';
import { DesktopNotificationsCard } from './DesktopNotificationsCard';

// Push registration belongs to the website; the desktop build only says so.
export function BrowserNotificationsCard() {
  return (
    <section class="settings-panel panel notification-card">
      <h2>Browser notifications</h2>
      <p>Browser notifications stay on the Quorvane website. This desktop app does not register for Web Push.</p>
    </section>
  );
}

export function NotificationsTab() {
  return (
    <>
      <EmailNotificationsCard />
      <BrowserNotificationsCard />
      <DesktopNotificationsCard />
    </>
  );
}
