import { describe, expect, it } from 'vitest';
import { parseCommitAnswer } from './commit-answer';

describe('commit answers', () => {
  it.each([
    ['a plain message', 'Add orbit speeds\n\n- Planets move at their own pace', 'Add orbit speeds', '- Planets move at their own pace'],
    ['a summary alone, CRLF and spaces', '  Fix typo in README\r\n', 'Fix typo in README', ''],
    [
      'a preamble and a fenced block',
      "Here's a commit message:\n\n```text\nAdd dark mode\n\n- Follow the system theme\n```",
      'Add dark mode',
      '- Follow the system theme',
    ],
    [
      'a command with two message arguments',
      'git commit -m "Add login" -m "Users can sign in with a token"',
      'Add login',
      'Users can sign in with a token',
    ],
    [
      'a command in a fence with escapes',
      '```bash\ngit commit --message="Quote \\"it\\" right" -m $\'- one\\n- two\'\n```',
      'Quote "it" right',
      '- one\n- two',
    ],
    ['a single-quoted argument', "Run: git commit -m 'Tidy up'", 'Tidy up', ''],
    ['a label in bold', '**Commit message:** Bump the version\n\n- For the release', 'Bump the version', '- For the release'],
    ['a Subject label', 'Subject: Speed up the log\nBody line', 'Speed up the log', 'Body line'],
    ['a heading in bold and quotes', '# **"Rename the settings page"**', 'Rename the settings page', ''],
    ['a quoted message', '"Add tests\n\n- For the parser\n"', 'Add tests', '- For the parser'],
    ['a preamble with OK', 'OK, here it is:\nMove files', 'Move files', ''],
    ['a preamble word inside another word', 'Okaying: first line\nsecond', 'Okaying: first line', 'second'],
    ['an empty answer', '   ', '', ''],
  ])('reads %s', (_name, answer, summary, description) => {
    expect(parseCommitAnswer(answer, 4)).toEqual({ summary, description });
  });

  it('keeps four of six bullets and drops the text after the fourth', () => {
    const answer = 'Rework the sync\n\n- one\n- two\n* three\n• four\nSome closing words\n- five\n- six';
    expect(parseCommitAnswer(answer, 4).description).toBe('- one\n- two\n* three\n• four');
    expect(parseCommitAnswer('S\n\n- a\n- b\n- c\n- d\n- e\n- f', 4).description).toBe('- a\n- b\n- c\n- d');
  });

  it('keeps text between bullets under the limit, and everything without a limit', () => {
    const answer = 'S\n\n- a\n  continued\n- b\n\nA note.';
    expect(parseCommitAnswer(answer, 4).description).toBe('- a\n  continued\n- b\n\nA note.');
    const six = 'S\n\n- a\n- b\n- c\n- d\n- e\n- f';
    expect(parseCommitAnswer(six).description).toBe('- a\n- b\n- c\n- d\n- e\n- f');
  });
});
