import { fileURLToPath } from 'node:url';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { defineConfig } from 'vitest/config';

// The policy the core serves the page with; `vite preview` uses it too so a
// local look at the build catches anything the policy would block.
export const CONTENT_SECURITY_POLICY =
  "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:";

export default defineConfig({
  root: fileURLToPath(new URL('./ui', import.meta.url)),
  // Relative asset paths: the page is loaded both from tarn://app/index.html
  // and from http://127.0.0.1:PORT/.
  base: './',
  // The Vite root is ui/, so the Svelte config at the repository root is named here.
  plugins: [svelte({ configFile: fileURLToPath(new URL('./svelte.config.js', import.meta.url)) })],
  build: {
    outDir: fileURLToPath(new URL('./build/ui-dist', import.meta.url)),
    emptyOutDir: true,
    target: 'es2022',
    // A few grammars (C++, Emacs Lisp) are single chunks near 800 kB; each loads only when first used.
    chunkSizeWarningLimit: 1000,
    rolldownOptions: {
      // The development page shows the shared graph and diff pieces before the views that host them exist.
      input: {
        main: fileURLToPath(new URL('./ui/index.html', import.meta.url)),
        'graph-diff': fileURLToPath(new URL('./ui/dev/graph-diff.html', import.meta.url)),
      },
    },
  },
  // Under Vitest, resolve Svelte's browser build so components mount in the DOM
  // environment instead of rendering through the server build.
  resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined,
  preview: {
    headers: { 'Content-Security-Policy': CONTENT_SECURITY_POLICY },
  },
  test: {
    include: ['**/*.test.ts'],
    environment: 'happy-dom',
  },
});
