/** The palette's scopes: everything, or one kind of result, each reached by a typed prefix. */
export type ScopeId = 'all' | 'actions' | 'branches' | 'commits' | 'files';

export interface Scope {
  id: ScopeId;
  label: string;
  prefix: string | null;
}

export const SCOPES: readonly Scope[] = [
  { id: 'all', label: 'All', prefix: null },
  { id: 'actions', label: 'Actions', prefix: '>' },
  { id: 'branches', label: 'Branches', prefix: '@' },
  { id: 'commits', label: 'Commits', prefix: '#' },
  { id: 'files', label: 'Files', prefix: '/' },
];

export function scopeLabel(id: ScopeId): string {
  return SCOPES.find((s) => s.id === id)!.label;
}

/**
 * The scope a typed text switches to when its first character is a scope's
 * prefix, with the query left once the prefix and the spaces after it are gone;
 * null when the text starts with no prefix.
 */
export function scopeFromTyping(text: string): { scope: ScopeId; query: string } | null {
  const scope = SCOPES.find((s) => s.prefix !== null && text.startsWith(s.prefix));
  return scope ? { scope: scope.id, query: text.slice(1).replace(/^\s+/, '') } : null;
}

/** The scope `step` places on, wrapping, for Tab and Shift+Tab. */
export function cycleScope(id: ScopeId, step: number): ScopeId {
  const n = SCOPES.length;
  const at = SCOPES.findIndex((s) => s.id === id);
  return SCOPES[(((at + step) % n) + n) % n].id;
}

export function placeholderFor(id: ScopeId): string {
  return id === 'all' ? 'Jump to a branch, commit, file or action…' : `Search ${id}…`;
}
