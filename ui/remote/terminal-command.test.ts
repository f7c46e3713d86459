import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { terminalCommand } from './terminal-command';

describe('terminalCommand', () => {
  it.each([
    ['/home/ana/project', 'fetch', 'cd "/home/ana/project" && git fetch'],
    ['/home/ana/my project', 'push', 'cd "/home/ana/my project" && git push'],
    ["/home/ana/it's", 'pull', `cd "/home/ana/it's" && git pull`],
    [null, 'fetch', 'cd "." && git fetch'],
    ['/tmp/a"; touch x; "', 'push', `cd '/tmp/a"; touch x; "' && git push`],
    ['/tmp/$(touch x)', 'push', "cd '/tmp/$(touch x)' && git push"],
    ['/tmp/`touch x`', 'push', "cd '/tmp/`touch x`' && git push"],
    ['C:\\Users\\ana\\repo', 'fetch', "cd 'C:\\Users\\ana\\repo' && git fetch"],
    ["/tmp/it's $HOME", 'pull', "cd '/tmp/it'\\''s $HOME' && git pull"],
  ] as const)('%s', (path, op, command) => {
    expect(terminalCommand(path, op)).toBe(command);
  });

  // The shell itself is the judge: each hostile folder name is made for real, the command
  // is run with `git` replaced by `pwd`, and nothing but the change of folder may happen.
  const root = mkdtempSync(join(tmpdir(), 'tarn-quote-'));
  afterAll(() => rmSync(root, { recursive: true, force: true }));

  it.each([
    'a"; touch marker; "',
    '$(touch marker)',
    '`touch marker`',
    "it's $(touch marker)",
    'back\\slash \\"; touch marker; #',
    "q'; touch marker; '",
    'bang !!',
  ])('makes the shell enter %s and run nothing else', (name) => {
    const folder = join(root, name);
    mkdirSync(folder, { recursive: true });
    const command = terminalCommand(folder, 'fetch').replace(/&& git fetch$/, '&& pwd');
    const output = execFileSync('/bin/sh', ['-c', command], { cwd: root, encoding: 'utf8' });
    expect(output.trimEnd()).toBe(folder);
    expect(readdirSync(root)).not.toContain('marker');
    expect(readdirSync(folder)).toEqual([]);
  });
});
