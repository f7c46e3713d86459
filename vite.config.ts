import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants as zlib, gzipSync } from 'node:zlib';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The policy the core serves the page with; `vite preview` uses it too so a
// local look at the build catches anything the policy would block.
export const CONTENT_SECURITY_POLICY =
  "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:";

// Text files the core may send compressed; fonts and images are compressed already.
const COMPRESSIBLE = /\.(html|js|mjs|css|svg|json|map|txt)$/;

/**
 * Writes `name.br` and `name.gz` beside every compressible built file, so that `tarn serve`
 * sends a stored form instead of compressing on each request. A form that would not be
 * smaller is left out.
 */
function precompress(): Plugin {
  return {
    name: 'tarn-precompress',
    apply: 'build',
    writeBundle(options, bundle) {
      const dir = options.dir;
      if (!dir) return;
      for (const name of Object.keys(bundle)) {
        if (!COMPRESSIBLE.test(name)) continue;
        const file = join(dir, name);
        const bytes = readFileSync(file);
        const brotli = brotliCompressSync(bytes, {
          params: {
            [zlib.BROTLI_PARAM_QUALITY]: zlib.BROTLI_MAX_QUALITY,
            [zlib.BROTLI_PARAM_SIZE_HINT]: bytes.length,
          },
        });
        if (brotli.length < bytes.length) writeFileSync(`${file}.br`, brotli);
        const gzip = gzipSync(bytes, { level: 9 });
        if (gzip.length < bytes.length) writeFileSync(`${file}.gz`, gzip);
      }
    },
  };
}

export default defineConfig({
  root: fileURLToPath(new URL('./ui', import.meta.url)),
  // Relative asset paths: the page is loaded both from tarn://app/index.html
  // and from http://127.0.0.1:PORT/.
  base: './',
  // The Vite root is ui/, so the Svelte config at the repository root is named here.
  plugins: [svelte({ configFile: fileURLToPath(new URL('./svelte.config.js', import.meta.url)) }), precompress()],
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
        'big-diff': fileURLToPath(new URL('./ui/dev/big-diff.html', import.meta.url)),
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
