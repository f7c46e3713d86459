import { describe, expect, it, vi } from 'vitest';
import { connectionVerdict, runConnectionTest } from './connection-test';

describe('connection test verdict', () => {
  it.each([
    ['a plain answer', { answer: 'OK', millis: 1234 }, 'Connected in 1.2s: \u201cOK\u201d'],
    ['a padded answer under a second', { answer: '  OK\n', millis: 80 }, 'Connected in 0.1s: \u201cOK\u201d'],
    ['a long answer', { answer: 'x'.repeat(61), millis: 2000 }, `Connected in 2.0s: \u201c${'x'.repeat(60)}\u201d`],
    ['an answer of exactly 60', { answer: 'y'.repeat(60), millis: 50 }, `Connected in 0.1s: \u201c${'y'.repeat(60)}\u201d`],
  ])('succeeds with %s', (_name, outcome, text) => {
    expect(connectionVerdict(outcome)).toEqual({ ok: true, text });
  });

  it('fails with the core error text unchanged', () => {
    const text = 'Couldn\u2019t reach the AI provider. Check your connection or the server address. (refused)';
    expect(connectionVerdict({ error: text })).toEqual({ ok: false, text });
    expect(connectionVerdict({ error: new Error('boom') })).toEqual({ ok: false, text: 'boom' });
  });
});

describe('running the connection test', () => {
  it('sends the fixed request with low effort and no working folder, timing send to answer', async () => {
    const config = { provider: 'compatible' as const, model: 'm', baseUrl: 'http://127.0.0.1:1/v1' };
    const complete = vi.fn().mockResolvedValue('OK');
    const clock = [1000, 3450];
    const verdict = await runConnectionTest(config, complete, () => clock.shift()!);
    expect(complete).toHaveBeenCalledWith(
      config,
      'You are a connection test. Reply with exactly the word OK.',
      [{ role: 'user', content: 'Connection test' }],
      'low',
      null,
    );
    expect(verdict).toEqual({ ok: true, text: 'Connected in 2.5s: \u201cOK\u201d' });
  });

  it('turns a rejection into a failed verdict', async () => {
    const config = { provider: 'openai' as const, model: '', baseUrl: '' };
    const verdict = await runConnectionTest(config, vi.fn().mockRejectedValue('No API key is set.'));
    expect(verdict).toEqual({ ok: false, text: 'No API key is set.' });
  });
});
