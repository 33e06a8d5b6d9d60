import { currentHost } from '../api/host';
import { currentWorkspaceId } from '../api/session';
import { isUuidText } from '../api/uuid';

export interface TrackDetails {
  workspaceId?: string | null;
  plan?: string | null;
  platform?: string;
  action?: string | null;
  outcome?: string | null;
  eventId: string;
}

export interface AnalyticsRecord {
  workspace_id: string | null;
  plan: string | null;
  platform: string;
  action: string | null;
  outcome: string | null;
  event_id: string;
}

interface Tracker {
  track?: (type: string, record: AnalyticsRecord) => void;
}

declare global {
  interface Window {
    tallykit?: Tracker;
  }
}

const sentKey = 'quorvane.tk.sent';
const sentLimit = 200;
const retryLimit = 100;
const retryDelayMs = 50;
const plans = ['starter', 'professional', 'business'];
const platforms = ['web', 'desktop', 'server'];
const wordPattern = /^[a-z0-9_]{1,40}$/;
const eventIdPattern = /^[a-z0-9_:-]{1,80}$/;

const queue: { type: string; record: AnalyticsRecord }[] = [];
let retries = 0;
let retryScheduled = false;

function word(value: string | null | undefined): string | null {
  return typeof value === 'string' && wordPattern.test(value) ? value : null;
}

function buildRecord(details: TrackDetails): AnalyticsRecord | null {
  const platform = details.platform ?? (currentHost().apiBase !== null ? 'desktop' : 'web');
  const eventId = typeof details.eventId === 'string' ? details.eventId.toLowerCase() : '';
  if (!platforms.includes(platform) || !eventIdPattern.test(eventId)) return null;
  const workspace = details.workspaceId === undefined ? currentWorkspaceId() : details.workspaceId;
  return {
    workspace_id: isUuidText(workspace) ? workspace.toLowerCase() : null,
    plan: typeof details.plan === 'string' && plans.includes(details.plan) ? details.plan : null,
    platform,
    action: word(details.action),
    outcome: word(details.outcome),
    event_id: eventId,
  };
}

function readSent(): string[] {
  try {
    const parsed: unknown = JSON.parse(window.sessionStorage.getItem(sentKey) ?? '[]');
    return Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === 'string') : [];
  } catch {
    return [];
  }
}

function writeSent(ids: string[]): void {
  try {
    window.sessionStorage.setItem(sentKey, JSON.stringify(ids));
  } catch {
    // Reporting goes on without the memory of what was sent.
  }
}

function flush(): void {
  const tracker = window.tallykit;
  if (!tracker || typeof tracker.track !== 'function') {
    if (!retryScheduled && queue.length > 0 && retries < retryLimit) {
      retries += 1;
      retryScheduled = true;
      setTimeout(() => {
        retryScheduled = false;
        flush();
      }, retryDelayMs);
    }
    return;
  }
  const ready = queue.splice(0, queue.length);
  for (const { type, record } of ready) tracker.track(type, record);
}

export function track(type: string, details: TrackDetails): void {
  if (type === 'pageview' || typeof window === 'undefined') return;
  const record = buildRecord(details);
  if (!record) return;
  const sent = readSent();
  if (sent.includes(record.event_id) || sent.length >= sentLimit) return;
  writeSent([...sent, record.event_id]);
  queue.push({ type, record });
  retries = 0;
  flush();
}

export function forgetSentEvent(eventId: string): void {
  const id = eventId.toLowerCase();
  const sent = readSent();
  if (sent.includes(id)) writeSent(sent.filter((entry) => entry !== id));
}

export function queuedEventCount(): number {
  return queue.length;
}
