import { describe, expect, it } from 'vitest';
import { errorText, normalizeFailure } from './errors';

describe('normalizeFailure', () => {
  it('takes an object with kind and message as the failure, filling missing fields with null', () => {
    expect(normalizeFailure({ kind: 'sso', message: 'Authorize', url: 'https://x.example/sso', host: 'x.example' })).toEqual({
      kind: 'sso',
      message: 'Authorize',
      url: 'https://x.example/sso',
      host: 'x.example',
      remote: null,
      transport: null,
    });
  });

  it.each([
    ['a string', 'fatal: unable to access', 'fatal: unable to access'],
    ['an Error', new Error('socket closed'), 'socket closed'],
    ['an object with only a message', { message: 'nope' }, 'nope'],
    ['a number', 42, '42'],
    ['null', null, 'null'],
  ])('turns %s into an other failure', (_name, value, message) => {
    expect(normalizeFailure(value)).toEqual({ kind: 'other', message, url: null, host: null, remote: null, transport: null });
    expect(errorText(value)).toBe(message);
  });
});
