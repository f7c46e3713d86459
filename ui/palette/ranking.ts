import { matchName } from '../refs/matcher';

/**
 * Ranking of palette entries against a query: entries the shared subsequence
 * matcher finds the query in, by ascending score, cut to a limit. The score
 * prefers tight matches near the start:
 *   10 × (gaps between the first and the last hit) + position of the first hit.
 */

export function matchScore(hits: readonly number[]): number {
  if (hits.length === 0) return 0;
  const first = hits[0];
  const last = hits[hits.length - 1];
  return 10 * (last - first + 1 - hits.length) + first;
}

/**
 * The score of the matcher's hits in a text already in lower case, without
 * building the hits; -1 when the query (also lower case, split into its
 * characters) is not in the text. Used where every keystroke ranks many entries.
 */
export function loweredScore(query: string, chars: readonly string[], text: string): number {
  // The scattered search first: it turns most texts away, and a whole-piece
  // occurrence is only looked for in the texts it lets through.
  let first = -1;
  let last = -1;
  let from = 0;
  for (const ch of chars) {
    const i = text.indexOf(ch, from);
    if (i < 0) return -1;
    if (first < 0) first = i;
    last = i;
    from = i + ch.length;
  }
  const at = text.indexOf(query, first);
  return at >= 0 ? at : 10 * (last - first + 1 - chars.length) + first;
}

export interface Ranked<T> {
  entry: T;
  hits: number[];
}

/**
 * The best `limit` entries for `query`, ties kept in the entries' own order;
 * without a query, the first `limit` entries. `lowered` holds each entry's text
 * in lower case, so it is worked out once rather than on every keystroke.
 */
export function rankLowered<T>(entries: readonly T[], texts: readonly string[], lowered: readonly string[], query: string, limit: number): Ranked<T>[] {
  if (query === '') return entries.slice(0, limit).map((entry) => ({ entry, hits: [] }));
  const q = query.toLowerCase();
  const chars = [...q];
  // The kept entries' indexes and scores, best first; a short insertion list, as limits are small.
  const kept: number[] = [];
  const scores: number[] = [];
  for (let i = 0; i < lowered.length; i++) {
    const score = loweredScore(q, chars, lowered[i]);
    if (score < 0) continue;
    if (kept.length === limit && score >= scores[kept.length - 1]) continue;
    let at = kept.length;
    while (at > 0 && scores[at - 1] > score) at--;
    kept.splice(at, 0, i);
    scores.splice(at, 0, score);
    if (kept.length > limit) {
      kept.pop();
      scores.pop();
    }
  }
  return kept.map((i) => ({ entry: entries[i], hits: matchName(query, texts[i])?.hits ?? [] }));
}

/** `rankLowered` for entries whose texts are worked out here. */
export function rank<T>(entries: readonly T[], textOf: (entry: T) => string, query: string, limit: number): Ranked<T>[] {
  const texts = entries.map(textOf);
  return rankLowered(entries, texts, query === '' ? texts : texts.map((t) => t.toLowerCase()), query, limit);
}
