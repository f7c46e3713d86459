import DOMPurify, { type DOMPurify as Purifier } from 'dompurify';
import { Marked } from 'marked';
import { escapeHtml } from './code-html';
import { extensionOf } from './preview';
import { isRemote } from './markdown-links';

// GitHub's flavour; a single line break stays inside its paragraph.
const markdown = new Marked({ gfm: true, breaks: false });

/** Ids the document's own HTML and headings get, so they cannot stand for names of the page. */
export const ID_PREFIX = 'user-content-';

let purifier: Purifier | null = null;

/**
 * A sanitiser of its own for previews. Besides scripts and handlers it drops
 * whatever would load or submit something (frames, media, forms, styles) and
 * every inline SVG or MathML: a repository's SVG is only ever shown as an
 * image. Image sources are moved aside before the HTML reaches the page, so
 * nothing is fetched until the preview has read the file itself.
 */
function sanitiser(): Purifier {
  if (purifier) return purifier;
  const instance = DOMPurify(window);
  instance.addHook('afterSanitizeAttributes', (node) => {
    if (node.nodeName !== 'IMG') return;
    const source = node.getAttribute('src');
    node.removeAttribute('src');
    if (source !== null) node.setAttribute('data-source', source);
  });
  purifier = instance;
  return instance;
}

const PURIFY_CONFIG = {
  USE_PROFILES: { html: true },
  FORBID_TAGS: ['style', 'form', 'button', 'textarea', 'select', 'option', 'video', 'audio', 'source', 'track', 'picture', 'iframe', 'object', 'embed', 'link', 'meta', 'base'],
  FORBID_ATTR: ['style', 'srcset', 'background', 'poster', 'target', 'ping', 'action', 'formaction'],
  SANITIZE_NAMED_PROPS: true,
};

/** The document's HTML, sanitised, with image sources in `data-source`. */
export function renderMarkdown(text: string): string {
  const purify = sanitiser();
  // Where the sanitiser cannot work it would hand the HTML back unchanged: the text shows as text instead.
  if (!purify.isSupported) return `<pre>${escapeHtml(text)}</pre>`;
  return purify.sanitize(markdown.parse(text, { async: false }), PURIFY_CONFIG);
}

/** A heading's id as GitHub makes it: lower case, punctuation gone, spaces as dashes. */
export function headingSlug(text: string): string {
  return text
    .trim()
    .toLowerCase()
    .replace(/[^\p{L}\p{M}\p{N}\p{Pc} -]/gu, '')
    .replace(/ /g, '-');
}

/** The type a Markdown image's bytes are given: by extension, with jpg and svg spelled as their types are. */
export function markdownImageType(path: string): string {
  const extension = extensionOf(path);
  if (extension === 'svg') return 'image/svg+xml';
  if (extension === 'jpg') return 'image/jpeg';
  return `image/${extension}`;
}

export interface PreparedDocument {
  /** Images with a source in the repository, still to be read. */
  images: { element: HTMLImageElement; source: string }[];
  /** Fenced code that names its language. */
  code: { element: HTMLElement; language: string }[];
}

/**
 * Gives headings their ids and remote images a small stand-in (the page may
 * not fetch them), and lists what the preview reads or colours afterwards.
 */
export function prepareDocument(root: HTMLElement): PreparedDocument {
  const used = new Map<string, number>();
  for (const heading of root.querySelectorAll<HTMLElement>('h1, h2, h3, h4, h5, h6')) {
    if (heading.id) continue;
    const slug = headingSlug(heading.textContent ?? '');
    const seen = used.get(slug) ?? 0;
    used.set(slug, seen + 1);
    heading.id = ID_PREFIX + (seen === 0 ? slug : `${slug}-${seen}`);
  }

  const images: PreparedDocument['images'] = [];
  for (const image of root.querySelectorAll<HTMLImageElement>('img[data-source]')) {
    const source = image.getAttribute('data-source')!.trim();
    if (source === '') {
      image.hidden = true;
    } else if (isRemote(source)) {
      const stand = document.createElement('span');
      stand.className = 'remote-image';
      stand.title = source;
      stand.textContent = image.alt || 'Image';
      stand.dataset.testid = 'remote-image';
      image.replaceWith(stand);
    } else {
      images.push({ element: image, source });
    }
  }

  const code: PreparedDocument['code'] = [];
  for (const element of root.querySelectorAll<HTMLElement>('pre > code[class*="language-"]')) {
    const language = /(?:^|\s)language-(\S+)/.exec(element.className)?.[1];
    if (language) code.push({ element, language });
  }
  return { images, code };
}

/** The element a same-document link names: by the id the document gave it, or as it stands. */
export function anchorTarget(root: HTMLElement, anchor: string): HTMLElement | null {
  for (const id of [ID_PREFIX + anchor, ID_PREFIX + headingSlug(anchor), anchor]) {
    const found = root.querySelector<HTMLElement>(`[id="${CSS.escape(id)}"]`);
    if (found) return found;
  }
  return null;
}
