import { afterAll, beforeEach } from 'vitest';
import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/preact';

// The machine is shared with parallel builds: give waits room instead of failing on a slow tick.
configure({ asyncUtilTimeout: 15000 });

// A tracker that swallows events, so reports made by the code under test do not leave retry
// timers running after a test file ends. The analytics tests remove it where they need to.
beforeEach(() => {
  window.tallykit = { track: () => undefined };
});

// Preact runs effects after the next frame, with a 35 ms timer in case no frame comes. Such a
// timer still pending when a file ends would fire after the page environment is gone (and fail
// the run with "cancelAnimationFrame is not defined"): let it fire first.
afterAll(async () => {
  await new Promise((resolve) => setTimeout(resolve, 60));
});
