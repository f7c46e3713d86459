import { describe, expect, it } from 'vitest';
import { anchorTarget, headingSlug, markdownImageType, prepareDocument } from './markdown';

// The sanitiser is checked in Chromium (tests/e2e/files-serve.test.ts): the test DOM here
// parses HTML too loosely for it. These start from markup as it leaves the sanitiser.
function sanitised(html: string): HTMLElement {
  const root = document.createElement('article');
  root.innerHTML = html;
  return root;
}

describe('prepareDocument', () => {
  it('lists repository images, puts a placeholder titled with the address for remote ones, and finds fenced code', () => {
    const root = sanitised(
      '<h1>Intro</h1><h2>Intro</h2><p><img data-source="a.png" alt="a"></p><p><img data-source="https://example.com/b.png" alt="b"></p>' +
        '<pre><code class="language-ts">const a = 1;\n</code></pre><pre><code>plain\n</code></pre>',
    );
    const prepared = prepareDocument(root);
    expect(prepared.images.map((i) => i.source)).toEqual(['a.png']);
    const stand = root.querySelector<HTMLElement>('.remote-image')!;
    expect(stand.title).toBe('https://example.com/b.png');
    expect(root.querySelectorAll('img')).toHaveLength(1);
    expect(prepared.code.map((c) => c.language)).toEqual(['ts']);
    expect([...root.querySelectorAll('h1, h2')].map((h) => h.id)).toEqual(['user-content-intro', 'user-content-intro-1']);
    expect(anchorTarget(root, 'intro-1')).toBe(root.querySelector('h2'));
  });

  it('makes heading ids as GitHub does', () => {
    expect(headingSlug('Getting Started: the 1st step!')).toBe('getting-started-the-1st-step');
    expect(headingSlug('Über café')).toBe('über-café');
  });

  it.each([
    ['a.svg', 'image/svg+xml'],
    ['a.JPG', 'image/jpeg'],
    ['a.png', 'image/png'],
    ['a.webp', 'image/webp'],
  ])('types a Markdown image %s as %s', (path, type) => {
    expect(markdownImageType(path)).toBe(type);
  });
});
