export type DiffLineKind = 'hunk' | 'add' | 'del' | 'ctx';

export interface DiffLine {
  kind: DiffLineKind;
  /** The whole header for a hunk; otherwise the line without its sign. */
  text: string;
  oldNo: number | null;
  newNo: number | null;
  /** Index of this line in the highlighted text (all non-hunk lines); -1 for a hunk. */
  code: number;
}

export interface ParsedDiff {
  lines: DiffLine[];
  binary: boolean;
  adds: number;
  dels: number;
}

const HUNK_HEADER = /^@@ -(\d+)(?:,\d+)? \+(\d+)(?:,\d+)? @@/;

/** Reads the unified diff of one file as Git prints it. */
export function parseDiff(text: string): ParsedDiff {
  const lines: DiffLine[] = [];
  let binary = false;
  let inHunks = false;
  let oldNo = 0;
  let newNo = 0;
  let code = 0;
  let adds = 0;
  let dels = 0;

  for (const line of text.split('\n')) {
    if (line.startsWith('@@')) {
      inHunks = true;
      const match = HUNK_HEADER.exec(line);
      oldNo = match ? Number(match[1]) : 0;
      newNo = match ? Number(match[2]) : 0;
      lines.push({ kind: 'hunk', text: line, oldNo: null, newNo: null, code: -1 });
      continue;
    }
    if (!inHunks) {
      if (line.startsWith('Binary files')) binary = true;
      continue;
    }
    switch (line[0]) {
      case '+':
        lines.push({ kind: 'add', text: line.slice(1), oldNo: null, newNo: newNo++, code: code++ });
        adds++;
        break;
      case '-':
        lines.push({ kind: 'del', text: line.slice(1), oldNo: oldNo++, newNo: null, code: code++ });
        dels++;
        break;
      case ' ':
        lines.push({ kind: 'ctx', text: line.slice(1), oldNo: oldNo++, newNo: newNo++, code: code++ });
        break;
      default:
        // The "\ No newline at end of file" marker, and the empty piece after the last line feed.
        break;
    }
  }
  return { lines, binary, adds, dels };
}

/** The text the highlighter sees: every non-hunk line, in diff order, so constructs continue across lines. */
export function codeText(lines: readonly DiffLine[]): string {
  const out: string[] = [];
  for (const line of lines) if (line.kind !== 'hunk') out.push(line.text);
  return out.join('\n');
}

export type SplitRow =
  | { kind: 'hunk'; line: number }
  | { kind: 'pair'; left: number | null; right: number | null };

/**
 * Rows of the side-by-side table, as indexes into the parsed lines: each run of
 * deletions is paired line by line with the run of additions right after it.
 */
export function splitRows(lines: readonly DiffLine[]): SplitRow[] {
  const rows: SplitRow[] = [];
  let i = 0;
  while (i < lines.length) {
    const kind = lines[i].kind;
    if (kind === 'hunk') {
      rows.push({ kind: 'hunk', line: i++ });
    } else if (kind === 'ctx') {
      rows.push({ kind: 'pair', left: i, right: i });
      i++;
    } else {
      const delStart = i;
      while (i < lines.length && lines[i].kind === 'del') i++;
      const addStart = i;
      while (i < lines.length && lines[i].kind === 'add') i++;
      const dels = addStart - delStart;
      const adds = i - addStart;
      for (let k = 0; k < Math.max(dels, adds); k++) {
        rows.push({ kind: 'pair', left: k < dels ? delStart + k : null, right: k < adds ? addStart + k : null });
      }
    }
  }
  return rows;
}
