/** True when the browser's user-agent text names a Mac, in any case. */
export function isMac(userAgent: string = typeof navigator === 'undefined' ? '' : navigator.userAgent): boolean {
  return userAgent.toLowerCase().includes('mac');
}

/** The modifier key as shown to the user: "⌘" on a Mac, "Ctrl" elsewhere. */
export function ctrlLabel(userAgent?: string): string {
  return isMac(userAgent) ? '⌘' : 'Ctrl';
}

/** The last segment of a "/" or "\" separated path. */
export function lastSegment(path: string): string {
  const parts = path.split(/[\\/]/).filter((p) => p !== '');
  return parts.length > 0 ? parts[parts.length - 1] : path;
}
