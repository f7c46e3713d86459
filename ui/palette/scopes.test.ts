import { describe, expect, it } from 'vitest';
import { cycleScope, placeholderFor, scopeFromTyping } from './scopes';

describe('scopeFromTyping', () => {
  it.each([
    ['@main', { scope: 'branches', query: 'main' }],
    ['>  push', { scope: 'actions', query: 'push' }],
    ['#fix login', { scope: 'commits', query: 'fix login' }],
    ['/', { scope: 'files', query: '' }],
    ['main@', null],
    [' @main', null],
    ['', null],
  ] as const)('%j', (text, expected) => {
    expect(scopeFromTyping(text)).toEqual(expected);
  });
});

describe('cycling and placeholders', () => {
  it('cycles All, Actions, Branches, Commits, Files, wrapping both ways', () => {
    expect(cycleScope('all', 1)).toBe('actions');
    expect(cycleScope('files', 1)).toBe('all');
    expect(cycleScope('all', -1)).toBe('files');
  });

  it('names the scope in the placeholder', () => {
    expect(placeholderFor('all')).toBe('Jump to a branch, commit, file or action…');
    expect(placeholderFor('actions')).toBe('Search actions…');
  });
});
