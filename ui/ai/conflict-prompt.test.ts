import { describe, expect, it } from 'vitest';
import { buildConflictPrompt, CONFLICT_SYSTEM_PROMPT, fileExcerpt, type ConflictRequest } from './conflict-prompt';
import { parseConflictFile } from '../changes/conflict-file';

const lines = (prefix: string, n: number) => Array.from({ length: n }, (_, i) => `${prefix} ${i + 1}`);

function request(text: string, extra: Partial<ConflictRequest> = {}): ConflictRequest {
  return {
    path: 'src/app.ts',
    file: parseConflictFile(text)!,
    targets: [0],
    currentName: 'main',
    incomingName: 'feature',
    rebase: false,
    strategy: 'combine',
    instructions: '',
    ...extra,
  };
}

const SMALL = 'top\n<<<<<<< HEAD\nours\n||||||| base\nold\n=======\n>>>>>>> feature\nbottom\n';

describe('conflict prompt', () => {
  it('writes the file, its sides and the criterion', () => {
    const built = buildConflictPrompt(request(SMALL, { instructions: '  Keep imports sorted. ' }));
    expect(built).toEqual({
      ok: true,
      prompt: [
        'File: src/app.ts',
        'CURRENT is main; INCOMING is feature.',
        "Criterion: Preserve the intent of BOTH sides. If the changes are compatible (different additions, a rename on one side and an edit on the other, etc.), write a merged version that includes both. If they genuinely contradict each other and you can't tell which is right, answer unsure.",
        '',
        "The developer's own rules (follow them, they take priority):",
        'Keep imports sorted.',
        'Resolve these conflicts: 1.',
        '',
        'The file, with each conflict shown as [[CONFLICT n]]:',
        '```',
        'top',
        '[[CONFLICT 1]]',
        'bottom',
        '',
        '```',
        '',
        'The conflicts:',
        '',
        '### CONFLICT 1',
        '--- CURRENT (HEAD) ---',
        'ours',
        '--- BASE (common ancestor) ---',
        'old',
        '--- INCOMING (feature) ---',
        '(empty: these lines were removed on this side)',
      ].join('\n'),
    });
  });

  it('names the sides of a rebase and lists only the targets', () => {
    const text = '<<<<<<<\na\n=======\nb\n>>>>>>>\nmid\n<<<<<<<\nc\n=======\nd\n>>>>>>>\n';
    const built = buildConflictPrompt(request(text, { rebase: true, targets: [1], strategy: 'careful' }));
    if (!built.ok) throw new Error(built.error);
    expect(built.prompt).toContain(
      "This is a rebase: CURRENT is main (the branch being rebased onto) and INCOMING is feature (the developer's own commit being replayed).\nCriterion: Be conservative.",
    );
    expect(built.prompt).toContain('Resolve these conflicts: 2.\n');
    expect(built.prompt).toContain('[[CONFLICT 1]]\nmid\n[[CONFLICT 2]]');
    expect(built.prompt).toMatch(/The conflicts:\n\n### CONFLICT 2\n--- CURRENT ---\nc\n--- INCOMING ---\nd$/);
  });

  it('shortens the long stretches of a large file to 25 lines around its conflict', () => {
    const before = lines('x'.repeat(80) + ' before', 500);
    const after = lines('after', 500);
    const text = [...before, '<<<<<<< HEAD', 'a', '=======', 'b', '>>>>>>> other', ...after].join('\n');
    const excerpt = fileExcerpt(parseConflictFile(text)!);
    expect(excerpt).toEqual([
      '[… 475 unchanged lines not shown …]',
      ...before.slice(475),
      '[[CONFLICT 1]]',
      ...after.slice(0, 25),
      '[… 475 unchanged lines not shown …]',
    ]);
  });

  it('sends a stretch of 55 lines whole and one of 56 shortened in a large file', () => {
    const filler = ['x'.repeat(40001)];
    const conflict = ['<<<<<<<', 'a', '=======', 'b', '>>>>>>>'];
    const text = [...filler, ...conflict, ...lines('m', 55), ...conflict, ...lines('n', 56), ...conflict, 'end'].join('\n');
    const excerpt = fileExcerpt(parseConflictFile(text)!);
    expect(excerpt).toContain('m 55');
    expect(excerpt.filter((l) => l.startsWith('[…'))).toEqual(['[… 6 unchanged lines not shown …]']);
    expect(excerpt).toContain('n 25');
    expect(excerpt).not.toContain('n 26');
    expect(excerpt).toContain('n 32');
  });

  it('refuses a prompt over 160000 characters', () => {
    const text = `<<<<<<<\n${'a'.repeat(160000)}\n=======\nb\n>>>>>>>\n`;
    expect(buildConflictPrompt(request(text))).toEqual({
      ok: false,
      error: "This file's conflicts are too large to send to the AI. Resolve them by hand, or in smaller pieces with Edit.",
    });
  });

  it('asks for one block per conflict', () => {
    const lines = CONFLICT_SYSTEM_PROMPT.split('\n');
    expect(lines).toHaveLength(21);
    expect(lines.slice(6, 12)).toEqual([
      '### CONFLICT <number>',
      'decision: current | incoming | both | merged | unsure',
      'reason: <one short sentence, in plain language, saying why>',
      '<<<RESOLUTION',
      '<only for "merged": the exact lines that replace the whole conflict, with the file\'s indentation>',
      'RESOLUTION>>>',
    ]);
  });
});
