type Navigator = (path: string) => void;

let inAppNavigator: Navigator | null = null;

export function setInAppNavigator(navigator: Navigator | null): void {
  inAppNavigator = navigator;
}

export function navigateInApp(path: string): void {
  inAppNavigator?.(path);
}
