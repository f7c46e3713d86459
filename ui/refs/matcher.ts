/** Where a query hits a name: the matched character positions, or null for no match. */
export interface Match {
  hits: number[];
  /** True when the query occurs in the name as one piece. */
  contiguous: boolean;
}

/**
 * Case-insensitive subsequence match, shared by the branch switcher and the
 * palette. A contiguous occurrence wins over scattered characters.
 */
export function matchName(query: string, name: string): Match | null {
  const q = query.toLowerCase();
  const n = name.toLowerCase();
  if (q === '') return { hits: [], contiguous: true };
  const at = n.indexOf(q);
  if (at >= 0) return { hits: Array.from({ length: q.length }, (_, i) => at + i), contiguous: true };
  const hits: number[] = [];
  let from = 0;
  for (const ch of q) {
    const i = n.indexOf(ch, from);
    if (i < 0) return null;
    hits.push(i);
    from = i + 1;
  }
  return { hits, contiguous: false };
}

/** The name cut into plain and emphasised pieces for display. */
export function highlightPieces(name: string, hits: readonly number[]): { text: string; hit: boolean }[] {
  const set = new Set(hits);
  const pieces: { text: string; hit: boolean }[] = [];
  for (let i = 0; i < name.length; i++) {
    const hit = set.has(i);
    const last = pieces[pieces.length - 1];
    if (last && last.hit === hit) last.text += name[i];
    else pieces.push({ text: name[i], hit });
  }
  return pieces;
}
