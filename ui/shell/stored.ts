/** Local-storage keys the interface keeps between runs. */
export const STORED_KEYS = {
  recentRepos: 'tarn.recentRepos',
  tabs: 'tarn.tabs',
  commitDrafts: 'tarn.commitDrafts',
  tabGroups: 'tarn.tabGroups',
  settings: 'tarn.settings',
} as const;

/**
 * Reads a JSON value from local storage. Missing text, text that does not
 * parse, a parsed null and storage that cannot be read all give `fallback`.
 */
export function readStored<T>(key: string, fallback: T): T {
  let text: string | null;
  try {
    text = localStorage.getItem(key);
  } catch {
    return fallback;
  }
  if (text === null) return fallback;
  try {
    const value = JSON.parse(text) as T | null;
    return value === null ? fallback : value;
  } catch {
    return fallback;
  }
}

/** Stores a value as JSON; a full or unavailable storage is not worth a failure. */
export function writeStored(key: string, value: unknown): void {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // Nothing sensible to do: the next write tries again.
  }
}
