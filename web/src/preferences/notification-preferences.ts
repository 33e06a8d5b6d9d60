import * as v from 'valibot';
import { jsonRequest } from '../api/client';
import type { NotificationPermission } from '../api/commands';
import { isAbortError } from '../api/errors';
import { fetchReply } from '../api/read-reply';

export interface NotificationPreferences {
  changes: boolean;
  intelligence: boolean;
}

export const noPreferences: NotificationPreferences = { changes: false, intelligence: false };

// Anything but a literal true reads as off: a choice is never turned on by accident.
const isRecord = (input: unknown): input is Record<string, unknown> =>
  typeof input === 'object' && input !== null && !Array.isArray(input);

const preferencesRecord = v.pipe(
  v.custom<Record<string, unknown>>(isRecord),
  v.transform((raw): NotificationPreferences => ({
    changes: raw.changes === true,
    intelligence: raw.intelligence === true,
  })),
);

export const emailLoadFallback = 'Notification preferences could not be loaded.';

const preferencesPath = '/v1/notification-preferences';

export function loadEmailPreferences(signal: AbortSignal): Promise<NotificationPreferences> {
  return fetchReply(
    preferencesPath,
    { signal },
    {
      schema: preferencesRecord,
      fallback: emailLoadFallback,
      serviceMessage: 'none',
      unreadable: emailLoadFallback,
    },
  );
}

// True when the service took the choice; every failure (other than an abort) is false.
export async function saveEmailPreferences(choice: NotificationPreferences): Promise<boolean> {
  try {
    const options = jsonRequest('PUT', { changes: choice.changes, intelligence: choice.intelligence });
    await fetchReply(preferencesPath, options, { fallback: '', serviceMessage: 'none' });
    return true;
  } catch (failure) {
    if (isAbortError(failure)) throw failure;
    return false;
  }
}

export interface NativeNotificationSettings extends NotificationPreferences {
  permission: NotificationPermission;
}

const nativeSettingsRecord = v.pipe(
  v.custom<Record<string, unknown>>(isRecord),
  v.object({
    changes: v.optional(v.unknown()),
    intelligence: v.optional(v.unknown()),
    permission: v.picklist(['granted', 'denied', 'not_determined', 'unavailable']),
  }),
  v.transform((raw): NativeNotificationSettings => ({
    changes: raw.changes === true,
    intelligence: raw.intelligence === true,
    permission: raw.permission,
  })),
);

// The native answer, or null when it is not the record the card understands.
export function readNativeSettings(answer: unknown): NativeNotificationSettings | null {
  const parsed = v.safeParse(nativeSettingsRecord, answer);
  return parsed.success ? parsed.output : null;
}

export function desktopStatus(permission: NotificationPermission, choice: NotificationPreferences): string {
  if (permission === 'denied') return deniedStatus;
  if (permission === 'unavailable') return 'Desktop notifications are part of the desktop app.';
  return choice.changes || choice.intelligence
    ? 'Desktop notifications are on for this computer. Quorvane delivers them only while it is running.'
    : 'Desktop notifications are off.';
}

export const deniedStatus =
  "The desktop is blocking notifications for Quorvane. Allow Quorvane in the desktop's notification settings, then turn a choice on again.";
