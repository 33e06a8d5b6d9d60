import faviconUrl from '../assets/quorvane-favicon.png';
import heroUrl from '../assets/quorvane-hero.webp';
import logoUrl from '../assets/quorvane-logo-light.png';

export { faviconUrl, heroUrl, logoUrl };
