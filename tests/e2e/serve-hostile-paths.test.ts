import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { git } from './git-fixture';
import { serveTarn, type ServedTarn } from './tarn-serve';

// A cloned repository whose links lead out of it, reached as a page would reach it: every call
// over the served bridge with this launch's key.
let tarn: ServedTarn;
let root: string;
let clone: string;

beforeAll(async () => {
  root = mkdtempSync('/var/tmp/tarn-links-');
  writeFileSync(join(root, 'victim.txt'), 'secret\n');
  mkdirSync(join(root, 'outside'));
  writeFileSync(join(root, 'outside/secret.txt'), 'outside\n');
  const source = join(root, 'source');
  mkdirSync(source);
  git(source, 'init', '-q', '-b', 'main');
  writeFileSync(join(source, 'readme.md'), 'inside\n');
  symlinkSync('../victim.txt', join(source, 'notes.md'));
  symlinkSync('..', join(source, 'up'));
  symlinkSync('../outside', join(source, 'linkdir'));
  git(source, 'add', '-A');
  git(source, 'commit', '-q', '-m', 'links');
  git(root, 'clone', '-q', 'source', 'clone');
  clone = join(root, 'clone');
  tarn = await serveTarn();
});

afterAll(async () => {
  await tarn?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

async function invoke(cmd: string, args: Record<string, unknown>) {
  const response = await fetch(`${tarn.origin}/api/invoke`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Tarn-Key': tarn.key },
    body: JSON.stringify({ cmd, args: { path: clone, ...args } }),
  });
  return (await response.json()) as { ok: boolean; value?: unknown; error?: unknown };
}

describe('the served bridge with a repository whose links lead outside', () => {
  it('refuses every call that would reach outside and leaves the outside files alone', async () => {
    const cases: [string, Record<string, unknown>][] = [
      ['read_file', { file: 'notes.md' }],
      ['read_file_base64', { file: 'up/victim.txt' }],
      ['write_file', { file: 'notes.md', content: 'pwned' }],
      ['create_file', { file: 'up/planted.txt' }],
      ['rename_path', { from: 'readme.md', to: 'linkdir/moved.txt' }],
      ['delete_path', { target: 'linkdir/secret.txt' }],
      ['get_file_diff', { file: 'up/victim.txt', staged: false, untracked: true, ignoreWhitespace: false }],
    ];
    for (const [cmd, args] of cases) {
      expect([cmd, await invoke(cmd, args)]).toEqual([cmd, { ok: false, error: 'Paths must stay inside the repository.' }]);
    }
    const nul = await invoke('write_file', { path: `${join(root, 'victim.txt')}\u0000`, file: 'x', content: 'pwned' });
    expect(nul.ok).toBe(false);

    expect(readFileSync(join(root, 'victim.txt'), 'utf8')).toBe('secret\n');
    expect(readFileSync(join(root, 'outside/secret.txt'), 'utf8')).toBe('outside\n');
    expect(readdirSync(root).sort()).toEqual(['clone', 'outside', 'source', 'victim.txt']);
    expect(readdirSync(join(root, 'outside'))).toEqual(['secret.txt']);
  });
});
