import { createContext } from 'preact';
import { useContext } from 'preact/hooks';

// Screens list this key among what their load depends on, so a switch of organization reloads
// every open screen without remounting the frame.
export const signedInKey = 'signed-in';
export const OrganizationKeyContext = createContext<string>(signedInKey);

export function organizationKeyAfterSwitch(now: number = Date.now()): string {
  return `organization-${now}`;
}

export function useOrganizationKey(): string {
  return useContext(OrganizationKeyContext);
}
