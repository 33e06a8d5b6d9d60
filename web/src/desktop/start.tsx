import { render } from 'preact';
import { track } from '../analytics/track';
import { connectHost } from '../api/host';
import { getAccessToken, getDesktopConfig, openExternalLink, saveDownloadFile, sendApiRequest } from '../api/commands';
import { faviconUrl } from '../app/assets';
import { markStartup } from '../bridge/startup-marks';
import { DesktopApp, StartFailureScreen } from './DesktopApp';
import { sanitizeNativeError } from './native-text';

export async function startDesktop(): Promise<void> {
  markStartup('page script started');
  const icon = document.createElement('link');
  icon.rel = 'icon';
  icon.type = 'image/png';
  icon.href = faviconUrl;
  document.head.appendChild(icon);

  const root = document.getElementById('root');
  if (!root) throw new Error('Missing #root');

  let config;
  try {
    markStartup('desktop_config sent');
    config = await getDesktopConfig();
    markStartup('desktop_config answered');
  } catch (failure) {
    render(<StartFailureScreen message={sanitizeNativeError(failure, 'Quorvane Desktop could not start.')} />, root);
    return;
  }

  // Every request, download and outside link goes through the native side from here on.
  connectHost({
    apiBase: config.apiBaseUrl,
    send: config.apiBaseUrl ? sendApiRequest : null,
    token: getAccessToken,
    openExternal: async (url) => {
      await openExternalLink(url);
    },
    saveDownload: async (filename, bodyBase64) => {
      await saveDownloadFile(filename, bodyBase64);
    },
  });
  track('desktop_session_started', {
    eventId: 'desktop_session_started',
    action: 'start_session',
    outcome: 'started',
    platform: 'desktop',
  });
  render(<DesktopApp config={config} />, root);
  markStartup('interface rendered');
}
