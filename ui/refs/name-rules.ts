/** The rules a new ref name or a new path must pass before it reaches the core. */

export type RefKind = 'Branch' | 'Tag';

export function refNameError(raw: string, kind: RefKind): string | null {
  const name = raw.trim();
  if (name === '') return `${kind} name is required.`;
  if (/\s/.test(name)) return "Spaces aren't allowed \u2014 try a dash instead.";
  if (/[~^:?*[\\]/.test(name)) return "These characters aren't allowed: ~ ^ : ? * [ \\";
  if (
    name.includes('..') ||
    name.includes('@{') ||
    name.includes('//') ||
    name.startsWith('-') ||
    name.startsWith('/') ||
    name.endsWith('/') ||
    name.endsWith('.') ||
    name.endsWith('.lock') ||
    name === '@'
  ) {
    return `That isn't a valid ${kind.toLowerCase()} name.`;
  }
  return null;
}

export function pathError(raw: string): string | null {
  const name = raw.trim();
  if (name === '') return 'A name is required.';
  if (name.split(/[\\/]/).some((segment) => segment === '..')) return 'Paths must stay inside the repository.';
  if (/^[A-Za-z]:/.test(name) || name.startsWith('/') || name.startsWith('\\')) return 'Use a path relative to the repository.';
  if (/[<>:"|?*]/.test(name)) return `These characters aren't allowed: < > : " | ? *`;
  return null;
}

/** The folder name a clone address suggests: its last piece without ".git". */
export function derivedCloneName(url: string): string {
  const trimmed = url.trim().replace(/[\\/]+$/, '');
  const cut = Math.max(trimmed.lastIndexOf('/'), trimmed.lastIndexOf('\\'), trimmed.lastIndexOf(':'));
  const last = trimmed.slice(cut + 1);
  return last.endsWith('.git') ? last.slice(0, -'.git'.length) : last;
}

/**
 * The folder-name field of the clone dialog. The rule applies to the name that
 * will be used, typed or derived, so an address ending in "/.." cannot place
 * the clone outside the chosen folder.
 */
export function cloneNameError(typed: string, url: string): string | null {
  const derived = derivedCloneName(url);
  if (typed.trim() === '' && derived === '') return 'Enter a folder name.';
  return pathError(typed.trim() === '' ? derived : typed);
}

/** Parent folder and name joined with the parent's own separator style. */
export function joinDestination(parent: string, name: string): string {
  const separator = parent.includes('\\') ? '\\' : '/';
  return parent.replace(/[\\/]+$/, '') + separator + name;
}

export function cloneDestination(parent: string, typed: string, url: string): string {
  return joinDestination(parent, typed.trim() || derivedCloneName(url));
}
