import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/preact';

// The machine is shared with parallel builds: give waits room instead of failing on a slow tick.
configure({ asyncUtilTimeout: 4000 });
