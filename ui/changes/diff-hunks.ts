// The hunks of one file's diff as Git printed it, line by line, for making new
// diffs and patches out of it: each line keeps its exact text and its number as
// the diff parser counts lines (hunk headers included).

const HUNK_HEADER = /^@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@(.*)$/;

export type Sign = '+' | '-' | ' ';

export interface BodyLine {
  sign: Sign;
  /** The whole line as the diff holds it, sign included. */
  raw: string;
  /** The "\ No newline at end of file" line after it, as the diff holds it, or null. */
  marker: string | null;
  /** The line's index as the diff parser numbers lines. */
  index: number;
}

export interface Hunk {
  /** Old and new lines before the hunk. */
  oldBefore: number;
  newBefore: number;
  /** What follows the header's closing "@@": the enclosing function, say. */
  section: string;
  body: BodyLine[];
}

export interface FileDiff {
  header: string[];
  hunks: Hunk[];
}

/** Lines before a hunk's first line: a side with no lines names the line it comes after. */
const before = (start: number, count: number) => (count > 0 ? start - 1 : start);
const startOf = (linesBefore: number, count: number) => (count > 0 ? linesBefore + 1 : linesBefore);

/** Reads the diff of one file, numbering its lines as the diff parser does. */
export function readFileDiff(text: string): FileDiff {
  const raw = text.split('\n');
  const header: string[] = [];
  const hunks: Hunk[] = [];
  let index = 0;
  let hunk: Hunk | null = null;
  for (const line of raw) {
    if (line.startsWith('@@')) {
      const match = HUNK_HEADER.exec(line);
      const [oldStart, oldCount, newStart, newCount] = match
        ? [match[1], match[2] ?? '1', match[3], match[4] ?? '1'].map(Number)
        : [0, 0, 0, 0];
      hunk = { oldBefore: before(oldStart, oldCount), newBefore: before(newStart, newCount), section: match?.[5] ?? '', body: [] };
      hunks.push(hunk);
      index++;
      continue;
    }
    if (!hunk) {
      header.push(line);
      continue;
    }
    const sign = line[0];
    if (sign === '+' || sign === '-' || sign === ' ') {
      hunk.body.push({ sign, raw: line, marker: null, index: index++ });
    } else if (sign === '\\' && hunk.body.length > 0) {
      hunk.body[hunk.body.length - 1].marker = line;
    }
  }
  return { header, hunks };
}

/** A hunk header for sides of the given counts with the given numbers of lines before them. */
export function hunkHeader(oldBefore: number, oldCount: number, newBefore: number, newCount: number, section: string): string {
  const side = (linesBefore: number, count: number) =>
    count === 1 ? `${startOf(linesBefore, count)}` : `${startOf(linesBefore, count)},${count}`;
  return `@@ -${side(oldBefore, oldCount)} +${side(newBefore, newCount)} @@${section}`;
}

/** The old and new lines of a hunk. */
export function hunkCounts(body: readonly BodyLine[]): { oldCount: number; newCount: number } {
  let oldCount = 0;
  let newCount = 0;
  for (const line of body) {
    if (line.sign !== '+') oldCount++;
    if (line.sign !== '-') newCount++;
  }
  return { oldCount, newCount };
}
