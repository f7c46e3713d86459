import { hunkCounts, hunkHeader, readFileDiff } from './diff-hunks';
import type { LineAction } from './line-actions';

/**
 * The diff a file's row shows once whole hunks of it were staged, unstaged or
 * discarded, worked out from the diff shown before: the other hunks, with the
 * numbers of the side that changed moved by the hunks taken out. Git prints the
 * same hunks then, since the lines around them did not change; only the `index`
 * line's blob names differ (see `sameDiff`). Null when it cannot be known that
 * way: lines picked out of a hunk (Git may cut the rest into other hunks), a
 * new, deleted or renamed file, or no hunk left (the row goes away).
 */
export function diffAfter(text: string, picked: ReadonlySet<number>, action: LineAction): string | null {
  const { header, hunks } = readFileDiff(text);
  if (header.some((line) => /^(--- \/dev\/null|\+\+\+ \/dev\/null|rename from |copy from )/.test(line))) return null;
  const out: string[] = [];
  // Staging changes the index, the old side of the unstaged diff; unstaging the
  // index, the new side of the staged diff; discarding the working file, the new side.
  const movesOld = action === 'stage';
  let shift = 0;
  for (const hunk of hunks) {
    const changes = hunk.body.filter((line) => line.sign !== ' ');
    const taken = changes.filter((line) => picked.has(line.index)).length;
    const { oldCount, newCount } = hunkCounts(hunk.body);
    if (taken === changes.length) {
      shift += newCount - oldCount;
      continue;
    }
    if (taken > 0) return null;
    const [oldBefore, newBefore] = movesOld ? [hunk.oldBefore + shift, hunk.newBefore] : [hunk.oldBefore, hunk.newBefore - shift];
    out.push(hunkHeader(oldBefore, oldCount, newBefore, newCount, hunk.section));
    for (const line of hunk.body) {
      out.push(line.raw);
      if (line.marker !== null) out.push(line.marker);
    }
  }
  if (out.length === 0) return null;
  return [...header.filter((line) => line !== ''), ...out, ''].join('\n');
}

/** The text before the first hunk, without its `index` line, and the rest. */
function parts(diff: string): [header: string, hunks: string] {
  const at = diff.indexOf('\n@@');
  const head = at < 0 ? diff : diff.slice(0, at);
  return [
    head
      .split('\n')
      .filter((line) => !line.startsWith('index '))
      .join('\n'),
    at < 0 ? '' : diff.slice(at),
  ];
}

/** Whether two texts are the same diff but for the blob names of their `index` lines. */
export function sameDiff(a: string, b: string): boolean {
  if (a === b) return true;
  const [headA, hunksA] = parts(a);
  const [headB, hunksB] = parts(b);
  return hunksA === hunksB && headA === headB;
}
