import { render } from 'preact';
import './styles/index.css';
import faviconUrl from './assets/quorvane-favicon.png';
import logoUrl from './assets/quorvane-logo-light.png';
import heroUrl from './assets/quorvane-hero.webp';

const icon = document.createElement('link');
icon.rel = 'icon';
icon.type = 'image/png';
icon.href = faviconUrl;
document.head.appendChild(icon);

const root = document.getElementById('root');
if (!root) throw new Error('Missing #root');
render(
  <main class="starting" data-hero={heroUrl}>
    <img src={logoUrl} alt="Quorvane" />
    <p>Quorvane is starting.</p>
  </main>,
  root,
);
