import { describe, expect, it } from 'vitest';
import {
  closeQuestion,
  conversationFacts,
  conversationId,
  conversationTitle,
  explainQuestion,
  modelMessages,
  savedConversations,
  type Conversation,
} from './conversations';

const chat = (id: string, updatedAt: number, users = 1): Conversation => ({
  id,
  title: id,
  createdAt: 0,
  updatedAt,
  turns: Array.from({ length: users }, () => ({ role: 'user' as const, content: 'q', display: 'q' })),
});

describe('conversation titles and ids', () => {
  it.each([
    ['a short question', 'Why is the build red?', 'Why is the build red?'],
    ['runs of white space', '  What\n\n changed\there? ', 'What changed here?'],
    ['exactly 60 characters', 'a'.repeat(60), 'a'.repeat(60)],
    ['70 characters', 'b'.repeat(70), `${'b'.repeat(57)}…`],
    ['only spaces', '   \n ', 'New chat'],
  ])('titles %s', (_name, question, title) => {
    expect(conversationTitle(question)).toBe(title);
  });

  it('writes the time in base 36 and five random characters', () => {
    const picks = [0, 0.999, 0.5, 0.1, 0.36];
    expect(conversationId(1_700_000_000_000, () => picks.shift()!)).toBe(`${(1_700_000_000_000).toString(36)}-0zi3c`);
    expect(conversationId(Date.now())).toMatch(/^[0-9a-z]+-[0-9a-z]{5}$/);
  });
});

describe('saved conversations', () => {
  it('keeps the 50 most recently updated, newest first', () => {
    const chats = Array.from({ length: 51 }, (_, i) => chat(`c${i}`, 1000 + ((i * 7) % 51)));
    const saved = JSON.parse(savedConversations('/repo', 'c3', chats));
    expect(saved.version).toBe(1);
    expect(saved.repo).toBe('/repo');
    expect(saved.active).toBe('c3');
    expect(saved.chats).toHaveLength(50);
    expect(saved.chats.map((c: Conversation) => c.updatedAt)).toEqual([...Array(50).keys()].map((i) => 1050 - i));
    expect(saved.chats.some((c: Conversation) => c.updatedAt === 1000)).toBe(false);
  });

  it('sends the model no failed replies and nothing but role and content', () => {
    const messages = modelMessages([
      { role: 'user', content: 'q\n\nDIFF', display: 'q' },
      { role: 'assistant', content: 'Network down', error: true },
      { role: 'user', content: 'again', display: 'again' },
      { role: 'assistant', content: 'answer' },
    ]);
    expect(messages).toEqual([
      { role: 'user', content: 'q\n\nDIFF' },
      { role: 'user', content: 'again' },
      { role: 'assistant', content: 'answer' },
    ]);
  });
});

describe('conversation texts', () => {
  it.each([
    [1, false, '1 message'],
    [3, true, '3 messages · replying…'],
  ])('counts %i questions', (n, busy, text) => {
    expect(conversationFacts(chat('x', 0, n), busy)).toBe(text);
  });

  it('asks before closing and names commits', () => {
    expect(closeQuestion('Fix it')).toEqual({
      message: 'Close \u201cFix it\u201d? The conversation will be deleted.',
      title: 'Close conversation',
      okLabel: 'Close',
    });
    expect(explainQuestion({ shortHash: 'abc1234', subject: 'Add maps' })).toBe(
      'Explain commit abc1234 ("Add maps"): what it changes and why it likely matters.',
    );
  });
});
