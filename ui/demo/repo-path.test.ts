// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { cleanRelativePath } from './repo-path';

// The core's test reads the same table: the demonstration refuses and keeps what the core does.
type PathRuleCase = { name: string; input: string } & ({ path: string } | { refusal: string });
const CASES = JSON.parse(readFileSync(new URL('../../tests/path-rule-cases.json', import.meta.url), 'utf8')) as PathRuleCase[];

describe('cleanRelativePath', () => {
  it.each(CASES.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    expect(cleanRelativePath(c.input)).toEqual('path' in c ? { ok: true, path: c.path } : { ok: false, refusal: c.refusal });
  });
});
