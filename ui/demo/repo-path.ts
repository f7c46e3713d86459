export const ENTER_NAME = 'Please enter a name.';
export const STAY_INSIDE = 'Paths must stay inside the repository.';

// The white space the core trims from a path: ASCII's and Unicode's spaces and line breaks,
// U+0085 included and U+FEFF not (which differs from String.prototype.trim).
const SPACE = '[\\t-\\r \\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000]';
const EDGE_SPACE = new RegExp(`^${SPACE}+|${SPACE}+$`, 'g');

export type PathRuleResult = { ok: true; path: string } | { ok: false; refusal: string };

/**
 * The core's repository path rule, for the demonstration's file commands: the
 * components of a relative path kept, joined by "/" ("" for the repository
 * itself), or the sentence that refuses it. Both "/" and "\" separate components.
 */
export function cleanRelativePath(text: string): PathRuleResult {
  const rest = text.replace(EDGE_SPACE, '').replace(/^[/\\]+/, '');
  if (rest === '') return { ok: false, refusal: ENTER_NAME };
  const components = rest.split(/[/\\]/);
  // A drive prefix ("C:", "c:x") names no file inside a repository checked out on Windows.
  if (/^[a-zA-Z]:/.test(components[0]) || components.some((c) => c === '..' || c.includes('\0'))) {
    return { ok: false, refusal: STAY_INSIDE };
  }
  return { ok: true, path: components.filter((c) => c !== '' && c !== '.').join('/') };
}
