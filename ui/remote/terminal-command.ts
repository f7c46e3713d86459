import type { RemoteOp } from '../shell/repo-tab.svelte';

// Inside double quotes a POSIX shell still expands `$`, backquotes and `\`, and an
// interactive one `!` as well; a `"` ends the quoting early. A path holding any of
// these goes between single quotes, where nothing is special but the quote itself.
const EXPANDS_IN_DOUBLE_QUOTES = /["$`\\!]/;

/** The path as one shell word that the shell takes literally. */
export function quotePath(path: string): string {
  if (!EXPANDS_IN_DOUBLE_QUOTES.test(path)) return `"${path}"`;
  return `'${path.replaceAll("'", "'\\''")}'`;
}

/** The command the user can copy to run the operation in a terminal; `.` stands in for an unknown path. */
export function terminalCommand(path: string | null, op: RemoteOp): string {
  return `cd ${quotePath(path || '.')} && git ${op}`;
}
