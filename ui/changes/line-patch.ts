/**
 * Patches made from part of a file's diff, for staging, unstaging or discarding
 * the lines a user picked.
 *
 * The patch is cut from the diff text as Git printed it; lines are named by their
 * index as the diff parser numbers them (hunk headers and the lines of hunks).
 * A `forward` patch is applied as it reads (staging from the unstaged diff): an
 * unpicked addition is left out and an unpicked deletion becomes context. A
 * `reverse` patch is applied backwards (unstaging from the staged diff,
 * discarding from the unstaged diff), so its new side must stay the file as it
 * is: an unpicked addition becomes context and an unpicked deletion is left out.
 * Hunk headers are counted again, hunks with nothing picked are left out, and
 * every kept line, its carriage return and its "\ No newline at end of file"
 * marker are copied as they are. The `index` line is dropped (its blob names
 * would not match a partial patch; Git does not need it for text).
 *
 * What each kind of file gives:
 * - Modified file: a patch of the picked lines. A mode change is left out, in
 *   either direction: line actions change lines only.
 * - New file (the diff of an untracked or newly added file, against /dev/null):
 *   staging part of it keeps `new file mode`, so Git creates the file in the
 *   index with the picked lines only. Reversed (unstaging or discarding part of
 *   it), the lines not picked must stay, so the patch becomes a change of the
 *   existing file; picking every line keeps the removal of the whole file.
 * - Deleted file: staging part of the deletion becomes a change of the file
 *   that removes the picked lines and keeps the others; picking every line keeps
 *   the deletion. Reversed, the patch stays a deletion of the picked lines only,
 *   so Git brings the file back holding just those lines.
 * - Renamed or copied file: staging keeps the rename with the picked lines.
 *   Reversed, the patch is a change of the new path alone: the rename stays and
 *   only the picked lines go back.
 * - Binary files, conflicted files (combined diffs), submodules and text that
 *   is not a diff: nothing can be picked (`canPickLines` is false).
 *
 * A last line without a line feed needs one once a line follows it. Staging
 * lines after an unpicked last line therefore removes that line and adds it
 * back with its line feed; a picked last line restored before kept lines, in
 * reverse, is restored with a line feed.
 */

import { hunkHeader, readFileDiff, type BodyLine, type Sign } from './diff-hunks';

export type PatchDirection = 'forward' | 'reverse';

const UNPATCHABLE_HEADER = /^(diff --cc |diff --combined |Binary files |GIT binary patch|(?:new file |deleted file |new |old )?mode 160000|index \S+ 160000)/;

/** Whether lines of this diff can be picked: a text diff of one ordinary file, with hunks. */
export function canPickLines(text: string | null): boolean {
  if (!text || !text.startsWith('diff --git ')) return false;
  // Only the header is read: this is asked of every diff shown, however long.
  const firstHunk = text.indexOf('\n@@');
  if (firstHunk < 0) return false;
  return !text.slice(0, firstHunk).split('\n').some((line) => UNPATCHABLE_HEADER.test(line));
}

/** A file's name as the other side's header line would write it: `a/` for `b/`, or back, quoted or not. */
function otherSide(name: string, from: 'a' | 'b', to: 'a' | 'b'): string {
  if (name.startsWith(`${from}/`)) return `${to}/${name.slice(2)}`;
  if (name.startsWith(`"${from}/`)) return `"${to}/${name.slice(3)}`;
  return name;
}

/** A name without the tab Git writes after a name holding a space. */
function withoutTab(name: string): string {
  return name.endsWith('\t') ? name.slice(0, -1) : name;
}

const DROPPED_HEADER = /^(index |old mode |new mode )/;
const RENAME_HEADER = /^(similarity index |dissimilarity index |rename from |rename to |copy from |copy to )/;
const NO_FILE = '/dev/null';

/**
 * The header of the patch: `oldGone` and `newGone` say whether the patch's old
 * and new sides are no file at all.
 */
function patchHeader(header: readonly string[], direction: PatchDirection, oldGone: boolean, newGone: boolean): string[] {
  const oldName = header.find((line) => line.startsWith('--- '))?.slice(4) ?? NO_FILE;
  const newName = header.find((line) => line.startsWith('+++ '))?.slice(4) ?? NO_FILE;
  // Reversed, a rename or copy is undone in its lines only: the patch names the new path alone.
  const onNewPath = direction === 'reverse' && newName !== NO_FILE && header.some((line) => RENAME_HEADER.test(line));
  const out: string[] = [];
  for (const line of header) {
    if (DROPPED_HEADER.test(line) || (onNewPath && RENAME_HEADER.test(line))) continue;
    if (line.startsWith('new file mode ') && !oldGone) continue;
    if (line.startsWith('deleted file mode ') && !newGone) continue;
    if (line.startsWith('diff --git ') && onNewPath) {
      out.push(`diff --git ${withoutTab(otherSide(newName, 'b', 'a'))} ${withoutTab(newName)}`);
    } else if (line.startsWith('--- ')) {
      // A side that was no file takes its name from the other side's line.
      const name = onNewPath || oldName === NO_FILE ? otherSide(newName, 'b', 'a') : oldName;
      out.push(`--- ${oldGone ? NO_FILE : name}`);
    } else if (line.startsWith('+++ ')) {
      const name = newName === NO_FILE ? otherSide(oldName, 'a', 'b') : newName;
      out.push(`+++ ${newGone ? NO_FILE : name}`);
    } else {
      out.push(line);
    }
  }
  return out;
}

interface BuiltHunk {
  lines: string[];
  oldCount: number;
  newCount: number;
  changes: number;
}

/** The lines of one hunk with only the picked changes, and its counts. */
function cutHunk(body: readonly BodyLine[], picked: (index: number) => boolean, direction: PatchDirection): BuiltHunk {
  const built: BuiltHunk = { lines: [], oldCount: 0, newCount: 0, changes: 0 };
  const keep = (sign: Sign, line: BodyLine, marker: string | null) => {
    built.lines.push(sign + line.raw.slice(1));
    if (marker !== null) built.lines.push(marker);
    if (sign !== '+') built.oldCount++;
    if (sign !== '-') built.newCount++;
    if (sign !== ' ') built.changes++;
  };
  const forward = direction === 'forward';
  for (let i = 0; i < body.length; i++) {
    const line = body[i];
    const isPicked = line.sign !== ' ' && picked(line.index);
    if (line.sign === ' ' || isPicked) {
      // Reversed, a restored last line followed by kept lines needs its line feed back.
      const needsFeed = !forward && line.sign === '-' && line.marker !== null && keptOnOldSideAfter(body, i, picked);
      keep(line.sign, line, needsFeed ? null : line.marker);
    } else if (forward && line.sign === '-') {
      if (line.marker !== null && body.slice(i + 1).some((l) => l.sign === '+' && picked(l.index))) {
        // The old last line stays, but picked lines come after it: it gets its line feed.
        keep('-', line, line.marker);
        keep('+', line, null);
      } else {
        keep(' ', line, line.marker);
      }
    } else if (!forward && line.sign === '+') {
      keep(' ', line, line.marker);
    }
  }
  return built;
}

function keptOnOldSideAfter(body: readonly BodyLine[], at: number, picked: (index: number) => boolean): boolean {
  return body.slice(at + 1).some((l) => l.sign === ' ' || (l.sign === '+' && !picked(l.index)) || (l.sign === '-' && picked(l.index)));
}

/**
 * The patch that applies only the picked lines of a file's diff `text`, in
 * `direction`; null when nothing picked changes anything.
 */
export function buildLinePatch(text: string, picked: ReadonlySet<number>, direction: PatchDirection): string | null {
  if (!canPickLines(text)) return null;
  const { header, hunks } = readFileDiff(text);
  const isPicked = (index: number) => picked.has(index);
  const oldIsFile = header.some((line) => line.startsWith('--- ') && line !== '--- /dev/null');
  const newIsFile = header.some((line) => line.startsWith('+++ ') && line !== '+++ /dev/null');

  const out: string[] = [];
  // New lines minus old lines of the hunks kept so far: how far later hunks move.
  let shift = 0;
  let oldLines = 0;
  let newLines = 0;
  for (const hunk of hunks) {
    const built = cutHunk(hunk.body, isPicked, direction);
    if (built.changes === 0) continue;
    // The side the patch is applied to keeps its numbers; the other moves by the kept hunks.
    const [oldBefore, newBefore] =
      direction === 'forward' ? [hunk.oldBefore, hunk.oldBefore + shift] : [hunk.newBefore - shift, hunk.newBefore];
    out.push(hunkHeader(oldBefore, built.oldCount, newBefore, built.newCount, hunk.section), ...built.lines);
    shift += built.newCount - built.oldCount;
    oldLines += built.oldCount;
    newLines += built.newCount;
  }
  if (out.length === 0) return null;
  // The side the patch is applied to is the file as it is; the other side is
  // no file only when it was none and nothing of it is left.
  const oldGone = !oldIsFile && (direction === 'forward' || oldLines === 0);
  const newGone = !newIsFile && (direction === 'reverse' || newLines === 0);
  return [...patchHeader(header, direction, oldGone, newGone), ...out, ''].join('\n');
}

/** The indexes of the added and deleted lines of the hunk whose header is line `hunk`, as `lines` numbers them. */
export function hunkChanges(lines: { readonly length: number; kind(index: number): string }, hunk: number): number[] {
  const changes: number[] = [];
  for (let i = hunk + 1; i < lines.length && lines.kind(i) !== 'hunk'; i++) {
    const kind = lines.kind(i);
    if (kind === 'add' || kind === 'del') changes.push(i);
  }
  return changes;
}
