/** How a link in a Markdown preview is followed. */
export type LinkKind = 'anchor' | 'external' | 'file';

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

export function linkKind(href: string): LinkKind {
  const link = href.trim();
  if (link === '' || link.startsWith('#')) return 'anchor';
  if (SCHEME.test(link) || link.startsWith('//')) return 'external';
  return 'file';
}

/** Image sources and links that name something outside the repository: a scheme, or "//". */
export function isRemote(source: string): boolean {
  return linkKind(source) === 'external';
}

function decode(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

/**
 * The repository path a relative link in the document at `docPath` points
 * to, or null when it names no file. It is taken from the document's folder,
 * or from the root when it begins with "/"; query and fragment are dropped.
 * Each segment is percent-decoded before "." and ".." are looked at, so an
 * encoded ".." (or a slash inside a segment) cannot step out of the
 * repository: ".." removes the segment before it, and at the root nothing.
 */
export function resolveRepoLink(docPath: string, href: string): string | null {
  let link = href.trim();
  const cut = link.search(/[?#]/);
  if (cut >= 0) link = link.slice(0, cut);
  const parts: string[] = [];
  if (!link.startsWith('/')) {
    const slash = docPath.lastIndexOf('/');
    if (slash > 0) parts.push(...docPath.slice(0, slash).split('/'));
  }
  for (const raw of link.split('/')) {
    for (const segment of decode(raw).split(/[\\/]/)) {
      if (segment === '' || segment === '.') continue;
      if (segment === '..') parts.pop();
      else parts.push(segment);
    }
  }
  return parts.length > 0 ? parts.join('/') : null;
}

/** The anchor a same-document link scrolls to, decoded; "" for the top. */
export function anchorOf(href: string): string {
  const link = href.trim();
  return link.startsWith('#') ? decode(link.slice(1)) : '';
}
