import { describe, expect, it } from 'vitest';
import { cloneDestination, cloneNameError, derivedCloneName, joinDestination, pathError, refNameError } from './name-rules';

const INVALID = "That isn't a valid branch name.";

describe('refNameError', () => {
  it.each([
    ['', 'Branch name is required.'],
    ['   ', 'Branch name is required.'],
    ['my branch', "Spaces aren't allowed \u2014 try a dash instead."],
    ['a:b', "These characters aren't allowed: ~ ^ : ? * [ \\"],
    ['a\\b', "These characters aren't allowed: ~ ^ : ? * [ \\"],
    ['feature..x', INVALID],
    ['-x', INVALID],
    ['x/', INVALID],
    ['x.lock', INVALID],
    ['@', INVALID],
    ['a@{b', INVALID],
    ['a//b', INVALID],
    ['/a', INVALID],
    ['a.', INVALID],
    [' feature/ok ', null],
  ])('%j', (name, expected) => {
    expect(refNameError(name, 'Branch')).toBe(expected);
  });

  it('names the kind', () => {
    expect(refNameError('', 'Tag')).toBe('Tag name is required.');
    expect(refNameError('x.lock', 'Tag')).toBe("That isn't a valid tag name.");
  });
});

describe('pathError', () => {
  it.each([
    ['', 'A name is required.'],
    ['a/../b', 'Paths must stay inside the repository.'],
    ['..\\x', 'Paths must stay inside the repository.'],
    ['C:x', 'Use a path relative to the repository.'],
    ['/abs', 'Use a path relative to the repository.'],
    ['\\abs', 'Use a path relative to the repository.'],
    ['a|b', `These characters aren't allowed: < > : " | ? *`],
    ['project', null],
    ['nested/folder', null],
  ])('%j', (name, expected) => {
    expect(pathError(name)).toBe(expected);
  });
});

describe('clone names', () => {
  it.each([
    ['https://example.com/team/project.git/', 'project'],
    ['git@example.com:team/app.git', 'app'],
    ['host:repo', 'repo'],
    ['C:\\repos\\tool.git\\', 'tool'],
    ['  ', ''],
  ])('derives %j as %j', (url, name) => {
    expect(derivedCloneName(url)).toBe(name);
  });

  it('needs a folder name when none can be derived', () => {
    expect(cloneNameError('', '')).toBe('Enter a folder name.');
    expect(cloneNameError('mine', '')).toBeNull();
  });

  it('refuses an address whose derived name leaves the chosen folder', () => {
    expect(cloneNameError('', '/srv/git/project/..')).toBe('Paths must stay inside the repository.');
    expect(cloneNameError('safe', '/srv/git/project/..')).toBeNull();
  });

  it('applies the path rule to a typed name', () => {
    expect(cloneNameError('../x', 'https://e.com/p.git')).toBe('Paths must stay inside the repository.');
  });

  it('joins with the parent separator style', () => {
    expect(cloneDestination('C:\\work', '', 'https://e.com/project.git/')).toBe('C:\\work\\project');
    expect(cloneDestination('/home/me/', ' mine ', 'https://e.com/project.git')).toBe('/home/me/mine');
    expect(joinDestination('/tmp//', 'new')).toBe('/tmp/new');
  });
});
