import { describe, expect, it } from 'vitest';
import { compareVersions } from './versions';

describe('compareVersions', () => {
  const cases: [string, string, string, number][] = [
    ['a trailing zero piece is no difference', '0.2.0', '0.2', 0],
    ['a leading v is ignored', 'v0.3.0', '0.2.0', 1],
    ['numbers compare as numbers, not text', '0.10.0', '0.9.9', 1],
    ['a release is newer than its pre-release', '0.2.0', '0.2.0-beta', 1],
    ['pre-release labels sort as text', '0.2.0-alpha', '0.2.0-beta', -1],
    ['equal labels are equal', '1.0.0-rc1', '1.0.0-rc1', 0],
    ['only the label up to a second dash counts', '1.0.0-rc1-build7', '1.0.0-rc1', 0],
    ['a piece that is not a number counts as 0', '1.x.2', '1.0.2', 0],
    ['a missing piece counts as 0', '1', '1.0.1', -1],
  ];
  it.each(cases)('%s', (_name, a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
    expect(compareVersions(b, a)).toBe(-expected || 0);
  });
});
