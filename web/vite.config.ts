import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

interface AnalyticsSettings {
  scriptUrl: string;
  collectBase: string;
  siteId: string;
  scriptFile: string;
}

const analyticsDir = new URL('./analytics/', import.meta.url);

function escapeAttribute(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

// The analytics tag is pinned to the tracker's expected bytes, so a changed script never runs.
function analyticsTag(): Plugin {
  return {
    name: 'quorvane-analytics-tag',
    transformIndexHtml: {
      order: 'pre',
      handler(html) {
        const settings = JSON.parse(readFileSync(new URL('settings.json', analyticsDir), 'utf8')) as AnalyticsSettings;
        const script = readFileSync(new URL(settings.scriptFile, analyticsDir));
        const digest = 'sha384-' + createHash('sha384').update(script).digest('base64');
        const tag =
          `<script async src="${escapeAttribute(settings.scriptUrl)}"` +
          ` data-site="${escapeAttribute(settings.siteId)}"` +
          ` data-collect-base="${escapeAttribute(settings.collectBase)}"` +
          ` nonce="__QUORVANE_SCRIPT_NONCE__" integrity="${digest}" crossorigin="anonymous"></script>`;
        return html.replace('<!--analytics-->', tag);
      },
    },
  };
}

export default defineConfig({
  base: './',
  plugins: [analyticsTag()],
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: 'dist/desktop',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
    cssCodeSplit: false,
    target: 'es2022',
    reportCompressedSize: false,
    rollupOptions: {
      output: {
        // One stylesheet for the whole interface, named after the entry like the script.
        assetFileNames: (asset) =>
          asset.names.some((name) => name.endsWith('.css'))
            ? 'assets/index-[hash][extname]'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    globals: true,
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['./src/test-setup.ts'],
    // A test's time limit is for a hang, not for a slow machine: under a parallel build a
    // screen's flow can take several seconds of wall time.
    testTimeout: 60000,
    hookTimeout: 60000,
  },
});
