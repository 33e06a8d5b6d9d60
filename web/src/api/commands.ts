import { invoke } from '../bridge';
import type { ApiRequest, NativeApiResponse } from './host';

export interface DesktopConfig {
  apiBaseUrl: string | null;
  oauthConfigured: boolean;
  signedIn: boolean;
  automaticSignIn: boolean;
  backgroundRunning: boolean;
}

export interface SignInResult {
  outcome: 'restored' | 'browser' | 'credential_access_denied';
  message: string | null;
}

export interface SignOutResult {
  revocation: 'revoked' | 'unavailable' | 'absent';
}

export type NotificationPermission = 'granted' | 'denied' | 'not_determined' | 'unavailable';

export interface NativeNotificationSettings {
  changes: boolean;
  intelligence: boolean;
  permission: NotificationPermission;
}

export const getDesktopConfig = () => invoke<DesktopConfig>('desktop_config');
export const signIn = () => invoke<SignInResult>('sign_in');
export const signInBrowser = () => invoke<null>('sign_in_browser');
export const setAutomaticSignIn = (enabled: boolean) => invoke<null>('set_automatic_sign_in', { enabled });
export const setBackgroundRunning = (enabled: boolean) => invoke<null>('set_background_running', { enabled });
export const getNativeNotificationSettings = () => invoke<NativeNotificationSettings>('native_notification_settings');
export const setNativeNotifications = (changes: boolean, intelligence: boolean) =>
  invoke<NativeNotificationSettings>('set_native_notifications', { changes, intelligence });
export const switchOrganization = () => invoke<null>('switch_organization');
export const signOut = () => invoke<SignOutResult>('sign_out');
export const getAccessToken = () => invoke<string | null>('access_token');
export const openExternalLink = (url: string) => invoke<null>('open_external', { url });
export const saveDownloadFile = (filename: string, bodyBase64: string) =>
  invoke<string>('save_download', { filename, bodyBase64 });
export const sendApiRequest = (request: ApiRequest) => invoke<NativeApiResponse>('api_request', { request });
