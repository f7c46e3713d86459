import type { ConflictBlock, ConflictFile, LineRange } from '../changes/conflict-file';
import type { ConflictStrategy } from '../shell/settings';

export const LARGE_FILE_CHARS = 40000;
export const CONTEXT_LINES = 25;
export const SHORT_STRETCH_LINES = 55;
export const CONFLICT_PROMPT_LIMIT = 160000;

export const PROMPT_TOO_LARGE =
  "This file's conflicts are too large to send to the AI. Resolve them by hand, or in smaller pieces with Edit.";

export const CONFLICT_SYSTEM_PROMPT = [
  'You resolve Git merge conflicts inside Tarn, a desktop Git client. The developer reviews every answer before anything is saved, so be accurate and honest about uncertainty.',
  '',
  'You receive one file. Each conflict is numbered and shows the CURRENT side (the branch being merged into), the INCOMING side (the branch being merged in) and, when available, the BASE (the common ancestor, i.e. what the code looked like before either side changed it). Use the BASE to understand what each side actually changed. Use the surrounding code to keep the result valid: matching brackets, no duplicated declarations, consistent names and types, valid JSON/YAML/CSS.',
  '',
  'For EVERY conflict, reply with exactly this block and nothing else:',
  '',
  '### CONFLICT <number>',
  'decision: current | incoming | both | merged | unsure',
  'reason: <one short sentence, in plain language, saying why>',
  '<<<RESOLUTION',
  '<only for "merged": the exact lines that replace the whole conflict, with the file\'s indentation>',
  'RESOLUTION>>>',
  '',
  'Decisions:',
  '- current: keep the current side exactly as it is.',
  '- incoming: keep the incoming side exactly as it is.',
  '- both: keep both sides, current first, exactly as they are (only when that is valid code as-is).',
  '- merged: you wrote a combined version. Put it between <<<RESOLUTION and RESOLUTION>>>. Never include conflict markers.',
  "- unsure: you can't decide safely; the developer will. Omit the RESOLUTION part.",
  '',
  'Omit the RESOLUTION part for every decision except merged. Do not run commands or read other files. Do not add any text before the first ### or after the last block.',
].join('\n');

export interface Criterion {
  id: ConflictStrategy;
  label: string;
  short: string;
  description: string;
  prompt: string;
}

export const CRITERIA: Criterion[] = [
  {
    id: 'combine',
    label: 'Combine both',
    short: 'keeps what both sides meant',
    description:
      'Keeps the intent of both sides. When the changes are compatible it merges them into one version; when they truly contradict each other, it leaves that conflict for you.',
    prompt:
      "Preserve the intent of BOTH sides. If the changes are compatible (different additions, a rename on one side and an edit on the other, etc.), write a merged version that includes both. If they genuinely contradict each other and you can't tell which is right, answer unsure.",
  },
  {
    id: 'current',
    label: 'Prefer current',
    short: 'your branch wins real clashes',
    description:
      "Merges compatible changes, but when both sides change the same thing in different ways, keeps the current branch's version (the one you're merging into).",
    prompt:
      "Merge compatible changes from both sides. When the two sides make contradicting changes to the same thing, keep the CURRENT side's version.",
  },
  {
    id: 'incoming',
    label: 'Prefer incoming',
    short: 'the incoming branch wins real clashes',
    description:
      "Merges compatible changes, but when both sides change the same thing in different ways, keeps the incoming branch's version (the one being merged in).",
    prompt:
      "Merge compatible changes from both sides. When the two sides make contradicting changes to the same thing, keep the INCOMING side's version.",
  },
  {
    id: 'careful',
    label: 'Only obvious ones',
    short: 'touches only the safe, obvious conflicts',
    description:
      'Resolves only conflicts with a clear answer (one side already contains the other, independent additions, whitespace or formatting). Anything that needs judgement is left for you.',
    prompt:
      'Be conservative. Resolve a conflict only when the answer is obvious: one side already contains the other, both sides add independent lines, or the difference is only whitespace/formatting/ordering. For anything that needs a judgement call, answer unsure.',
  },
];

export function criterionOf(id: ConflictStrategy): Criterion {
  return CRITERIA.find((c) => c.id === id) ?? CRITERIA[0];
}

export interface ConflictRequest {
  path: string;
  file: ConflictFile;
  /** Indexes of the conflicts to resolve. */
  targets: readonly number[];
  currentName: string;
  incomingName: string;
  rebase: boolean;
  strategy: ConflictStrategy;
  /** The developer's own rules, as typed. */
  instructions: string;
}

/** The file as sent: every conflict as a numbered placeholder, long unchanged stretches of a large file shortened. */
export function fileExcerpt(file: ConflictFile): string[] {
  const large = file.lines.join('\n').length > LARGE_FILE_CHARS;
  const out: string[] = [];
  file.blocks.forEach((block, i) => {
    if (block.kind === 'conflict') {
      out.push(`[[CONFLICT ${block.index + 1}]]`);
      return;
    }
    const lines = file.lines.slice(block.range[0], block.range[1]);
    if (!large || lines.length <= SHORT_STRETCH_LINES) {
      out.push(...lines);
      return;
    }
    const head = i === 0 ? 0 : CONTEXT_LINES;
    const tail = i === file.blocks.length - 1 ? 0 : CONTEXT_LINES;
    out.push(...lines.slice(0, head));
    out.push(`[… ${lines.length - head - tail} unchanged lines not shown …]`);
    out.push(...lines.slice(lines.length - tail));
  });
  return out;
}

function sideLines(file: ConflictFile, [start, end]: LineRange): string[] {
  return end > start ? file.lines.slice(start, end) : ['(empty: these lines were removed on this side)'];
}

function conflictSection(file: ConflictFile, conflict: ConflictBlock): string {
  const label = (text: string) => (text ? ` (${text})` : '');
  const lines = [`### CONFLICT ${conflict.index + 1}`, `--- CURRENT${label(conflict.oursLabel)} ---`, ...sideLines(file, conflict.ours)];
  if (conflict.base) lines.push('--- BASE (common ancestor) ---', ...sideLines(file, conflict.base));
  lines.push(`--- INCOMING${label(conflict.theirsLabel)} ---`, ...sideLines(file, conflict.theirs));
  return lines.join('\n');
}

/** The one user message of a conflict request, or the reason it cannot be sent. */
export function buildConflictPrompt(request: ConflictRequest): { ok: true; prompt: string } | { ok: false; error: string } {
  const { file, currentName, incomingName } = request;
  const sides = request.rebase
    ? `This is a rebase: CURRENT is ${currentName} (the branch being rebased onto) and INCOMING is ${incomingName} (the developer's own commit being replayed).`
    : `CURRENT is ${currentName}; INCOMING is ${incomingName}.`;
  let criterion = `Criterion: ${criterionOf(request.strategy).prompt}`;
  const rules = request.instructions.trim();
  if (rules) criterion += `\n\nThe developer's own rules (follow them, they take priority):\n${rules}`;
  const targets = request.targets.map((i) => file.conflicts[i]).filter((c): c is ConflictBlock => c !== undefined);
  const prompt = [
    `File: ${request.path}`,
    sides,
    criterion,
    `Resolve these conflicts: ${targets.map((c) => c.index + 1).join(', ')}.`,
    '',
    'The file, with each conflict shown as [[CONFLICT n]]:',
    '```',
    ...fileExcerpt(file),
    '```',
    '',
    'The conflicts:',
    '',
    targets.map((c) => conflictSection(file, c)).join('\n\n'),
  ].join('\n');
  if (prompt.length > CONFLICT_PROMPT_LIMIT) return { ok: false, error: PROMPT_TOO_LARGE };
  return { ok: true, prompt };
}
