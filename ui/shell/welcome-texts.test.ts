import { describe, expect, it } from 'vitest';
import { groupCount, groupSummary, relativeAge } from './welcome-texts';

const now = 1_700_000_000_000;

describe('welcome texts', () => {
  it.each([
    [30_000, 'just now'],
    [90_000, '2m ago'],
    [59 * 60_000, '59m ago'],
    [90 * 60_000, '2h ago'],
    [23 * 3_600_000, '23h ago'],
    [36 * 3_600_000, '2d ago'],
  ])('an age of %i ms reads %s', (age, text) => {
    expect(relativeAge(now - age, now)).toBe(text);
  });

  it('summarises a group by its folder names and counts', () => {
    const group = { id: 'g1', name: 'Work', color: 'blue' as const, paths: ['/a/site', 'C:\\b\\api'] };
    expect(groupSummary(group)).toBe('site · api');
    expect(groupSummary({ ...group, paths: [] })).toBe('No repositories yet. Click to pick some');
    expect(groupCount(group, 0)).toBe('2 repos');
    expect(groupCount({ ...group, paths: ['/a'] }, 0)).toBe('1 repo');
    expect(groupCount(group, 1)).toBe('1 open');
  });
});
