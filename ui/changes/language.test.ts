import { expect, it } from 'vitest';
import { languageOf } from './language';

it.each([
  ['Dockerfile', 'docker'],
  ['build/Makefile', 'make'],
  ['CMakeLists.txt', 'cmake'],
  ['.env', 'dotenv'],
  ['config/.env.local', 'dotenv'],
  ['notes.txt', null],
  ['LICENSE', null],
  ['.gitignore', null],
  ['src/App.TSX', 'tsx'],
  ['core/git/runner.h', 'c'],
  ['scripts/setup.sh', 'bash'],
  ['infra/main.tf', 'hcl'],
  ['ui/App.svelte', 'svelte'],
  ['data.unknownext', null],
])('%s → %s', (path, expected) => {
  expect(languageOf(path)).toBe(expected);
});
