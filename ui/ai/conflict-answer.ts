import type { Choice } from '../changes/conflict-file';

export type Decision = 'current' | 'incoming' | 'both' | 'merged' | 'unsure';

export interface ConflictAnswer {
  decision: Decision;
  reason: string;
  lines: string[] | null;
}

/** What one answered conflict turns into for the conflict view; `answer` is `unsure` whenever there is no choice. */
export interface ConflictOutcome {
  choice: Choice | null;
  custom: string[] | null;
  answer: ConflictAnswer;
  /** Set when the user made the choice rather than the AI. */
  byHand?: true;
}

export const BAD_FORMAT = "The AI didn't answer in the expected format. Try again, or pick another model in Settings → AI.";
export const NO_ANSWER_REASON = "The AI didn't answer for this conflict.";
export const UNUSABLE_MERGE_REASON = "The suggested merge wasn't usable.";

const DECISIONS: readonly string[] = ['current', 'incoming', 'both', 'merged', 'unsure'];
const HEADER = /^#{2,4} *CONFLICT +(\d+) *$/gim;
const DECISION = /^[ \t*]*decision\**:[ \t*]*([A-Za-z]+)/im;
const REASON = /^[ \t*]*\**reason\**:(.*)$/im;
const FENCED = /^`{3,}[^\n]*\n([\s\S]*?)\n?`{3,}[ \t]*$/;
const MARKER_LINE = /^(?:<{7}|={7}|>{7}|\|{7})(?:\s|$)/;

/** The replacement lines between the section's resolution markers, or null without them. */
function resolutionLines(section: string): string[] | null {
  const open = section.indexOf('<<<RESOLUTION');
  if (open < 0) return null;
  const lineEnd = section.indexOf('\n', open);
  if (lineEnd < 0) return null;
  const close = section.indexOf('RESOLUTION>>>', lineEnd + 1);
  if (close < 0) return null;
  let text = section.slice(lineEnd + 1, close).replace(/\n$/, '');
  const fenced = FENCED.exec(text);
  if (fenced) text = fenced[1];
  return text === '' ? [] : text.split('\n');
}

/** The model's answer by conflict number; a later section for the same number wins. */
export function parseConflictAnswer(answer: string): Map<number, ConflictAnswer> {
  const text = answer.replace(/\r\n/g, '\n');
  const headers = [...text.matchAll(HEADER)];
  const answers = new Map<number, ConflictAnswer>();
  headers.forEach((header, i) => {
    const start = header.index + header[0].length;
    const section = text.slice(start, headers[i + 1]?.index ?? text.length);
    const word = DECISION.exec(section)?.[1].toLowerCase() ?? '';
    const decision = (DECISIONS.includes(word) ? word : 'unsure') as Decision;
    const reason = (REASON.exec(section)?.[1] ?? '').replace(/\*/g, '').trim();
    answers.set(Number(header[1]), { decision, reason, lines: resolutionLines(section) });
  });
  return answers;
}

const CHOICES: Partial<Record<Decision, ConflictOutcome['choice']>> = { current: 'ours', incoming: 'theirs', both: 'both' };

/** One answer as the view's outcome: a merge that is missing or still holds marker lines is left for the user. */
export function outcomeOf(answer: ConflictAnswer | undefined): ConflictOutcome {
  if (!answer) return { choice: null, custom: null, answer: { decision: 'unsure', reason: NO_ANSWER_REASON, lines: null } };
  const side = CHOICES[answer.decision];
  if (side) return { choice: side, custom: null, answer };
  if (answer.decision === 'merged') {
    const lines = answer.lines;
    if (lines && !lines.some((line) => MARKER_LINE.test(line))) return { choice: 'custom', custom: lines, answer };
    return { choice: null, custom: null, answer: { ...answer, decision: 'unsure', reason: answer.reason || UNUSABLE_MERGE_REASON } };
  }
  return { choice: null, custom: null, answer };
}

const AI_LABELS: Record<Decision, string> = {
  current: 'kept current',
  incoming: 'kept incoming',
  both: 'kept both',
  merged: 'merged both sides',
  unsure: 'left for you',
};

/** What a decided conflict's header says after "AI ". */
export function aiLabel(decision: Decision): string {
  return AI_LABELS[decision];
}
