import type { GitFailure } from './records';

/** The text of a rejection: its message when it has one, else the value as text. */
export function errorText(error: unknown): string {
  if (error && typeof error === 'object' && 'message' in error) return String(error.message);
  return String(error);
}

/**
 * A rejection as a failure record: the core's own record when it sent one
 * (an object with `kind` and `message`), else an `other` failure carrying
 * the rejection's text.
 */
export function normalizeFailure(error: unknown): GitFailure {
  if (error && typeof error === 'object' && 'kind' in error && 'message' in error) {
    const e = error as Partial<GitFailure>;
    return {
      kind: e.kind as GitFailure['kind'],
      message: String(e.message),
      url: e.url ?? null,
      host: e.host ?? null,
      remote: e.remote ?? null,
      transport: e.transport ?? null,
    };
  }
  return { kind: 'other', message: errorText(error), url: null, host: null, remote: null, transport: null };
}
