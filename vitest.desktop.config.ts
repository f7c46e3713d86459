import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The desktop window tests drive the real program through WebKitWebDriver inside an X server
// (scripts/with-desktop-session.sh); one file at a time, each with its own driver and window.
export default defineConfig({
  test: {
    root: fileURLToPath(new URL('.', import.meta.url)),
    include: ['tests/desktop/**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 120_000,
  },
});
