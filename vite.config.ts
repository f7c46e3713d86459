import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants as zlib, gzipSync } from 'node:zlib';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The policy the core serves the page with, from the one file that holds it; `vite preview`
// sends it too, so a local look at the build catches anything the policy would block.
export const CONTENT_SECURITY_POLICY = readFileSync(
  fileURLToPath(new URL('./core/faces/page_policy.txt', import.meta.url)),
  'utf8',
).trim();

/**
 * The same policy as the page's own <meta> element, which also holds where no header is sent (the
 * development server). A <meta> policy cannot say who may frame the page, and cannot know the
 * port of `tarn serve`'s WebSocket: it lets the page reach loopback WebSockets on any port, and the
 * header `tarn serve` sends narrows that to its own.
 */
export function metaPolicy(policy: string): string {
  return policy
    .split(';')
    .map((directive) => directive.trim())
    .filter((directive) => directive !== '' && !directive.startsWith('frame-ancestors '))
    .map((directive) => (directive.startsWith('connect-src ') ? `${directive} ws://127.0.0.1:* ws://localhost:*` : directive))
    .join('; ');
}

// What ui/index.html holds where the policy goes.
const POLICY_MARK = 'content="%PAGE_POLICY%"';

/** Writes the policy into the page's <meta> element; a page without the element is left alone. */
function pagePolicy(): Plugin {
  return {
    name: 'tarn-page-policy',
    transformIndexHtml: {
      order: 'pre',
      handler: (html) => html.replace(POLICY_MARK, `content="${metaPolicy(CONTENT_SECURITY_POLICY)}"`),
    },
  };
}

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

/** The mode of the build of the development pages (`vite build --mode dev-pages`). */
export const DEV_PAGES_MODE = 'dev-pages';

const fromRoot = (path: string) => fileURLToPath(new URL(path, import.meta.url));

/**
 * The development pages the end-to-end tests and the benchmarks open: the graph and diff
 * pieces on sample data. They are built apart, into build/dev-pages, so that the build the
 * program embeds holds the interface alone.
 */
const DEV_PAGES = {
  'graph-diff': fromRoot('./ui/dev/graph-diff.html'),
  'big-diff': fromRoot('./ui/dev/big-diff.html'),
};

export default defineConfig(({ mode }) => {
  const devPages = mode === DEV_PAGES_MODE;
  return {
    root: fromRoot('./ui'),
    // Relative asset paths: the page is loaded both from tarn://app/index.html
    // and from http://127.0.0.1:PORT/.
    base: './',
    // The Vite root is ui/, so the Svelte config at the repository root is named here. The
    // development pages are never served by the program, so they need no compressed forms.
    plugins: [svelte({ configFile: fromRoot('./svelte.config.js') }), pagePolicy(), ...(devPages ? [] : [precompress()])],
    build: {
      outDir: fromRoot(devPages ? './build/dev-pages' : './build/ui-dist'),
      emptyOutDir: true,
      target: 'es2022',
      // A few grammars (C++, Emacs Lisp) are single chunks near 800 kB; each loads only when first used.
      chunkSizeWarningLimit: 1000,
      rolldownOptions: { input: devPages ? DEV_PAGES : { main: fromRoot('./ui/index.html') } },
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
  };
});
