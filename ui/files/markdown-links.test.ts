import { describe, expect, it } from 'vitest';
import { anchorOf, linkKind, resolveRepoLink } from './markdown-links';

describe('linkKind', () => {
  it.each([
    ['', 'anchor'],
    ['#setup', 'anchor'],
    ['https://example.com/x', 'external'],
    ['mailto:someone@example.com', 'external'],
    ['//cdn.example.com/a.png', 'external'],
    ['javascript:alert(1)', 'external'],
    ['../docs/setup.md', 'file'],
    ['/README.md', 'file'],
    ['guide.md#part', 'file'],
  ])('%j is %s', (href, kind) => {
    expect(linkKind(href)).toBe(kind);
  });
});

describe('resolveRepoLink', () => {
  it.each([
    ['docs/guide/intro.md', '../setup.md', 'docs/setup.md'],
    ['docs/guide/intro.md', '../../docs/setup.md', 'docs/setup.md'],
    ['docs/guide/intro.md', './img/a.png', 'docs/guide/img/a.png'],
    ['docs/guide/intro.md', '/README.md', 'README.md'],
    ['README.md', 'docs/a.md?plain=1#top', 'docs/a.md'],
    ['README.md', 'my%20notes.md', 'my notes.md'],
    // ".." only removes what is there: a link cannot climb above the root.
    ['README.md', '../../etc/passwd', 'etc/passwd'],
    // Segments are decoded before "." and "..", so encoded ones climb no further.
    ['docs/a.md', '%2e%2e/%2E%2E/%2e%2e/secret', 'secret'],
    ['docs/a.md', '%2e/b.md', 'docs/b.md'],
    ['docs/a.md', '..%2f..%2fsecret', 'secret'],
    ['docs/a.md', '..%5c..%5csecret', 'secret'],
    // A malformed escape stays as written.
    ['a.md', '100%.md', '100%.md'],
    ['docs/a.md', '..', null],
    ['a.md', '?x', null],
  ])('from %s, %j opens %s', (doc, href, target) => {
    expect(resolveRepoLink(doc, href)).toBe(target);
  });

  it('reads the anchor of a same-document link, decoded', () => {
    expect(anchorOf('#getting%20started')).toBe('getting started');
    expect(anchorOf('')).toBe('');
  });
});
