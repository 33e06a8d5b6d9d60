import { bytesToBase64 } from './base64';
import { apiFetch } from './client';
import { currentHost } from './host';
import { refusalMessage } from './read-reply';

export interface DownloadOptions {
  // Runs once the file's bytes have arrived, before they are saved (evidence downloads report
  // their analytics event here, so a failed save still counts).
  beforeSave?: () => void;
}

// Fetches one service file and hands it to the native side to save. A refusal fails with the
// service's message or the fallback, as a plain error: a download has no status to show.
export async function downloadApiFile(address: string, filename: string, options: DownloadOptions = {}): Promise<void> {
  const response = await apiFetch(address);
  if (!response.ok) throw new Error(refusalMessage(response, 'error-record', 'The download could not be completed.'));
  const bytes = response.bytes();
  options.beforeSave?.();
  await currentHost().saveDownload(filename, bytesToBase64(bytes));
}
