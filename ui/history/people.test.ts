import { describe, expect, it } from 'vitest';
import { avatarHue, committerDiffers, initials, personTitle, relativeTime } from './people';

const NOW = 1_700_000_000;

describe('relativeTime', () => {
  it.each([
    [NOW - 30, 'just now'],
    [NOW - 60, '1 minute ago'],
    [NOW - 3 * 3600, '3 hours ago'],
    [NOW - 86_400, 'yesterday'],
    [NOW - 2 * 604_800, '2 weeks ago'],
    [NOW - 3 * 2_592_000, '3 months ago'],
    [NOW - 2 * 31_536_000, '2 years ago'],
    [NOW + 7200, 'in 2 hours'],
  ])('%i', (time, text) => {
    expect(relativeTime(time, NOW, 'en')).toBe(text);
  });
});

describe('avatars', () => {
  it('hashes the email, or the name without one', () => {
    // h = (h * 31 + code) as unsigned 32-bit: "ab" gives 97 * 31 + 98 = 3105, and 3105 mod 360 = 225.
    expect(avatarHue('Someone', 'ab')).toBe(225);
    expect(avatarHue('ab', '')).toBe(225);
    const long = 'a-rather-long-address@example.com';
    let h = 0;
    for (const c of long) h = Number((BigInt(h) * 31n + BigInt(c.charCodeAt(0))) % 2n ** 32n);
    expect(avatarHue('x', long)).toBe(h % 360);
  });

  it.each([
    ['Ada Lovelace', 'AL'],
    ['ada king lovelace', 'AL'],
    ['Plato', 'P'],
    ['  ', ''],
  ])('initials of %j', (name, text) => {
    expect(initials(name)).toBe(text);
  });

  it('titles and compares people', () => {
    expect(personTitle('Ada', 'ada@x')).toBe('Ada <ada@x>');
    expect(personTitle('Ada', '')).toBe('Ada');
    expect(committerDiffers('Ada', 'Ada@X.org', 'Ada', 'ada@x.org')).toBe(false);
    expect(committerDiffers('Ada', 'a@x', 'Bob', 'a@x')).toBe(true);
  });
});
